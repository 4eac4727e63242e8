#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    The comp groups of an Edit's tracks, over its TRACKCOMPS node. The comp-group work adds the
    groups and their sections; until then the node is followed and saved as it came.

    Owned by the Edit; message thread.
*/
class TrackCompManager
{
public:
    explicit TrackCompManager (Edit&);
    ~TrackCompManager();

    void initialise (const juce::ValueTree& trackCompsNode);

    int getNumGroups() const            { return state.getNumChildren(); }
    juce::ValueTree getState() const    { return state; }

private:
    Edit& edit;
    juce::ValueTree state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackCompManager)
};

} // namespace fervaline_engine
