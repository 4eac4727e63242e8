/*
 * Draws a key change's start line with the key's name beside it, and words the tooltip by whether
 * the change sits at beat 0.
 */
#include "PitchSettingStrip.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

PitchSettingStrip::PitchSettingStrip (PitchSetting& s, SelectionManager& sm)
    : DraggableTrackItemComponent (s, sm), setting (&s)
{
}

PitchSettingStrip::~PitchSettingStrip() = default;

juce::String PitchSettingStrip::getTooltip()
{
    // The tooltip for a key change at beat 0 offers selection but does not mention dragging.
    if (setting->getStartBeat() == 0)
        return TRANS ("Click to select") + "$globalpitchchange";

    return TRANS ("Click and drag to change the position of this pitch-change") + "$globalpitchchange";
}

juce::String PitchSettingStrip::getKeyText() const
{
    // Pitch 61 reads "C#"; with the octave number left out, the middle C setting does not alter
    // the text.
    return juce::MidiMessage::getMidiNoteName (setting->getPitch(), true, false, GlobalFunctions::getMiddleCOctave());
}

void PitchSettingStrip::paint (juce::Graphics& g)
{
    auto area = drawStartLine (g);
    g.setFont (g.getCurrentFont().withHeight (juce::jmin ((float) getHeight(), 13.5f)));
    g.drawFittedText (getKeyText(), area, juce::Justification::topLeft, 1);
}
