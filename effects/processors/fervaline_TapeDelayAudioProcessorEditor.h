#pragma once

#include "fervaline_DelayKnobComponent.h"
#include "fervaline_DelayEffectEditor.h"
#include "fervaline_LowHiCutSlider.h"
#include "fervaline_TapeDelayAudioProcessor.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>
#include <effects/editor/fervaline_LiveAudioThumbnail.h>

namespace fervaline
{

//==============================================================================
/**
    The Tape Delay's 600 × 600 editor: the meters at both sides, the delay column (input,
    feedback, the delay knob, the sync button and the cut slider), columns for wow and flutter
    and for output and mix, and the processed output's waveform along the bottom, fed through the
    processor's output callback from the end of construction to the start of destruction.
*/
class TapeDelayAudioProcessorEditor  : public DelayEffectEditor
{
public:
    explicit TapeDelayAudioProcessorEditor (TapeDelayAudioProcessor&);
    ~TapeDelayAudioProcessorEditor() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    TapeDelayAudioProcessor& processor;
    std::unique_ptr<DelayKnobComponent> delayKnob;
    std::unique_ptr<LowHiCutSlider> cutSlider;
    std::unique_ptr<SectionLabel> delayHeading, wowHeading, flutterHeading, outputHeading, mixHeading;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeDelayAudioProcessorEditor)
};

} // namespace fervaline
