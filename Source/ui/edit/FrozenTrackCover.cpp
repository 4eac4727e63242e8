/*
 * Paints a half-transparent white sheet with a centred, translated label and passes each mouse
 * press on to the enclosing track row, its position converted to that row's coordinates.
 */
#include "FrozenTrackCover.h"

void TrackComponent::FrozenTrackCover::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white.withAlpha (0.5f));
    g.setFont (juce::Font (juce::jmin (0.9f * (float) getHeight(), 11.0f), juce::Font::italic));
    g.setColour (juce::Colours::black);
    g.drawText ("(" + TRANS ("Frozen") + ")", getLocalBounds(), juce::Justification::centred, false);
}

void TrackComponent::FrozenTrackCover::mouseDown (const juce::MouseEvent& e)
{
    if (auto* row = findParentComponentOfClass<TrackComponent>())
        row->userPressedMouse (e.getEventRelativeTo (row));
}
