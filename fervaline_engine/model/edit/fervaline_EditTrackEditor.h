#pragma once

#include "fervaline_Edit.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Inserts, moves and deletes the tracks of an Edit. Every operation goes through the Edit's
    undo manager and closes an undo step; the track objects follow the tree by themselves.

    Owned by its Edit, which forwards its public track-editing calls here. Message thread, except
    the default tracks of a new Edit, inserted wherever it loads.
*/
class Edit::TrackEditor
{
public:
    explicit TrackEditor (Edit&);

    Track* insertTrack (SelectionManager*, TrackInsertPoint, juce::ValueTree trackNode);
    Track* insertNewTrack (const juce::Identifier& nodeType, SelectionManager*, TrackInsertPoint);
    AudioTrack* insertNewAudioTrack (SelectionManager*, TrackInsertPoint);
    FolderTrack* insertNewFolderTrack (TrackInsertPoint, SelectionManager*, bool submix);
    AutomationTrack* insertNewAutomationTrack (TrackInsertPoint, SelectionManager*);
    AudioTrack* getOrInsertAudioTrackAt (int flatIndex);
    void moveTrack (juce::ReferenceCountedObjectPtr<Track>, TrackInsertPoint);
    void deleteTrack (Track*);
    void deleteRegionOfSelectedTracks (EditViewState&, bool selectedTracksOnly, bool closeGap);

    void ensureTempoTrack();
    void ensureMarkerTrack (int trackType);

private:
    Edit& edit;

    juce::ValueTree getInsertParentNode (const TrackInsertPoint&, const juce::ValueTree& trackNode) const;
    juce::Array<Track*> getTracksForRegionDeletion (SelectionManager*, bool selectedTracksOnly) const;
    static void showAtDefaultHeight (Track&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackEditor)
};

} // namespace fervaline_engine
