/*
 * Draws a rounded fill and outline behind a child component that it keeps inset by the border.
 */
#include "FramedComponent.h"
#include "../ColourVariables.h"

FramedComponent::FramedComponent() = default;
FramedComponent::~FramedComponent() = default;

void FramedComponent::setContentComponent (juce::Component* newContent, int newBorderSize, bool newFrameStyle)
{
    content = newContent;
    borderSize = newBorderSize;
    frameStyle = newFrameStyle;

    if (newContent != nullptr)
        addAndMakeVisible (newContent);

    // Called directly because a new content or border leaves this component's own size alone, so
    // no resize would follow by itself.
    resized();
    repaint();
}

void FramedComponent::paint (juce::Graphics& g)
{
    // Half a pixel in, the one-pixel outline lies wholly inside the bounds.
    auto area = getLocalBounds().toFloat().reduced (0.5f);
    const float corner = juce::jmin (4.0f, (float) borderSize);

    g.setColour (dark.withAlpha (frameStyle ? 0.5f : 0.3f));
    g.fillRoundedRectangle (area, corner);
    g.setColour (light.withAlpha (frameStyle ? 0.25f : 0.12f));
    g.drawRoundedRectangle (area, corner, 1.0f);
}

void FramedComponent::resized()
{
    // The safe pointer turns null when the content is deleted elsewhere.
    if (auto* c = content.getComponent())
        c->setBounds (getLocalBounds().reduced (borderSize));
}
