#pragma once

#include "ColourVariables.h"
#include "LightLookAndFeel.h"
#include "RenderingHelpers.h"

//==============================================================================
/**
    The main window's "new tab" button as a slanted tab, over the dark or the light look-and-feel
    (Base), lighter while hovered and pressed. LookAndFeelInstances owns one over each. Message
    thread only.
*/
template <class Base>
class NewTabButtonLookAndFeel  : public Base
{
public:
    NewTabButtonLookAndFeel() = default;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOver, bool isButtonDown) override
    {
        const auto fill = isButtonDown ? backgroundColour.overlaidWith (light.withAlpha (0.16f))
                        : isMouseOver  ? backgroundColour.overlaidWith (light.withAlpha (0.08f))
                                       : backgroundColour;

        const auto b = button.getLocalBounds().toFloat();
        juce::Path outline;
        outline.startNewSubPath (b.getX() + 4.0f, b.getBottom() - 0.5f);
        outline.lineTo (b.getX(), b.getY() + 0.5f);
        outline.lineTo (b.getRight() - 4.0f, b.getY() + 0.5f);
        outline.lineTo (b.getRight(), b.getBottom() - 0.5f);
        outline.closeSubPath();

        const auto shape = outline.createPathWithRoundedCorners (3.0f);
        fillShapeWithEdges (g, shape, createStroke (shape), fill, dark.withAlpha (0.32f), light.withAlpha (0.16f));
    }
};
