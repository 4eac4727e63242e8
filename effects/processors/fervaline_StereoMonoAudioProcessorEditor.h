#pragma once

#include "fervaline_EffectMeterStrips.h"
#include "fervaline_StereoMonoAudioProcessor.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>

namespace fervaline
{

/** Stereo Mono's 600 × 206 editor: the Gain knob, the L, L+R and R mode buttons, the meters. */
class StereoMonoAudioProcessorEditor  : public FervalineAudioProcessorEditor
{
public:
    explicit StereoMonoAudioProcessorEditor (StereoMonoAudioProcessor&);
    ~StereoMonoAudioProcessorEditor() override;

    void resized() override;

    EffectMeterStrips meters;

    /** The mode buttons in their order on screen: L, L+R, R. */
    juce::Array<juce::Button*> modeButtons;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoMonoAudioProcessorEditor)
};

} // namespace fervaline
