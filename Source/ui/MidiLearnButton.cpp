#include "MidiLearnButton.h"

void MidiLearnButton::paintOverChildren (juce::Graphics& g)
{
    paintOverlay (g, getLocalBounds());
}

void MidiLearnButton::clicked()
{
    if (! triggerAssignment())
        StandardButton::clicked();
}
