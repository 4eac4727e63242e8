/*
 * Keeps a caller-owned component inset within a drawn frame: setting the content stores it and
 * lays it out, and later resizes repeat that layout.
 */
#include "FramedComponent.h"
#include "FervalineLookAndFeel.h"

void FramedComponent::setContentComponent (juce::Component* newContent, int newBorderSize, bool newFrameStyle)
{
    content = newContent;
    borderSize = newBorderSize;
    frameStyle = newFrameStyle;

    if (newContent != nullptr)
        addAndMakeVisible (newContent);

    // Called directly because this component's own size has not changed.
    resized();
    repaint();
}

void FramedComponent::paint (juce::Graphics& g)
{
    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        lookAndFeel->drawInsetBox (g, getLocalBounds(), true, frameStyle);
}

void FramedComponent::resized()
{
    if (auto* c = content.getComponent())
        c->setBounds (getLocalBounds().reduced (borderSize));
}
