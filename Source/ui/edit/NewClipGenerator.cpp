/*
 * Draws the new-clip button and supplies the description that its drag carries.
 */
#include "NewClipGenerator.h"
#include "../ColourVariables.h"
#include "../mainwindow/TabWithMenu.h"

NewClipGenerator::NewClipGenerator()
    : DragToCreateButton ("newClip",
                          TRANS ("Drag this onto a track to create a new clip or marker"),
                          TRANS ("To create a new clip, drag this button onto a track"))
{
}

NewClipGenerator::~NewClipGenerator() = default;

juce::var NewClipGenerator::createDragDescription()
{
    return TabWithMenu::makeNewClipDragDescription ({});
}

void NewClipGenerator::paint (juce::Graphics& g)
{
    // The 1 pixel inset keeps the outline's full width inside the button.
    auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (audioClipBackground);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (textColour.withAlpha (0.5f));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);

    // The plus sign: two bars around the centre, scaled to the button.
    auto plus = createPlusSign();
    g.setColour (textColour.withAlpha (0.8f));
    // The margin is a fifth of the height on each side, proportions kept: a 22 pixel square button
    // has a 20 pixel area and a plus 12 pixels across.
    g.fillPath (plus, plus.getTransformToScaleToFit (area.reduced (area.getHeight() * 0.2f), true));
}
