#pragma once

#include "fervaline_Clip.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A step-sequencer clip (type "sequencer"). Patterns and channels are added by the
    step-clip work.

    Made by createClipFromState; reference counted; message thread.
*/
class StepClip  : public Clip
{
public:
    StepClip (const juce::ValueTree&, ClipTrack&, ProjectItemID);
    ~StepClip() override;

    juce::String getDescription() override;
    bool isMidi() const override                    { return false; }
    bool isSuitableForTrack (const Track&) const override;
    bool usesSourceFile() const override            { return false; }
    bool isMuted() const override                   { return mute.get(); }
    void setMuted (bool) override;
    juce::Colour getDefaultColour() const override  { return juce::Colours::red.withHue (3.0f / 9.0f); }

private:
    juce::CachedValue<bool> mute;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepClip)
};

} // namespace fervaline_engine
