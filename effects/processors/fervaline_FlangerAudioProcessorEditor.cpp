/*
 * Builds the six-knob window with its meters and lays it out, and supplies the processor's
 * createEditor. The meters take their strip through the Chorus editor's static placement, and the
 * knobs share the rectangle that comes back.
 */
#include "fervaline_FlangerAudioProcessorEditor.h"
#include "fervaline_ChorusAudioProcessorEditor.h"

namespace fervaline
{

FlangerAudioProcessorEditor::FlangerAudioProcessorEditor (FlangerAudioProcessor& p)
    : FervalineAudioProcessorEditor (p),
      meters (*this, EffectMeterStrips::firstOf ({ &p.inputLeft, &p.inputRight }, p.getMainBusNumInputChannels()),
              EffectMeterStrips::firstOf ({ &p.outputLeft, &p.outputRight }, p.getMainBusNumOutputChannels()))
{
    createTitlebar();

    for (int k = 0; k < 6; ++k)
        addRotarySlider (k);

    // Sizing runs resized, which looks up all six knobs, so they have to exist by now.
    setSize (700, 206);
}

FlangerAudioProcessorEditor::~FlangerAudioProcessorEditor() = default;

void FlangerAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();
    auto r = ChorusAudioProcessorEditor::placeMeters (meters, getContentArea());
    // The 60 stands for the two 30-pixel gaps below: with 600 pixels left, a column is 90, and 6 x
    // 90 + 60 fills the row.
    const int column = (r.getWidth() - 60) / 6;

    for (int k = 0; k < 6; ++k)
    {
        if (k == 1 || k == 4)   // a gap before Delay and before Mix
            r.removeFromLeft (30);

        setBoundsForParameterControl (getParameterComponent (k), column, r);
    }
}

juce::AudioProcessorEditor* FlangerAudioProcessor::createEditor()
{
    return new FlangerAudioProcessorEditor (*this);
}

} // namespace fervaline
