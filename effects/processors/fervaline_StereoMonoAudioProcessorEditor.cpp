/*
 * Shows the Gain knob between the meters, with three buttons that each write one value of the mode
 * parameter. The constructor creates the controls before setSize() triggers resized(), which takes
 * meters and marks off both sides and centres the controls in what remains.
 */
#include "fervaline_StereoMonoAudioProcessorEditor.h"

#include <effects/editor/fervaline_ParamButton.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>

namespace fervaline
{

namespace
{
    juce::Path iconShape (int index)
    {
        auto* instances = PluginLookAndFeelInstances::getInstance();
        // Without the shared look instances the button gets an empty path, so it still works but
        // has no icon.
        return instances != nullptr ? instances->getIconSet().getShape (index) : juce::Path();
    }
}

StereoMonoAudioProcessorEditor::StereoMonoAudioProcessorEditor (StereoMonoAudioProcessor& p)
    : FervalineAudioProcessorEditor (p),
      meters (*this, EffectMeterStrips::firstOf ({ &p.inputLeft, &p.inputRight }, p.getMainBusNumInputChannels()),
              EffectMeterStrips::firstOf ({ &p.output }, p.getMainBusNumOutputChannels()))
{
    createTitlebar();

    // Starts at 1 because parameter 0, the mode, is served by the buttons below.
    for (int k = 1; k < p.getParameters().size(); ++k)
        addRotarySlider (k);

    struct Mode { const char* text; float onValue; int icon; };
    // The order is that on screen, not that of the values: L writes 1, L+R writes 0 and R writes
    // 2, as in StereoMonoAudioProcessor::Mode.
    const Mode modes[] = { { "L", 1.0f, 16 }, { "L+R", 0.0f, 15 }, { "R", 2.0f, 17 } };

    for (auto& m : modes)
    {
        auto* button = new ParamButton (juce::translate (m.text), iconShape (m.icon), false, p, 0, m.onValue, false);
        addParameterControl (0, button, false, false);
        // A juce::Array of pointers does not delete what it holds; this list is for the layout in
        // resized().
        modeButtons.add (button);
    }

    setSize (600, 206);
}

StereoMonoAudioProcessorEditor::~StereoMonoAudioProcessorEditor() = default;

void StereoMonoAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();
    auto r = getContentArea();

    r.removeFromRight (20);
    meters.placeOutputMetersFromRight (r);
    EffectMeterStrips::place (meters.getOutputMarks(), r.removeFromRight (25));
    r.removeFromRight (5);

    r.removeFromLeft (20);
    meters.placeInputMetersFromLeft (r);
    EffectMeterStrips::place (meters.getInputMarks(), r.removeFromLeft (25));
    r.removeFromLeft (5);

    // Four cells, one for the knob and three for the buttons, at most 100 pixels wide: a width of
    // 500 gives 100 per cell and 100 spare pixels around them, a width of 360 gives 90.
    const int c = juce::jmin (r.getWidth() / 4, 100);
    r = r.withSizeKeepingCentre (4 * c, r.getHeight());

    setBoundsForParameterControl (getParameterComponent (1), c, r);

    for (auto* b : modeButtons)
        b->setBounds (r.removeFromLeft (c).withSizeKeepingCentre (46, 46));
}

juce::AudioProcessorEditor* StereoMonoAudioProcessor::createEditor()
{
    return new StereoMonoAudioProcessorEditor (*this);
}

} // namespace fervaline
