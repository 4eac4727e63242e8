/*
 * Edits a low and a high cut frequency with the two thumbs of one slider, each with a readout
 * above it. The thumbs hold normalised positions from 0 to 1. A drag sends them to the parameters
 * inside a host gesture, and parameter changes from elsewhere come back through the two listened
 * values and move the thumbs silently.
 */
#include "fervaline_LowHiCutSlider.h"

#include "fervaline_DelayKnobComponent.h"

#include <cmath>

namespace fervaline
{

namespace
{
    ParameterBinding bindingFor (FervalineAudioProcessor& p, int index)
    {
        return ParameterBinding (p.getParameterState(), juce::String (p.getParameterIDText (index)));
    }

    float positionOf (const ParameterBinding& b)
    {
        // A binding without a value counts as 0, and a result that is not finite becomes 0, so the
        // slider is not given a NaN.
        const auto p = normaliseThroughBinding (b, b.value != nullptr ? b.value->load() : 0.0f);
        return std::isfinite (p) ? p : 0.0f;
    }

    /** A value the parameter already holds is not sent again: the thumbs' late notice of a
        drag's last move would otherwise reach the host after the gesture. */
    void setNormalised (const ParameterBinding& b, double normalised)
    {
        if (b.parameter != nullptr && std::isfinite (normalised) && b.parameter->getValue() != (float) normalised)
            b.parameter->setValueNotifyingHost ((float) normalised);
    }
}

LowHiCutSlider::LowHiCutSlider (FervalineAudioProcessor& p, int lowCutIndex, int highCutIndex)
    : slider (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox),
      lowReadout (p, lowCutIndex, juce::Justification::centredLeft),
      highReadout (p, highCutIndex, juce::Justification::centredRight),
      processor (p)
{
    lowBinding = bindingFor (p, lowCutIndex);
    highBinding = bindingFor (p, highCutIndex);

    lowValue.referTo (p.getParameterAsValue (lowCutIndex));
    highValue.referTo (p.getParameterAsValue (highCutIndex));
    lowValue.addListener (this);
    highValue.addListener (this);

    addAndMakeVisible (slider);
    slider.addListener (this);
    slider.setRange (0.0, 1.0, 0.0);
    slider.setSkewFactor (lowBinding.range.skew);
    setThumbs();

    addAndMakeVisible (lowReadout);
    addAndMakeVisible (highReadout);
}

LowHiCutSlider::~LowHiCutSlider()
{
    // An editor closed in mid-drag would otherwise leave the host with a gesture that was begun
    // but not ended.
    if (dragging)
        sliderDragEnded (&slider);
}

void LowHiCutSlider::setThumbs()
{
    // Sends no notification, so a change that came from a parameter is not echoed back to it as a
    // user's move.
    slider.setMinAndMaxValues (positionOf (lowBinding), positionOf (highBinding), juce::dontSendNotification);
}

void LowHiCutSlider::valueChanged (juce::Value&)
{
    // Which value changed does not matter: both thumbs are read afresh from the bindings.
    setThumbs();
}

void LowHiCutSlider::sliderValueChanged (juce::Slider*)
{
    sendThumbs();
}

void LowHiCutSlider::sendThumbs()
{
    setNormalised (lowBinding, slider.getMinValue());
    setNormalised (highBinding, slider.getMaxValue());
}

void LowHiCutSlider::sliderDragStarted (juce::Slider*)
{
    dragging = true;

    // Either thumb may move and sendThumbs covers both parameters, so both gestures are opened
    // together.
    for (auto* b : { &lowBinding, &highBinding })
        if (b->parameter != nullptr)
            b->parameter->beginChangeGesture();
}

void LowHiCutSlider::sliderDragEnded (juce::Slider*)
{
    // Keeps begin and end paired: a second call, or one without a drag, does nothing.
    if (! dragging)
        return;

    dragging = false;

    // A two-value slider tells of its thumbs' moves asynchronously: the last move goes out now,
    // inside the gesture.
    sendThumbs();

    for (auto* b : { &lowBinding, &highBinding })
        if (b->parameter != nullptr)
            b->parameter->endChangeGesture();
}

void LowHiCutSlider::resized()
{
    auto r = getLocalBounds();
    // For 200 x 80 the slider gets x 3, y 43, width 194, height 34. The readouts span y 18 to 38,
    // leaving 5 pixels above it, and meet at x 100, each 92 wide.
    const auto s = r.removeFromBottom (r.getHeight() / 2).reduced (3);
    slider.setBounds (s);
    lowReadout.setBounds (s.getX() + 5, s.getY() - 25, s.getWidth() / 2 - 5, 20);
    highReadout.setBounds (s.getX() + s.getWidth() / 2, s.getY() - 25, s.getWidth() / 2 - 5, 20);
}

} // namespace fervaline
