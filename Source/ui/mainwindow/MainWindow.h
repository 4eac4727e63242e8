#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    One top-level window of the application. Closing the last one quits.

    Every main window that exists is listed, in the order they were made, so that notices and
    dialogs find the application's first window without going through the application object
    (tests open windows of their own).

    Message thread only.
*/
class MainWindow  : public juce::DocumentWindow
{
public:
    /** Tests give their windows titles of their own, so that the application's is told apart. */
    explicit MainWindow (const juce::String& title = "Fervaline");
    ~MainWindow() override;

    void closeButtonPressed() override;
    void lookAndFeelChanged() override;

    //==============================================================================
    /** The first main window that still exists, or null. */
    static MainWindow* getFirstMainWindow();

    /** The main window that holds a component (the component itself when it is one), or null. */
    static MainWindow* findMainWindowOf (juce::Component*);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
