/*
 * Starts as a ShapeButton with transparent colours and receives its visible colour at each paint,
 * while showShape can replace the path at any time.
 */
#include "EmptyShapeButton.h"
#include "WidgetColours.h"

EmptyShapeButton::EmptyShapeButton (const juce::Path& shape, int border)
    : juce::ShapeButton ({}, juce::Colours::transparentBlack, juce::Colours::transparentBlack,
                         juce::Colours::transparentBlack)
{
    setBorderSize (juce::BorderSize<int> (border));
    showShape (shape);
}

EmptyShapeButton::~EmptyShapeButton() = default;

void EmptyShapeButton::showShape (const juce::Path& shape)
{
    setShape (shape, false, true, false);
}

void EmptyShapeButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Read when drawn, so that a new colour scheme shows without rebuilding the button.
    const auto colour = findWidgetColour (*this, shapeColourId);
    // One colour serves the normal, over and down states. setColours only stores them, so calling
    // it while painting does not ask for another repaint.
    setColours (colour, colour, colour);
    juce::ShapeButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}
