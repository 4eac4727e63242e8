/*
 * Joins a StandardButton to the MIDI-learn overlay: the constructors name the button as the
 * overlay's owner, painting adds the overlay on top of the children, and a click is offered to the
 * overlay first.
 */
#include "MidiLearnButton.h"

MidiLearnButton::MidiLearnButton (const juce::String& name)
    : MidiLearnButton (name, glowButton, {})
{
}

MidiLearnButton::MidiLearnButton (const juce::String& name, const juce::String& tooltip, float iconScale)
    : StandardButton (name, nullptr, nullptr, tooltip, iconScale)
{
    setOwnerComponent (this);
}

MidiLearnButton::MidiLearnButton (const juce::String& name, juce::Path* iconPath, int buttonType,
                                  const juce::String& tooltip, float iconScale)
    : StandardButton (name, iconPath, buttonType, tooltip, iconScale)
{
    setOwnerComponent (this);
}

MidiLearnButton::MidiLearnButton (const juce::String& name, int buttonType, const juce::String& tooltip)
    : StandardButton (name, buttonType, tooltip)
{
    setOwnerComponent (this);
}

void MidiLearnButton::paintOverChildren (juce::Graphics& g)
{
    paintOverlay (g, getLocalBounds());
}

void MidiLearnButton::clicked()
{
    // When triggerAssignment returns true the click is used up, and the button's normal action
    // does not run.
    if (! triggerAssignment())
        StandardButton::clicked();
}
