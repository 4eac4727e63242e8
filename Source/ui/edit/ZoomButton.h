#pragma once

#include "ZoomComponent.h"

//==============================================================================
/**
    One of a zoom bar's square buttons: its one-character label is its component name, and a
    click runs its command. Highlighted while the mouse is over it or it is held down.
*/
class ZoomComponent::ZoomButton  : public juce::Button
{
public:
    ZoomButton (const juce::String& label, const juce::String& description,
                const juce::String& tooltipSuffix, juce::CommandID);
    ~ZoomButton() override;

    juce::CommandID getCommandID() const noexcept       { return commandID; }

    /** The description followed by the suffix (command text and help id). */
    juce::String getTooltip() override;

    /** How a click runs the command (set by the bar). */
    CommandInvoker invokeCommand { invokeThroughApplication };

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void clicked() override;

private:
    juce::String description, tooltipSuffix;
    juce::CommandID commandID;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomButton)
};
