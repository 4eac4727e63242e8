/*
 * Draws a patch bay's block as two arrows that cross in the text area, and leaves the rest to
 * FilterComponent.
 */
#include "PatchBayFilterComponent.h"
#include "ui/ColourVariables.h"
#include "ui/plugins/BlockColours.h"

using namespace fervaline_engine;

PatchBayFilterComponent::PatchBayFilterComponent (AudioFilter& f, SelectionManager& sm)
    : FilterComponent (f, sm, &defaultBlockColour, true)
{
}

PatchBayFilterComponent::~PatchBayFilterComponent() = default;

void PatchBayFilterComponent::paintMiniature (juce::Graphics& g)
{
    const auto text = getTextArea().toFloat();

    if (text.getHeight() <= 6.0f)
        return;

    // In a text area 40 high the arrows start and end 10 and 30 down.
    const float upper = text.getY() + text.getHeight() / 4.0f;
    const float lower = text.getY() + 3.0f * text.getHeight() / 4.0f;

    juce::Path arrows;
    arrows.addArrow ({ text.getX(), upper, text.getRight(), lower }, 2.3f, 8.0f, 7.0f);
    arrows.addArrow ({ text.getX(), lower, text.getRight(), upper }, 2.3f, 8.0f, 7.0f);

    g.setColour (textColour.withAlpha (0.2f));
    // Both arrows are filled as one path, so their crossing is painted once and stays as faint as
    // the rest.
    g.fillPath (arrows);
}
