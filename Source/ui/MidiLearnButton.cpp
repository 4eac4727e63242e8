#include "MidiLearnButton.h"

void MidiLearnButton::paintOverChildren (juce::Graphics& g)
{
    paintOverlay (g, getLocalBounds());
}
