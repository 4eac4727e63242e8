/*
 * Builds a block's arrow-shaped outline when the size changes and fills it when painted. resized()
 * makes two paths, the shape and its stroked edge, and paint() hands both to the look-and-feel
 * with the colour read through the stored pointer at that moment. With no colour given, the
 * pointer refers to the shared default.
 */
#include "StandardFilterDrawComponent.h"
#include "ui/ColourVariables.h"
#include "ui/plugins/BlockColours.h"
#include "ui/FervalineLookAndFeel.h"

StandardFilterDrawComponent::StandardFilterDrawComponent (const juce::Colour* colour)
    : blockColour (colour != nullptr ? colour : &defaultBlockColour)
{
    setPaintingIsUnclipped (true);
}

StandardFilterDrawComponent::~StandardFilterDrawComponent() = default;

juce::Rectangle<int> StandardFilterDrawComponent::getTextArea() const
{
    // At height 40 the margin is 2 + 2 = 4, which leaves 32 for the text.
    const int y = juce::roundToInt (getHeight() * 0.05) + 2;
    return { 9, y, getWidth() - 18, getHeight() - 2 * y };
}

juce::Colour StandardFilterDrawComponent::getBlockColour() const
{
    return *blockColour;
}

void StandardFilterDrawComponent::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    shapePath.clear();
    shapePath.startNewSubPath (w - 5.0f, h / 2.0f);
    shapePath.lineTo (w - 8.0f, 2.0f);
    shapePath.lineTo (2.0f, 2.0f);
    shapePath.lineTo (5.0f, h / 2.0f);
    shapePath.lineTo (2.0f, h - 2.0f);
    shapePath.lineTo (w - 8.0f, h - 2.0f);
    shapePath.closeSubPath();

    outlinePath.clear();
    juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outlinePath, shapePath);
}

void StandardFilterDrawComponent::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    if (fillsBackground())
    {
        g.setColour (containerBackground);
        g.fillPath (shapePath);
    }

    // Without the application's look-and-feel the body is a flat fill and the outline path goes
    // unused.
    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        lookAndFeel->drawRaisedShape (g, shapePath, outlinePath, getBlockColour());
    else
    {
        g.setColour (getBlockColour());
        g.fillPath (shapePath);
    }
}
