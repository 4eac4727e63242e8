/*
 * Builds the chorus window, with knobs for the first four parameters and two buttons that share
 * the fifth. Layout first takes the meters and their marks off both sides, then divides what is
 * left between the knobs and the buttons.
 */
#include "fervaline_ChorusAudioProcessorEditor.h"

#include <effects/editor/fervaline_ParamButton.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>

namespace fervaline
{

ChorusAudioProcessorEditor::ChorusAudioProcessorEditor (ChorusAudioProcessor& p)
    : FervalineAudioProcessorEditor (p),
      meters (*this, EffectMeterStrips::firstOf ({ &p.inputLeft, &p.inputRight }, p.getMainBusNumInputChannels()),
              EffectMeterStrips::firstOf ({ &p.outputLeft, &p.outputRight }, p.getMainBusNumOutputChannels()))
{
    createTitlebar();

    for (int k = 0; k < 4; ++k)
        addRotarySlider (k);

    struct Shape { const char* text; int icon; float onValue; };
    const Shape shapes[] = { { "Sine", 13, 0.0f }, { "Triangle", 14, 1.0f } };
    auto* instances = PluginLookAndFeelInstances::getInstance();

    // Both buttons control parameter 4, Sine with the value 0 and Triangle with 1. Without the
    // shared look-and-feel instances they get an empty icon path.
    for (auto& s : shapes)
    {
        auto* button = new ParamButton (juce::translate (s.text), instances != nullptr ? instances->getIconSet().getShape (s.icon) : juce::Path(),
                                        true, p, 4, s.onValue, false);
        addParameterControl (4, button, false, false);
        // This array holds plain pointers for resized and does not delete the buttons.
        shapeButtons.add (button);
    }

    setSize (650, 206);
}

ChorusAudioProcessorEditor::~ChorusAudioProcessorEditor() = default;

// The rectangle is a copy, so the caller's area is unchanged and the remainder is returned. Apart
// from the meters themselves, each side gives up 35 px: two 5 px gaps and 25 px of marks.
juce::Rectangle<int> ChorusAudioProcessorEditor::placeMeters (EffectMeterStrips& meters, juce::Rectangle<int> r)
{
    r.removeFromRight (5);
    meters.placeOutputMetersFromRight (r);
    EffectMeterStrips::place (meters.getInputMarks(), r.removeFromRight (25));
    r.removeFromRight (5);
    r.removeFromLeft (5);
    meters.placeInputMetersFromLeft (r);
    EffectMeterStrips::place (meters.getOutputMarks(), r.removeFromLeft (25));
    r.removeFromLeft (5);
    return r;
}

void ChorusAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();
    auto r = placeMeters (meters, getContentArea());
    // Four knobs and the pair of buttons make five columns.
    const int column = r.getWidth() / 5;

    for (int k = 0; k < 4; ++k)
        setBoundsForParameterControl (getParameterComponent (k), column, r);

    const int half = r.getHeight() / 2;

    // The buttons are stacked, each centred in its half at a fixed 70 by 46 px.
    for (auto* b : shapeButtons)
        b->setBounds (r.removeFromTop (half).withSizeKeepingCentre (70, 46));
}

// Defined beside the editor because the processor's own source does not include the editor's
// header.
juce::AudioProcessorEditor* ChorusAudioProcessor::createEditor()
{
    return new ChorusAudioProcessorEditor (*this);
}

} // namespace fervaline
