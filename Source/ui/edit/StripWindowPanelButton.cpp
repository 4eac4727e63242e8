#include "StripWindowPanelButton.h"
#include "ui/ColourVariables.h"

StripWindow::SidePanel::PanelButton::PanelButton (const juce::String& pageName)
    : juce::Button (pageName)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

StripWindow::SidePanel::PanelButton::~PanelButton() = default;

void StripWindow::SidePanel::PanelButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    const auto area = getLocalBounds().toFloat();
    auto nameColour = textColour;

    if (getToggleState())
    {
        g.setColour (textColour.withMultipliedAlpha (isMouseOver ? 0.8f : 1.0f));
        g.fillRoundedRectangle (area, 2.0f);
        nameColour = containerBackground;
    }
    else if (isMouseOver)
    {
        g.setColour (textColour.withMultipliedAlpha (0.2f));
        g.fillRoundedRectangle (area, 2.0f);
    }

    g.setColour (nameColour);
    g.setFont (juce::Font (fontHeight));
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred, true);
}
