#include "WidgetColours.h"
#include "EmptyShapeButton.h"
#include "Resizer.h"
#include "../ColourScheme.h"

namespace
{
    /** A base colour of the scheme in force, or the default scheme's while none has been applied
        (a test, a helper program): every base colour these widgets read is opaque once applied. */
    juce::Colour baseColour (const juce::Colour& variable)
    {
        if (! variable.isTransparent())
            return variable;

        for (auto& row : getColourSchemeRows())
            if (&row.variable == &variable)
                return row.defaultColour;

        return variable;
    }
}

juce::Colour WidgetColours::getDefault (int colourId)
{
    switch (colourId)
    {
        case EmptyShapeButton::shapeColourId:
            return baseColour (dark);

        case Resizer::highlightColourId:
        {
            // The container background mixed 40 % toward black or white, whichever contrasts.
            const auto background = baseColour (containerBackground);
            return background.overlaidWith (contrastingTextColour (background, 0.4f));
        }

        default:
            return juce::Colours::transparentBlack;
    }
}

juce::Colour WidgetColours::find (const juce::Component& c, int colourId)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (p->isColourSpecified (colourId))
            return c.findColour (colourId, true);

    if (c.getLookAndFeel().isColourSpecified (colourId))
        return c.findColour (colourId);

    return getDefault (colourId);
}
