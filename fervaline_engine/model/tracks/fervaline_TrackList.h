#pragma once

#include "fervaline_Track.h"
#include "../../utilities/fervaline_ValueTreeObjectList.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Keeps one Track object per track node among the children of a node: the Edit owns one for
    its top-level tracks, each track one for its child track nodes. A node whose "mediaId" names
    a live track for that same node gets that track back (moves and undo keep identity); a node
    copying another's id gets a fresh one. After additions the Edit's children are put back in
    canonical order, once per message-loop turn.

    Owned by the Edit or a track; message thread (or the loading thread while it is built).
*/
class TrackList  : public ValueTreeObjectList<Track>,
                   private juce::AsyncUpdater
{
public:
    TrackList (Edit&, const juce::ValueTree& parent);
    ~TrackList() override;

    /** Depth first: each track, then its sub-tracks; stops when the function returns false. */
    bool forEachTrack (const std::function<bool (Track&)>&) const;
    bool forEachTopLevelTrack (const std::function<bool (Track&)>&) const;
    bool visitTracks (const std::function<bool (Track&)>&, bool recursive) const;

    int size() const noexcept                       { return objects.size(); }
    Track* operator[] (int index) const noexcept    { return objects[index]; }

    /** The sort key of a child of EDIT: 0 not a track, 1 tempo, 2 marker, 3 other tracks. */
    static int getCanonicalOrderKey (const juce::ValueTree&);

    /** True when the tempo, marker and other tracks follow each other in that order (nodes of
        other types may stand anywhere). */
    static bool areTracksInCanonicalOrder (const juce::ValueTree& editNode);

    /** Stable sort of the EDIT node's children by that key. */
    static void sortEditChildren (juce::ValueTree& editNode, juce::UndoManager*);

    Edit& edit;

private:
    bool building = true;

    bool isSuitableType (const juce::ValueTree&) const override;
    Track* createNewObject (const juce::ValueTree&) override;
    void deleteObject (Track*) override;
    void newObjectAdded (Track*) override;
    void objectRemoved (Track*) override        {}
    void objectOrderChanged() override;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackList)
};

} // namespace fervaline_engine
