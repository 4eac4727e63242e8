/*
 * Draws an "i" in a circle and shows the row's text in a bubble on click, with refresh() caching
 * that text for both painting and clicks.
 */
#include "InfoPropertComp.h"
#include "../ColourVariables.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

InfoPropertComp::InfoPropertComp (const PropertyId& id, const juce::String& tooltip,
                                  const fervaline_engine::SelectableList& selection)
    : PropertyComp (id, tooltip, selection)
{
}

void InfoPropertComp::refresh()
{
    text = getValue().toString();
    repaint();
}

void InfoPropertComp::paint (juce::Graphics& g)
{
    auto colour = textColourDim;

    // Pressed wins over hovered, and an empty text skips both, so an icon with nothing to show
    // does not react.
    if (text.isNotEmpty())
    {
        if (isMouseButtonDown())
            colour = colour.brighter (0.7f);
        else if (isMouseOver())
            colour = colour.overlaidWith (juce::Colours::black.withAlpha (0.13f));
    }

    // A row 25 high gives a 20 by 20 circle and a 15 high letter.
    const auto side = (float) getHeight() * iconSize;
    auto circle = getLocalBounds().toFloat().withSizeKeepingCentre (side, side);
    g.setColour (colour);
    g.drawEllipse (circle.reduced (0.5f), 1.0f);
    g.setFont (juce::Font (side * 0.75f, juce::Font::bold));
    g.drawText ("i", circle, juce::Justification::centred, false);
}

void InfoPropertComp::mouseExit (const juce::MouseEvent&)
{
    fervaline_engine::GlobalFunctions::showBubbleMessageAt ({}, this, getLocalBounds(), 0);
    repaint();
}

void InfoPropertComp::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that was pressed, even when the mouse has left it,
    // so the position is checked.
    if (text.isNotEmpty() && getLocalBounds().contains (e.getPosition()))
        fervaline_engine::GlobalFunctions::showBubbleMessageAt (text, this, getLocalBounds(), 0);

    repaint();
}
