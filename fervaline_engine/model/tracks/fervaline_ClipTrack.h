#pragma once

#include "fervaline_Track.h"
#include "fervaline_TrackItem.h"

#include <vector>

namespace fervaline_engine
{

class Clip;
class CollectionClip;
class EditViewState;
class AudioFile;
class SelectionManager;

//==============================================================================
/**
    A track that carries clips: keeps one Clip object per CLIP child (made by the clip factory,
    reused by "mediaId"), keeps the clip nodes in time order, gathers grouped clips into one
    collection clip per group id, and offers the editing operations that put clips on the track
    and cut them up. Every change goes through the Edit's undo manager.

    Reference counted like every track; message thread.
*/
class ClipTrack  : public Track
{
public:
    ClipTrack (Edit&, const juce::ValueTree&, int kind, double defaultHeight, double minHeight, double maxHeight);
    ~ClipTrack() override;

    /** The most clips addClip lets a track hold. */
    static constexpr int maximumNumClips = 1500;

    void initialise() override;

    //==============================================================================
    /** The clips in node order (which is start order once the re-sort has run). */
    const juce::Array<Clip*>& getClips() const;

    juce::ReferenceCountedObjectPtr<Clip> findClipForState (const juce::ValueTree&) const;
    bool containsClip (const Clip*) const;
    int indexOfClip (const Clip*) const;

    /** The largest clip end, 0 without clips. */
    double getLatestClipEnd() const;

    /** True when an audio clip of the track plays the file. */
    bool hasAudioClipUsingFile (const AudioFile&) const;

    //==============================================================================
    /** Creates an empty clip of a kind over the range with the kind's new-item name; selects it
        in the manager when one is given. */
    Clip* insertNewClip (TrackItem::Type, juce::Range<double>, SelectionManager*);

    /** The general form: a clip over the node (or a new CLIP node) with the given id, name and
        position. Null for a start at or past the 48-hour limit, a start that is not a number, or
        nothing left to make (no length); an end past the limit is cut back to it. */
    Clip* insertNewClip (const juce::String& name, TrackItem::Type, bool deleteExistingClips, bool alignToFirstMark,
                         juce::ValueTree node, ProjectItemID clipID, double start, double length,
                         double offset, ProjectItemID sourceID);

    /** A new clip at the view's cursor, fitted to the marked region when the user asks for that. */
    Clip* insertNewClipForView (EditViewState&, TrackItem::Type, SelectionManager*);

    /** Where a new clip of a kind goes at the time: a bar for markers, the marked region when
        asked and at least 2 s long, whole bars for MIDI, otherwise 60% of the visible range. */
    juce::Range<double> getNewClipPosition (EditViewState&, double time, TrackItem::Type, bool fitToMarkedRegion) const;

    /** Moves an existing clip onto this track (with undo). Refused with a bubble message when the
        track already holds maximumNumClips; the clip then stays where it was. */
    bool addClip (juce::ReferenceCountedObjectPtr<Clip>);

    /** Splits the clip at the time; the new right-hand part, or null when the clip is not on this
        track, is grouped, or the time is not more than 1 ms inside it. */
    Clip* splitClip (Clip&, double time);

    /** Splits every clip that spans the time. */
    void splitAt (double time);

    /** Cuts the range out of every clip that overlaps it. */
    void deleteRegion (juce::Range<double>, SelectionManager*);
    void deleteRegionOfClip (juce::ReferenceCountedObjectPtr<Clip>, juce::Range<double>, SelectionManager*);

    /** Removes every clip of length 0 or less, last first, with undo. */
    void removeZeroLengthClips();

    //==============================================================================
    /** Each clip's start, its start plus each mark point and its end, sorted. */
    void getEditPoints (juce::Array<double>&) const;
    double getPreviousEditPoint (double time) const;
    double getNextEditPoint (double time) const;

    //==============================================================================
    /** The collection of the clip's group on this track, or null. */
    CollectionClip* getCollectionClip (const Clip*) const;
    const juce::ReferenceCountedArray<CollectionClip>& getCollectionClips() const;
    int getNumCollectionClips() const;
    CollectionClip* getCollectionClipAt (int index) const;
    bool containsCollectionClip (const CollectionClip*) const;

    /** Replaces any collection that holds the new one's first member. */
    void addCollectionClip (CollectionClip*);
    void removeCollectionClip (CollectionClip*);

    /** Puts a grouped clip into the collection of its group, making one when needed. */
    void addToCollectionClip (Clip&);

    //==============================================================================
    void flushPluginStateToValueTree() override;
    EditElement* findItemForID (ProjectItemID) override;
    int getNumTrackItems() const override;
    TrackItem* getTrackItem (int) const override;
    int indexOfTrackItem (TrackItem*) const override;
    int getIndexOfNextTrackItemAt (double) override;
    bool containsTrackItem (const TrackItem*) const override;

    /** A binary search: the list keeps, beside the items, the latest end among each item and
        those before it. */
    int findIndexOfFirstItemEndingAfter (double time) const override;
    void insertSpaceIntoTrack (double time, double amount) override;
    bool containsPlugin (const AudioFilter*) const override;
    void getAllPlugins (juce::Array<AudioFilter*>&) const override;

    /** Set whenever the clips, the collections or a clip's time range may have changed. */
    void markTrackItemsDirty() noexcept             { trackItemsDirty = true; }

private:
    class ClipList;
    class CollectionClipList;

    std::unique_ptr<CollectionClipList> collectionClipList;
    std::unique_ptr<ClipList> clipList;

    mutable bool trackItemsDirty = true;
    mutable juce::Array<TrackItem*> trackItems;
    mutable std::vector<double> latestEndSoFar;   // parallel to trackItems

    const juce::Array<TrackItem*>& getTrackItems() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipTrack)
};

/** The name with its trailing number raised by one ("Verse 9" gives "Verse 10"); a name without
    one gets " 2". */
juce::String incrementTrailingNumber (const juce::String&);

} // namespace fervaline_engine
