#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    One top-level window of the application. Closing the last one quits.

    Message thread only.
*/
class MainWindow  : public juce::DocumentWindow
{
public:
    MainWindow();
    ~MainWindow() override;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
