#pragma once

#include "StripWindowSidePanel.h"

//==============================================================================
/**
    A page button in a side panel's header, named after its page. The selected one is filled in
    the text colour with its name in the container background; a hovered one shows a faint fill.
    It never takes keyboard focus. Message thread only.
*/
class StripWindow::SidePanel::PanelButton  : public juce::Button
{
public:
    explicit PanelButton (const juce::String& pageName);
    ~PanelButton() override;

    static constexpr float fontHeight = 15.0f;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelButton)
};
