#include "NewClipGenerator.h"
#include "../ColourVariables.h"
#include "../mainwindow/TabWithMenu.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

NewClipGenerator::NewClipGenerator()
{
    setName ("newClip");
}

NewClipGenerator::~NewClipGenerator() = default;

juce::String NewClipGenerator::getTooltip()
{
    return TRANS ("Drag this onto a track to create a new clip or marker");
}

void NewClipGenerator::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (audioClipBackground);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (textColour.withAlpha (0.5f));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);

    // The plus sign: two bars around the centre, scaled to the button.
    juce::Path plus;
    plus.addRectangle (-1.5f, -10.0f, 3.0f, 20.0f);
    plus.addRectangle (-10.0f, -1.5f, 20.0f, 3.0f);
    g.setColour (textColour.withAlpha (0.8f));
    g.fillPath (plus, plus.getTransformToScaleToFit (area.reduced (area.getHeight() * 0.2f), true));
}

void NewClipGenerator::mouseDown (const juce::MouseEvent&)
{
    dragStarted = false;
}

void NewClipGenerator::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted || e.getDistanceFromDragStart() <= dragThreshold)
        return;

    dragStarted = true;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        // No picture follows the mouse: the lanes draw where the clip would go.
        juce::ScaledImage none (juce::Image (juce::Image::ARGB, 1, 1, true));
        container->startDragging (TabWithMenu::makeNewClipDragDescription ({}), this, none, true);
    }
}

void NewClipGenerator::mouseUp (const juce::MouseEvent&)
{
    if (! dragStarted)
        fervaline_engine::ApplicationServices::get().showBubbleMessageAt (TRANS ("To create a new clip, drag this button onto a track"),
                                                                          this, getLocalBounds(), 0);
}
