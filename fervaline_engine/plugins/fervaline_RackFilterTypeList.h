#pragma once

#include "fervaline_AudioFilter.h"

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    The Edit's rack types, over its RACKFILTERS node. The rack framework adds the types, their
    graphs and editors; until then the node is followed and saved as it came.

    Owned by the Edit; message thread.
*/
class RackFilterTypeList
{
public:
    explicit RackFilterTypeList (Edit&);
    ~RackFilterTypeList();

    void initialise (const juce::ValueTree& rackFiltersNode);

    /** Closes the rack editors and stops their window timers (the Edit's teardown). */
    void closeAllEditors()              {}

    int size() const                    { return state.getNumChildren(); }

    /** The plug-ins of every rack type, types in list order, each in rack order. */
    juce::Array<AudioFilter*> getAllPlugins() const     { return {}; }
    juce::ValueTree getState() const    { return state; }

    /** Adds the rack types of rack files (".fvlnrack") dropped on the Edit. Until the rack
        framework reads them, every file is refused with an error line and false comes back. */
    bool importRackFiles (const juce::Array<juce::File>&);

private:
    Edit& edit;
    juce::ValueTree state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackFilterTypeList)
};

} // namespace fervaline_engine
