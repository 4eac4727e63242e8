#pragma once

#include "fervaline_Clip.h"
#include "fervaline_LoopInfo.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The base of the clips that play audio (wave and edit clips): mute, automatic tempo and the
    clip's loop information over its LOOPINFO child. The audio-clip work adds levels, fades,
    looping, stretching, plug-ins and rendering.

    Reference counted like every clip; message thread.
*/
class AudioClipBase  : public Clip
{
public:
    AudioClipBase (const juce::ValueTree&, ClipTrack&, ProjectItemID, Type);
    ~AudioClipBase() override;

    bool isMidi() const override                    { return false; }
    bool isSuitableForTrack (const Track&) const override;
    bool isMuted() const override                   { return mute.get(); }
    void setMuted (bool) override;
    juce::Colour getDefaultColour() const override  { return juce::Colours::red.withHue (0.0f); }

    bool getAutoTempo() const                       { return autoTempo.get(); }
    void setAutoTempo (bool);

    /** The stored fade lengths, in seconds (not below 0). */
    void setFadeIn (double seconds);
    void setFadeOut (double seconds);

    /** The fades as they play: scaled down together when they would not fit in the clip. */
    double getFadeIn() const;
    double getFadeOut() const;

    LoopInfo& getLoopInfo() noexcept                { return loopInfo; }

    /** True when the clip plays from this file. Only the source so far: the playback, proxy and
        render files join when audio clips make them. */
    virtual bool isUsingFile (const juce::File& f) const    { return f == getSourceFile(); }

private:
    juce::CachedValue<bool> mute, autoTempo;
    juce::CachedValue<double> fadeIn, fadeOut;
    LoopInfo loopInfo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioClipBase)
};

} // namespace fervaline_engine
