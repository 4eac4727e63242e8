#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainWindowContent;

//==============================================================================
/**
    One top-level window of the application. Its whole client area is a MainWindowContent: the
    tab strip, the status displays and the tabs. The window manager makes and removes them;
    closing asks the window manager (the last window's close ends the program).

    Every main window that exists is listed, in the order they were made, so that notices and
    dialogs find the application's first window without going through the application object
    (tests open windows of their own).

    Message thread only.
*/
class MainWindow  : public juce::DocumentWindow
{
public:
    /** A window restored from a saved WINDOW element (or a fresh one without). */
    MainWindow (const juce::XmlElement* state, bool reopenEdits);

    /** Tests give their windows titles of their own, so that the application's is told apart. */
    explicit MainWindow (const juce::String& title = "Fervaline");
    ~MainWindow() override;

    /** The content, or null once the window is being torn down. */
    MainWindowContent* getContent() const noexcept      { return content; }

    void closeButtonPressed() override;
    void lookAndFeelChanged() override;
    void activeWindowStatusChanged() override;

    /** Slides the first-run panel in when the setting says it is hidden, else out. */
    void toggleFirstRunPanel();

    //==============================================================================
    /** The first main window that still exists, or null. */
    static MainWindow* getFirstMainWindow();

    /** The main window that holds a component (the component itself when it is one), or null. */
    static MainWindow* findMainWindowOf (juce::Component*);

private:
    MainWindowContent* content = nullptr;

    void restoreState (const juce::XmlElement&, bool reopenEdits);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
