#pragma once

#include "StripWindowSidePanel.h"

//==============================================================================
/**
    A page button in a side panel's header, named after its page. The selected one is filled in
    the text colour with its name in the container background; a hovered one shows a faint fill.
    It never takes keyboard focus. Its font follows the look-and-feel: larger with the built-in
    typeface, which runs small. Message thread only.
*/
class StripWindow::SidePanel::PanelButton  : public juce::Button
{
public:
    explicit PanelButton (const juce::String& pageName);
    ~PanelButton() override;

    static constexpr float fontHeight = 15.0f;
    static constexpr float builtInTypefaceScale = 1.15f;

    const juce::Font& getFont() const noexcept      { return font; }

    /** The font the name is drawn in: the look's, made smaller when the button is too low
        for it, so that the name stays on the button. */
    juce::Font getFontToFit() const;

    static constexpr float maxFontToHeight = 0.8f;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void lookAndFeelChanged() override;

private:
    juce::Font font { fontHeight };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelButton)
};
