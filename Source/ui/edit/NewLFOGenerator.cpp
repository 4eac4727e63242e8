/*
 * Gives a drag-to-create button its LFO payload and picture: each drag carries a new NewLFODrag,
 * and paint borrows its background and wave path from LFOComponent.
 */
#include "NewLFOGenerator.h"
#include "LFOComponent.h"
#include "ui/ColourVariables.h"

NewLFOGenerator::NewLFOGenerator()
    : DragToCreateButton ("newLFO",
                          TRANS ("Drag this onto a track to create a new LFO"),
                          TRANS ("To create a new LFO, drag this button onto a track"))
{
}

NewLFOGenerator::~NewLFOGenerator() = default;

juce::var NewLFOGenerator::createDragDescription()
{
    return juce::var (new NewLFODrag());
}

void NewLFOGenerator::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat().reduced (1.0f);
    LFOComponent::paintButtonBackground (g, area, containerBackground.contrasting (0.2f));

    // The LFO's own icon: the sine of a block.
    auto icon = LFOComponent::getWavePath (0.0f);
    // The inset is a fifth of the height on every side, so a height of 30 leaves 18. A narrow
    // button can end up with no icon area, and the icon is then left out.
    const auto iconArea = area.reduced (area.getHeight() * 0.2f);

    if (! iconArea.isEmpty())
    {
        g.setColour (textColour.withAlpha (0.8f));
        g.fillPath (icon, icon.getTransformToScaleToFit (iconArea, true));
    }
}
