/*
 * Draws a freeze point's block, asking for the track's frozen state anew at each paint, so a
 * change shows only once the block is repainted.
 */
#include "FreezePointFilterComponent.h"
#include "ui/ColourVariables.h"
#include "ui/PredefinedGraphics.h"

#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

using namespace fervaline_engine;

FreezePointFilterComponent::FreezePointFilterComponent (AudioFilter& f, SelectionManager& sm)
    : FilterComponent (f, sm, &freezeFilterBackground, true)
{
}

FreezePointFilterComponent::~FreezePointFilterComponent() = default;

bool FreezePointFilterComponent::isTrackFrozen() const
{
    auto* f = getFilter();
    // No filter, no owning track, or an owner that is not an AudioTrack all end as null and count
    // as not frozen.
    auto* track = f != nullptr ? dynamic_cast<AudioTrack*> (f->findOwningTrack()) : nullptr;
    return track != nullptr && track->isFrozen (Track::anyFreeze);
}

void FreezePointFilterComponent::paintMiniature (juce::Graphics& g)
{
    auto text = getTextArea().toFloat();

    if (text.getHeight() <= 6.0f)
        return;

    auto& icon = PredefinedGraphics::getInstance().freezePointShape;
    // For a text area 40 high the box starts 8 down and is 25 tall, which leaves 7 below it.
    const juce::Rectangle<float> box (text.getX(), text.getY() + text.getHeight() / 5.0f, text.getWidth(), text.getHeight() / 1.6f);
    g.setColour (textColour.withAlpha (isTrackFrozen() ? 0.8f : 0.3f));
    g.fillPath (icon, icon.getTransformToScaleToFit (box, true));
}
