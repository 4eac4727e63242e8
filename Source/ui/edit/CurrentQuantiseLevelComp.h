#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The box under the time bar that shows the snap resolution for a moment after a zoom.

    The least the edit window needs: showForAMoment makes it visible and hides it again 500 ms
    after the last call. What it draws is the item panel's work. Message thread only.
*/
class CurrentQuantiseLevelComp  : public juce::Component,
                                  private juce::Timer
{
public:
    CurrentQuantiseLevelComp();
    ~CurrentQuantiseLevelComp() override;

    static constexpr int showTimeMs = 500;

    void showForAMoment();

    /** Shows the box and hides it again after that long without another call. */
    void showFor (int milliseconds);
    void hide();

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurrentQuantiseLevelComp)
};
