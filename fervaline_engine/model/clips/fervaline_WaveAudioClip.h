#pragma once

#include "fervaline_AudioClipBase.h"

namespace fervaline_engine
{

//==============================================================================
/**
    An audio clip that plays an audio file (type "wave"). Takes, comps and the playback
    source are added by the wave-clip work.

    Made by createClipFromState; reference counted; message thread.
*/
class WaveAudioClip  : public AudioClipBase
{
public:
    WaveAudioClip (const juce::ValueTree&, ClipTrack&, ProjectItemID);
    ~WaveAudioClip() override;

    juce::String getDescription() override;
    bool usesSourceFile() const override    { return true; }

    /** The length of the source item's file. */
    double getSourceLength() const override;

    /** The source item's file; takes, reversing and effects join when wave clips render them. */
    juce::int64 getHash() const override;
    void fillMissingLoopInfo() override     {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveAudioClip)
};

} // namespace fervaline_engine
