#pragma once

#include "fervaline_LFO.h"
#include "../../utilities/fervaline_ValueTreeObjectList.h"

#include <utility>

namespace fervaline_engine
{

class SelectionManager;

//==============================================================================
/**
    The LFO modulators of one track: one LFO object per LFO child of the track's LFOS node, in
    node order. Adding or removing LFOs makes every parameter of the Edit look for its LFO again
    (once per message-loop turn for all the lists of the Edit together).

    Owned by its track, which makes it while the node has an LFOS child. Message thread; other
    threads read `objects` under `arrayLock`.
*/
class LFOList  : public ValueTreeObjectList<LFO, juce::CriticalSection>,
                 private juce::AsyncUpdater
{
public:
    LFOList (Track&, const juce::ValueTree& lfosNode);
    ~LFOList() override;

    juce::Array<LFO*> getLFOs() const;
    int size() const;
    bool contains (const LFO*) const;

    /** The LFOS node the list follows. */
    juce::ValueTree getParentState() const      { return parent; }

    /** Removes the LFO's node and then the LFOS node once it is empty, with undo. The list
        itself goes with the LFOS node: touch nothing of it afterwards. */
    void removeLFO (LFO&);

    /** Adds the node to LFOS before the node of the LFO at the index (at the end past the
        last), selects its new LFO in the manager when one is given, and returns the LFO (null
        when the node is not an LFO node). With undo. */
    LFO* insertLFO (const juce::ValueTree& lfoNode, int index, SelectionManager*);

    Track& track;
    Edit& edit;

private:
    bool isSuitableType (const juce::ValueTree&) const override;
    LFO* createNewObject (const juce::ValueTree&) override;
    void deleteObject (LFO*) override;
    void newObjectAdded (LFO*) override;
    void objectRemoved (LFO*) override;
    void objectOrderChanged() override          {}
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOList)
};

/** Gives every LFO in a copied LFOS element (or one LFO element) a new "mediaId" in the
    project, so pasted or imported LFOs never take the originals' place. Returns each change
    as (old id, new id). */
juce::Array<std::pair<ProjectItemID, ProjectItemID>> assignNewLFOIDs (juce::XmlElement&, int projectNumber);

} // namespace fervaline_engine
