#include "WidgetColours.h"
#include "EmptyShapeButton.h"
#include "Resizer.h"

namespace
{
    /** The default scheme's container background, from which the resize handle's shade comes. */
    const juce::Colour defaultContainerBackground (0xff262c3d);

    /** Mixed toward black or white, whichever contrasts with it, by the amount. */
    juce::Colour makeContrasting (juce::Colour c, float amount)
    {
        return c.interpolatedWith (c.getPerceivedBrightness() >= 0.6f ? juce::Colours::black : juce::Colours::white,
                                   amount);
    }
}

juce::Colour WidgetColours::getDefault (int colourId)
{
    switch (colourId)
    {
        // The scheme's dark text colour.
        case EmptyShapeButton::shapeColourId:   return juce::Colours::black;
        case Resizer::highlightColourId:        return makeContrasting (defaultContainerBackground, 0.4f);
        default:                                return juce::Colours::transparentBlack;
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
