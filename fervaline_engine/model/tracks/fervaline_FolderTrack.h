#pragma once

#include "fervaline_Track.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A track that groups other tracks (node FOLDERTRACK); with processing plug-ins it becomes a
    submix. Its collection clips stand for the clips of its sub-tracks; they are rebuilt when a
    sub-track's clips change. Submix playback and VCA are added by the folder-track work.

    Reference counted; message thread.
*/
class FolderTrack  : public Track
{
public:
    FolderTrack (Edit&, const juce::ValueTree&);
    ~FolderTrack() override;

    juce::String getName() override;
    juce::String getDescription() override;

    bool canContainPlugin (const AudioFilter*) const override  { return true; }

    bool isMuted (bool includeParents) const override;
    bool isSolo (bool includeParents) const override;
    bool isSoloIsolate (bool includeParents) const override;
    void setMute (bool) override;
    void setSolo (bool) override;
    void setSoloIsolate (bool) override;

    /** True when the folder holds a plug-in that processes audio (it is then a submix). */
    bool containsProcessingPlugins() const;

    /** Marks this folder and every folder above it to rebuild their collection clips. */
    void invalidateCollectionClips();
    bool needsCollectionClipsRebuilt() const noexcept   { return collectionClipsInvalid; }
    void clearCollectionClipsInvalid() noexcept         { collectionClipsInvalid = false; }

private:
    juce::CachedValue<bool> muted, soloed, soloIsolated;
    bool collectionClipsInvalid = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderTrack)
};

} // namespace fervaline_engine
