#pragma once

#include "fervaline_Track.h"

namespace fervaline_engine
{

class CollectionClip;
class AudioNode;
struct CreateAudioNodeParams;
class OutputDevice;
class SelectionManager;
class VcaFilter;

//==============================================================================
/**
    A track that groups other tracks (node FOLDERTRACK). With a processing plug-in (anything
    but a VCA or a text plug-in) it is a submix: the tracks inside are mixed through its chain.
    Its mute, solo and isolate switches (no undo) nest over the tracks inside.

    Its items are collection clips, one per run of overlapping clips of the audio tracks inside
    (at any depth); they live in memory only and are rebuilt, when a clip inside changed, the
    next time the lane asks. The submix playback node is added by the playback work.

    Reference counted; message thread.
*/
class FolderTrack  : public Track
{
public:
    FolderTrack (Edit&, const juce::ValueTree&);
    ~FolderTrack() override;

    /** "Folder n" or "Submix n" when it has no name: n counts the folders up to this one. */
    juce::String getName() override;
    juce::String getDescription() override;
    void updateDefaultName() override;

    bool canContainPlugin (const AudioFilter*) const override;
    bool canBeOutputDestination() const override    { return false; }

    bool isMuted (bool includeParents) const override;
    bool isSolo (bool includeParents) const override;
    bool isSoloIsolate (bool includeParents) const override;
    void setMute (bool) override;
    void setSolo (bool) override;
    void setSoloIsolate (bool) override;

    /** A submix also plays while a track inside it is heard through a solo (soloed, isolated,
        fed by a soloed track, or inside a soloed submix): the track is heard only through it. */
    bool shouldBeAudible (bool anyTrackSoloed) const override;

    /** True when an audio track inside, at any depth, is frozen that way. */
    bool isFrozen (int freezeType) const override;

    /** True when the folder holds a plug-in that processes audio (it is then a submix). */
    bool containsProcessingPlugins() const;

    /** A submix's node, owned by the caller: its direct audio tracks and sub-folders mixed
        through its plug-ins; null for a plain folder or an empty one. Message thread. */
    AudioNode* createAudioNode (CreateAudioNodeParams&);

    /** The first volume-and-pan plug-in of the folder's chain, or null. */
    VolumeAndPanFilter* getVolumePlugin() const     { return getVolumeAndPanFilter(); }

    /** The folder's VCA level at an edit time (its automation when it has points), 0 dB
        when its VCA is off or it has none. Message thread. */
    float getVcaLevelDb (double editTime) const;

    /** True when an audio track inside, at any depth, names the device as its output. */
    bool anySubTrackOutputsTo (const OutputDevice&) const;

    //==============================================================================
    int getNumTrackItems() const override;
    TrackItem* getTrackItem (int index) const override;
    int indexOfTrackItem (TrackItem*) const override;
    int getIndexOfNextTrackItemAt (double time) override;
    bool containsTrackItem (const TrackItem*) const override;

    /** Rebuilds the collection clips when a clip inside changed (locked ones are kept, and what
        was selected stays selected); otherwise only their ranges follow their members. */
    void generateCollectionClips (SelectionManager&);

    /** Marks this folder and every folder above it to rebuild their collection clips. */
    void invalidateCollectionClips();
    bool needsCollectionClipsRebuilt() const noexcept   { return collectionClipsNeedRegenerating; }

    const juce::ReferenceCountedArray<CollectionClip>& getCollectionClips() const noexcept  { return collectionClips; }

private:
    juce::ReferenceCountedArray<CollectionClip> collectionClips;
    juce::CachedValue<bool> muted, soloed, soloIsolated;
    bool collectionClipsNeedRegenerating = true;

    void updateCollectionClipRanges();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderTrack)
};

} // namespace fervaline_engine
