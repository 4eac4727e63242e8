/*
 * Draws a flat button with its name as the label and turns a click into a call of the invoker with
 * the button's command.
 */
#include "ZoomButton.h"
#include "../ColourVariables.h"

ZoomComponent::ZoomButton::ZoomButton (const juce::String& label, const juce::String& d,
                                       const juce::String& suffix, juce::CommandID command)
    : juce::Button (label), description (d), tooltipSuffix (suffix), commandID (command)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ZoomComponent::ZoomButton::~ZoomButton() = default;

juce::String ZoomComponent::ZoomButton::getTooltip()
{
    return description + tooltipSuffix;
}

void ZoomComponent::ZoomButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    auto fill = background;

    if (isMouseOver || isButtonDown)
        fill = fill.overlaidWith (warning.withAlpha (0.4f));

    g.fillAll (fill);
    // Contrast is taken from the final fill, highlight included, so the label stays readable in
    // both states.
    g.setColour (contrastingTextColour (fill, 1.0f));
    g.setFont (g.getCurrentFont().withHeight (0.9f * (float) getHeight()));
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred, false);
}

void ZoomComponent::ZoomButton::clicked()
{
    // A zero command or an empty invoker makes the click do nothing.
    if (commandID != 0 && invokeCommand != nullptr)
        invokeCommand (commandID);
}
