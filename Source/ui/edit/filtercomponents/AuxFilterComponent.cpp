/*
 * Registers three assignable parameters with the MIDI-learn overlay and draws that overlay above
 * the text block.
 */
#include "AuxFilterComponent.h"
#include "ui/ColourVariables.h"
#include "ui/plugins/BlockColours.h"

#include <fervaline_engine/model/tracks/fervaline_Track.h>

using namespace fervaline_engine;

AuxFilterComponent::AuxFilterComponent (AudioFilter& f, SelectionManager& sm)
    : TextOnlyFilterComponent (f, sm, &auxInsertBlockColour, 0.12f, true)
{
    addParameter (TRANS ("Aux"), 1500);
    addParameter ("Quick control parameter", 24);
    addParameter ("Automatable parameters", MidiAssignable::automatableParametersAction);
}

AuxFilterComponent::~AuxFilterComponent() = default;

juce::String AuxFilterComponent::getAssignableName()
{
    // A block without a track gets an empty prefix, so the name is then just the translated "Aux".
    auto* t = FilterComponent::getTrack();
    return (t != nullptr ? getTrackPrefix (*t) : juce::String()) + TRANS ("Aux");
}

void AuxFilterComponent::paintOverChildren (juce::Graphics& g)
{
    // The overlay comes last so that it covers what the base class draws.
    TextOnlyFilterComponent::paintOverChildren (g);
    paintOverlay (g, getLocalBounds());
}
