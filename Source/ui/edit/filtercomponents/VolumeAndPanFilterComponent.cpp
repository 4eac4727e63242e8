/*
 * Fits the fader strip into the plug-in's block, paints the learn overlay over it and repaints
 * when the plug-in changes.
 */
#include "VolumeAndPanFilterComponent.h"
#include "ui/ColourVariables.h"
#include "ui/plugins/BlockColours.h"

#include <fervaline_engine/model/tracks/fervaline_Track.h>

using namespace fervaline_engine;

VolumeAndPanFilterComponent::VolumeAndPanFilterComponent (VolumeAndPanFilter& f, SelectionManager& sm)
    : FilterComponent (f, sm, &volumeAndPanBlockColour, true), fader (f), lastEnabled (f.isEnabled())
{
    addAndMakeVisible (fader);
    addParameter ("Volume", 1800);
    addParameter (TRANS ("Pan"), 1700);
}

juce::String VolumeAndPanFilterComponent::getAssignableName()
{
    auto* t = FilterComponent::getTrack();
    // A plug-in without a track is named plain "Vol/Pan".
    return (t != nullptr ? getTrackPrefix (*t) : juce::String()) + "Vol/Pan";
}

void VolumeAndPanFilterComponent::paintOverChildren (juce::Graphics& g)
{
    FilterComponent::paintOverChildren (g);
    paintOverlay (g, getLocalBounds());
}

VolumeAndPanFilterComponent::~VolumeAndPanFilterComponent() = default;

void VolumeAndPanFilterComponent::resized()
{
    FilterComponent::resized();
    fader.setBounds (getTextArea().withTrimmedRight (3));
}

void VolumeAndPanFilterComponent::objectChanged()
{
    FilterComponent::objectChanged();

    // The whole block is repainted just when the enabled state differs from the one last seen; the
    // fader is repainted on every change, as its level or pan may have moved.
    if (auto* f = getFilter(); f != nullptr && f->isEnabled() != lastEnabled)
    {
        lastEnabled = f->isEnabled();
        repaint();
    }

    fader.repaint();
}
