/*
 * Builds a small fixed layout around one knob and supplies the processor's createEditor. The meter
 * strips are a member, so they exist before the constructor body runs; the knob has to be added
 * before setSize, because that triggers resized, which places it. The layout works inwards from
 * both edges and gives the knob what remains.
 */
#include "fervaline_MonoStereoAudioProcessorEditor.h"

namespace fervaline
{

MonoStereoAudioProcessorEditor::MonoStereoAudioProcessorEditor (MonoStereoAudioProcessor& p)
    : FervalineAudioProcessorEditor (p),
      meters (*this, EffectMeterStrips::firstOf ({ &p.input }, p.getMainBusNumInputChannels()),
              EffectMeterStrips::firstOf ({ &p.outputLeft, &p.outputRight }, p.getMainBusNumOutputChannels()))
{
    createTitlebar();
    addRotarySlider (0);
    setSize (600, 206);
}

MonoStereoAudioProcessorEditor::~MonoStereoAudioProcessorEditor() = default;

void MonoStereoAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();
    auto r = getContentArea();

    // As the suite's other small editors: the input marks stand on the right, by the outputs.
    r.removeFromRight (20);
    meters.placeOutputMetersFromRight (r);
    EffectMeterStrips::place (meters.getInputMarks(), r.removeFromRight (25));
    r.removeFromRight (5);

    r.removeFromLeft (20);
    meters.placeInputMetersFromLeft (r);
    EffectMeterStrips::place (meters.getOutputMarks(), r.removeFromLeft (25));
    r.removeFromLeft (5);

    // The knob is at most 100 pixels wide and centred in the rest: 400 pixels left over leave 150
    // free on either side.
    const int width = juce::jmin (r.getWidth(), 100);
    r = r.withSizeKeepingCentre (width, r.getHeight());
    setBoundsForParameterControl (getParameterComponent (0), width, r);
}

juce::AudioProcessorEditor* MonoStereoAudioProcessor::createEditor()
{
    return new MonoStereoAudioProcessorEditor (*this);
}

} // namespace fervaline
