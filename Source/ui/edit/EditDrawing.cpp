/*
 * Stateless drawing helpers for the edit window. A marker line goes to the look-and-feel when the
 * cast in findLookAndFeel succeeds and is drawn plainly otherwise; a flag is drawn here in both
 * cases.
 */
#include "EditDrawing.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeelMethods.h"

FervalineLookAndFeelMethods* EditDrawing::findLookAndFeel (juce::Component& c)
{
    return dynamic_cast<FervalineLookAndFeelMethods*> (&c.getLookAndFeel());
}

bool EditDrawing::isOverlappedByAnEarlierSibling (const juce::Component& c)
{
    if (auto* parent = c.getParentComponent())
    {
        const auto area = c.getBounds();

        // Children are kept back to front, so the walk can stop at the component itself: later
        // siblings paint over it.
        for (auto* sibling : parent->getChildren())
        {
            if (sibling == &c)
                return false;

            if (sibling->isVisible() && sibling->getBounds().intersects (area))
                return true;
        }
    }

    return false;
}

juce::Colour EditDrawing::getCursorColour()
{
    return light;
}

void EditDrawing::drawMarkerLine (juce::Component& c, juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    if (auto* lf = findLookAndFeel (c))
    {
        lf->drawEditCursor (g, area, colour);
        return;
    }

    auto outer = area.reduced (0.5f);
    g.setColour (contrastingTextColour (colour, 0.64f));
    g.fillRect (outer);
    g.setColour (colour);
    g.fillRect (outer.reduced (0.5f, 0.0f));
}

void EditDrawing::drawFlag (juce::Graphics& g, const juce::Path& shape, juce::Colour colour)
{
    g.setColour (colour);
    g.fillPath (shape);
    g.setColour (contrastingTextColour (colour, 0.8f));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}
