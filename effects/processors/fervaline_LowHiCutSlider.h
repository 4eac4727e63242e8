#pragma once

#include <effects/editor/fervaline_ParamReadout.h>
#include <effects/framework/fervaline_FervalineAudioProcessor.h>
#include <effects/framework/fervaline_ParameterBinding.h>

namespace fervaline
{

//==============================================================================
/**
    One horizontal slider with two thumbs: the left sets a low-cut frequency parameter, the right
    a high-cut one, each value shown in its read-out above the slider. A drag is one change
    gesture on both parameters. Message thread only; the processor outlives the component.
*/
class LowHiCutSlider  : public juce::Component,
                        private juce::Value::Listener,
                        private juce::Slider::Listener
{
public:
    LowHiCutSlider (FervalineAudioProcessor&, int lowCutIndex, int highCutIndex);
    ~LowHiCutSlider() override;

    juce::Slider slider;
    ParamReadout lowReadout, highReadout;

    //==============================================================================
    /** @internal */
    void resized() override;

private:
    FervalineAudioProcessor& processor;
    juce::Value lowValue, highValue;
    ParameterBinding lowBinding, highBinding;
    bool dragging = false;

    void setThumbs();
    void sendThumbs();

    void valueChanged (juce::Value&) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LowHiCutSlider)
};

} // namespace fervaline
