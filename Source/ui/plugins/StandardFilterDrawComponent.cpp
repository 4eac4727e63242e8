#include "StandardFilterDrawComponent.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"

StandardFilterDrawComponent::StandardFilterDrawComponent() = default;
StandardFilterDrawComponent::~StandardFilterDrawComponent() = default;

juce::Rectangle<float> StandardFilterDrawComponent::getBlockArea() const
{
    return getLocalBounds().toFloat().reduced (1.5f);
}

juce::Rectangle<int> StandardFilterDrawComponent::getTextArea() const
{
    return getBlockArea().reduced (3.0f).getSmallestIntegerContainer();
}

void StandardFilterDrawComponent::paint (juce::Graphics& g)
{
    juce::Path block;
    block.addRoundedRectangle (getBlockArea(), 3.0f);

    juce::Path edge;
    juce::PathStrokeType (1.0f).createStrokedPath (edge, block);

    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        lookAndFeel->drawRaisedShape (g, block, edge, filterSlotBackground);
}
