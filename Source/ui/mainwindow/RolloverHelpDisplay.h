#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The strip's line that says what the mouse is over: every 233 ms it reads the tooltip of the
    component under the mouse (or of one of its three nearest parents), shows the part before
    the first "$" and hands the help id after it to the pop-up help.

    It never takes mouse clicks, so it may overlap other controls. Owned by its
    MainWindowContent. Message thread only.
*/
class RolloverHelpDisplay  : public juce::Component,
                             private juce::Timer
{
public:
    RolloverHelpDisplay();
    ~RolloverHelpDisplay() override;

    /** One poll of the mouse, as the timer makes it. */
    void update();

    /** The whole tooltip last read, markup included. */
    const juce::String& getHelpText() const noexcept        { return helpText; }

    /** The component whose tooltip is shown, or null. */
    juce::Component* getLastComponent() const noexcept      { return lastComponent.getComponent(); }

    /** The text the strip shows for a tooltip: its display part, formatted. */
    static juce::String getDisplayText (const juce::String& tooltip);

    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;

private:
    static constexpr int pollIntervalMs = 233;

    juce::Font font;
    juce::Component::SafePointer<juce::Component> lastComponent;
    juce::String helpText;

    void timerCallback() override;
    void updateFont();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RolloverHelpDisplay)
};
