#pragma once

#include "fervaline_ClipTrack.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The ordinary track (node TRACK): carries audio, MIDI, step and edit clips, takes live input
    and can be another track's output destination. Mute, solo, solo-isolate and freeze switches
    live on its node (no undo). Outputs, inputs, freezing and the playback nodes are added by the
    audio-track work.

    Reference counted; message thread.
*/
class AudioTrack  : public ClipTrack
{
public:
    AudioTrack (Edit&, const juce::ValueTree&);
    ~AudioTrack() override;

    using Ptr = juce::ReferenceCountedObjectPtr<AudioTrack>;

    juce::String getName() override;
    juce::String getDescription() override;

    bool canContainPlugin (const AudioFilter*) const override  { return true; }
    bool acceptsLiveInput() const override          { return true; }
    bool canBeOutputDestination() const override    { return true; }

    bool isMuted (bool includeParents) const override;
    bool isSolo (bool includeParents) const override;
    bool isSoloIsolate (bool includeParents) const override;
    void setMute (bool) override;
    void setSolo (bool) override;
    void setSoloIsolate (bool) override;

    bool isFrozen (int freezeType) const override;
    void setFrozen (bool, int freezeType) override;

    /** 1-based position among the Edit's audio tracks in visit order; 0 when not in the Edit. */
    int getAudioTrackNumber() const;

private:
    juce::CachedValue<bool> muted, soloed, soloIsolated, frozen, frozenIndividually;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrack)
};

} // namespace fervaline_engine
