#pragma once

#include "fervaline_Track.h"

namespace fervaline_engine
{

class Clip;
class CollectionClip;

//==============================================================================
/**
    A track that carries clips: keeps one Clip object per CLIP child (made by the clip factory,
    reused by "mediaId"), and one collection clip per group id used by its clips.

    Reference counted like every track; message thread.
*/
class ClipTrack  : public Track
{
public:
    ClipTrack (Edit&, const juce::ValueTree&, int kind, double defaultHeight, double minHeight, double maxHeight);
    ~ClipTrack() override;

    void initialise() override;

    /** The clips in node order. */
    const juce::Array<Clip*>& getClips() const;

    /** Adds the clip's node to this track's node (with undo), at its place by start. */
    void addClip (Clip*);

    /** The collection of the clip's group on this track, or null. */
    CollectionClip* getCollectionClip (Clip*) const;
    const juce::ReferenceCountedArray<CollectionClip>& getCollectionClips() const noexcept  { return collectionClips; }

    EditElement* findItemForID (ProjectItemID) override;
    int getNumTrackItems() const override;
    TrackItem* getTrackItem (int) const override;
    int indexOfTrackItem (TrackItem*) const override;
    int getIndexOfNextTrackItemAt (double) override;
    TrackItem* getNextTrackItemAt (double) override;
    bool containsTrackItem (const TrackItem*) const override;

    /** Removes every clip of length 0 or less, last first, with undo. */
    void removeZeroLengthClips();

protected:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

private:
    struct ClipList;
    std::unique_ptr<ClipList> clipList;
    juce::ReferenceCountedArray<CollectionClip> collectionClips;

    void addToCollection (Clip&);
    void removeFromCollections (Clip&);
    void updateCollectionFor (Clip&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipTrack)
};

} // namespace fervaline_engine
