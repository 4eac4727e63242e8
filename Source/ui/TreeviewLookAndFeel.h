#pragma once

#include "ColourVariables.h"
#include "LightLookAndFeel.h"

//==============================================================================
/**
    Tree items with a triangle for a marker, over the dark or the light look-and-feel (Base):
    pointing right while closed and down while open, in the text colour over white or clear rows
    and in a contrasting colour over others, dimmed unless the mouse is over it.
    LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class TreeviewLookAndFeel  : public Base
{
public:
    TreeviewLookAndFeel() = default;

    void drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                   bool isOpen, bool isMouseOver) override
    {
        const auto colour = backgroundColour.isTransparent() || backgroundColour == juce::Colours::white
                              ? textColour : contrastingTextColour (backgroundColour, 0.9f);

        juce::Path triangle;

        if (isOpen)
            triangle.addTriangle (0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f);
        else
            triangle.addTriangle (0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f);

        const auto target = area.reduced (2.0f, area.getHeight() / 3.0f);

        if (target.isEmpty())
            return;

        g.setColour (colour.withMultipliedAlpha (isMouseOver ? 1.0f : 0.75f));
        g.fillPath (triangle, triangle.getTransformToScaleToFit (target, true));
    }
};
