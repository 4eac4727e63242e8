/*
 * Gives the plus button its shape, border and colours, and works the colours out again on each
 * look-and-feel change, because they are computed from the background and stored in the button.
 */
#include "RackEditorMenuButton.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"

namespace RackEditorClasses
{

RackEditorMenuButton::RackEditorMenuButton()
    : juce::ShapeButton ({}, juce::Colours::black, juce::Colours::black, juce::Colours::black)
{
    setShape (PredefinedGraphics::getInstance().plusBars, false, true, false);
    setBorderSize (juce::BorderSize<int> (4));
    setColoursFromBackground (*this, 0.5f);
}

void RackEditorMenuButton::setColoursFromBackground (juce::ShapeButton& button, float opacity)
{
    const auto normal = contrastingTextColour (background, opacity);
    // An opacity of 0.5 gives alphas of 0.5, 0.4 and 0.25.
    button.setColours (normal, normal.withMultipliedAlpha (0.8f), normal.withMultipliedAlpha (0.5f));
}

void RackEditorMenuButton::lookAndFeelChanged()
{
    juce::ShapeButton::lookAndFeelChanged();
    setColoursFromBackground (*this, 0.5f);
}

} // namespace RackEditorClasses
