/*
 * Draws the default look-and-feel's wait animation over its full bounds and asks for a repaint
 * about 25 times a second, but only while it is showing.
 */
#include "SpinningWaitComponent.h"

SpinningWaitComponent::SpinningWaitComponent()
{
    // Clicks pass through to whatever lies beneath the spinner.
    setInterceptsMouseClicks (false, false);
    startTimer (40);
}

SpinningWaitComponent::~SpinningWaitComponent() = default;

void SpinningWaitComponent::paint (juce::Graphics& g)
{
    auto& lf = juce::Desktop::getInstance().getDefaultLookAndFeel();
    auto colour = isColourSpecified (spinnerColourId) || lf.isColourSpecified (spinnerColourId)
                    ? findColour (spinnerColourId)
                    : lf.findColour (juce::Label::textColourId);

    lf.drawSpinningWaitAnimation (g, colour, 0, 0, getWidth(), getHeight());
}

void SpinningWaitComponent::timerCallback()
{
    if (isShowing())
        repaint();
}
