/*
 * Builds and places controls for delay editors: the adding functions register each control with
 * the editor under its parameter index, and the placing functions work on rectangles passed by
 * value.
 */
#include "fervaline_DelayEditorSupport.h"

#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>

namespace fervaline
{

juce::Slider* DelayEditorSupport::addKnob (FervalineAudioProcessorEditor& editor, int index, const juce::String& labelText, bool fromCentre)
{
    auto* slider = editor.addRotarySlider (index);

    if (slider == nullptr)
        return nullptr;

    // An empty text keeps the label the editor gave the knob.
    if (labelText.isNotEmpty())
        if (auto* label = dynamic_cast<juce::Label*> (editor.getLabelForControl (slider)))
            label->setText (juce::translate (labelText), juce::dontSendNotification);

    if (fromCentre)
        slider->getProperties().set ("fromCentre", true);

    return slider;
}

ParamButton* DelayEditorSupport::addTempoSyncButton (FervalineAudioProcessorEditor& editor, FervalineAudioProcessor& processor)
{
    auto* instances = PluginLookAndFeelInstances::getInstance();
    // The parameter index is fixed, so a processor passed here must have its sync switch at index
    // 1.
    auto* button = new ParamButton (juce::translate ("Tempo Sync"),
                                    instances != nullptr ? instances->getIconSet().getShape (23) : juce::Path(),
                                    false, processor, 1, 1.0f, true);
    editor.addParameterControl (1, button, false, false);
    return button;
}

void DelayEditorSupport::placeSyncButton (juce::Component* button, juce::Rectangle<int> area, juce::Rectangle<int> limits)
{
    // Centred on the area but sized by the limits, at most 70 x 46: limits of 60 x 100 give 60 x
    // 46.
    if (button != nullptr)
        button->setBounds (area.withSizeKeepingCentre (juce::jmin (limits.getWidth(), 70), juce::jmin (limits.getHeight(), 46)));
}

juce::Rectangle<int> DelayEditorSupport::placeMeters (EffectMeterStrips& meters, juce::Rectangle<int> r, bool leftMarginFirst)
{
    r.removeFromRight (5);
    meters.placeOutputMetersFromRight (r);
    EffectMeterStrips::place (meters.getOutputMarks(), r.removeFromRight (25));

    // The flag puts the 5 pixel gap outside the input meters or between their marks and the
    // content; the rectangle returned is what remains for the controls.
    if (leftMarginFirst)
        r.removeFromLeft (5);

    meters.placeInputMetersFromLeft (r);
    EffectMeterStrips::place (meters.getInputMarks(), r.removeFromLeft (25));

    if (! leftMarginFirst)
        r.removeFromLeft (5);

    return r;
}

} // namespace fervaline
