#pragma once

#include "racks/fervaline_RackFilterType.h"

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    The Edit's rack types, in step with the RACKFILTER children of its RACKFILTERS node: adding,
    removing (with undo) and undoing those children makes and drops the rack types.

    Owned by the Edit; message thread. Playback contexts that mark the racks at each block's
    start keep their own copy of the list, renewed through the Listener.
*/
class RackFilterTypeList
{
public:
    explicit RackFilterTypeList (Edit&);
    ~RackFilterTypeList();

    /** Builds the rack types; called while the Edit loads, before any plug-in chain. */
    void initialise (const juce::ValueTree& rackFiltersNode);

    /** Closes the rack editors and stops their window timers (the Edit's teardown). */
    void closeAllEditors();

    int size() const;
    RackFilterType::Ptr getRackType (int index) const;
    juce::ReferenceCountedArray<RackFilterType> getTypes() const;

    /** The plug-ins of every rack type, types in list order, each in rack order. */
    juce::Array<AudioFilter*> getAllPlugins() const;
    juce::ValueTree getState() const    { return state; }

    RackFilterType::Ptr getRackTypeForID (int id) const;

    /** A new rack with the default pins, named "New Rack" (one undo step). */
    RackFilterType::Ptr addNewRack();

    /** Adds a copy of a RACKFILTER tree that has an id; an id already in the list gives that
        rack back and adds nothing. Null for other trees. */
    RackFilterType::Ptr addRackTypeFrom (const juce::ValueTree& rackTree);

    /** Removes the rack and every rack plug-in that plays it, with undo. */
    void removeRackType (RackFilterType*);

    RackFilterType::Ptr findRackContaining (const AudioFilter*) const;

    /** Adds the rack types of rack files (".fvlnrack", read by RackFileReader); says "Rack types
        added!" and answers true when the list grew. A file that is refused (unreadable, too large,
        not a rack) adds nothing, with an error line and one warning naming every such file; wires
        the rack editor would refuse are dropped (RackFilterType::removeRefusedConnections). */
    bool importRackFiles (const juce::Array<juce::File>&);

    /** A random id (below 67108863) that no rack of this Edit uses. */
    int drawUnusedRackID() const;

    //==============================================================================
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void rackTypesChanged() = 0;

        /** The list is going (its Edit closes): let go of its rack types now. */
        virtual void rackTypeListDeleted() = 0;
    };

    void addListener (Listener* l)          { listeners.add (l); }
    void removeListener (Listener* l)       { listeners.remove (l); }

private:
    struct ValueTreeList;

    Edit& edit;
    juce::ValueTree state;
    std::unique_ptr<ValueTreeList> rackTypes;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackFilterTypeList)
};

} // namespace fervaline_engine
