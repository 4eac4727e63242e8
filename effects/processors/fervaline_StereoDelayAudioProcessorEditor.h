#pragma once

#include "fervaline_DelayKnobComponent.h"
#include "fervaline_DelayEffectEditor.h"
#include "fervaline_LowHiCutSlider.h"
#include "fervaline_StereoDelayAudioProcessor.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>
#include <effects/editor/fervaline_LiveAudioThumbnail.h>

namespace fervaline
{

//==============================================================================
/**
    The Stereo Delay's 606 × 600 editor: the meters at both sides, a column per delay line (its
    delay knob, cut slider, feedback, crossfeed and pan), a column for input, sync and mix, and
    the processed output's waveform along the bottom, fed from the audio thread through the
    processor's output callback from the end of construction to the start of destruction.
*/
class StereoDelayAudioProcessorEditor  : public DelayEffectEditor
{
public:
    explicit StereoDelayAudioProcessorEditor (StereoDelayAudioProcessor&);
    ~StereoDelayAudioProcessorEditor() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    StereoDelayAudioProcessor& processor;
    std::unique_ptr<DelayKnobComponent> leftDelayKnob, rightDelayKnob;
    std::unique_ptr<LowHiCutSlider> leftCutSlider, rightCutSlider;
    std::unique_ptr<SectionLabel> leftHeading, rightHeading, inputHeading, outputHeading;

private:
    void layOutDelayColumn (juce::Rectangle<int> column, SectionLabel&, DelayKnobComponent&, LowHiCutSlider&,
                            int feedback, int crossfeed, int pan);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoDelayAudioProcessorEditor)
};

} // namespace fervaline
