#include "StripWindowPanelButton.h"
#include "ui/ColourVariables.h"
#include "ui/LookAndFeelInstances.h"

StripWindow::SidePanel::PanelButton::PanelButton (const juce::String& pageName)
    : juce::Button (pageName)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    lookAndFeelChanged();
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
    g.setFont (getFontToFit());
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred, true);
}

void StripWindow::SidePanel::PanelButton::lookAndFeelChanged()
{
    auto* instances = LookAndFeelInstances::getInstanceWithoutCreating();
    const bool builtIn = instances != nullptr && instances->isUsingBuiltInTypeface();
    font = juce::Font (builtIn ? fontHeight * builtInTypefaceScale : fontHeight);
    repaint();
}

juce::Font StripWindow::SidePanel::PanelButton::getFontToFit() const
{
    // In a two-row header a row is lower than the font: the name would reach past the selected
    // button's fill, dark on the dark header.
    return font.withHeight (juce::jmin (font.getHeight(), (float) getHeight() * maxFontToHeight));
}
