#include "MidiPopoutKeyboard.h"
#include "../ColourVariables.h"

MidiPopoutKeyboard::MidiPopoutKeyboard (TrackComponent& r)  : row (r)
{
}

MidiPopoutKeyboard::~MidiPopoutKeyboard() = default;

void MidiPopoutKeyboard::paint (juce::Graphics& g)
{
    g.fillAll (keyboardWhiteKey);
}
