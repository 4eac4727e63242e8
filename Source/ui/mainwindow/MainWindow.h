#pragma once

#include <fervaline_engine/project/fervaline_ProjectItemID.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class Edit; class Project; }

class MainWindowContent;
class EditTab;
class TabBase;

//==============================================================================
/**
    One top-level window of the application. Its whole client area is a MainWindowContent: the
    tab strip, the status displays and the tabs. The window looks after the platform side: its
    size limits and default place, its saved state (a WINDOW element of the window layout),
    files dropped on it, the drag-and-drop container of tab and other drags, the command target
    of named actions and macros, and what happens when it is minimised, activated or closed.

    The window manager makes and removes them; closing asks the window manager (the last
    window's close ends the program).

    Message thread only.
*/
class MainWindow  : public juce::DocumentWindow,
                    public juce::DragAndDropContainer,
                    public juce::FileDragAndDropTarget,
                    public juce::ApplicationCommandTarget,
                    private juce::Timer
{
public:
    /** A window restored from a saved WINDOW element (or a fresh one without). */
    MainWindow (const juce::XmlElement* state, bool reopenEdits);

    /** Tests give their windows titles of their own, so that the application's is told apart. */
    explicit MainWindow (const juce::String& title);
    ~MainWindow() override;

    /** The content, or null once the window is being torn down. */
    MainWindowContent* getContent() const noexcept      { return content; }

    static constexpr int minimumWidth = 750, minimumHeight = 550;

    /** The window's background: opaque grey of level 0.6. */
    static juce::Colour getWindowBackground();

    /** Where a window without saved bounds asks to go on a display of that usable area, given
        the frame the window manager puts round it (a title bar of titleBarAllowance when the
        frame is not known yet): at most 1400 x 1000, so that the window with its frame fits
        the area less 50 pixels left and right and 10 at top and bottom, centred there. The
        position is the framed window's corner, where a window manager puts the frame. */
    static juce::Rectangle<int> getDefaultBounds (juce::Rectangle<int> userArea, juce::BorderSize<int> frame);

    /** The size limit below which the user cannot shrink the window: 750 x 550, or less when a
        window of the default bounds is smaller (a display below the minimum). */
    static juce::Point<int> getMinimumSizeFor (juce::Rectangle<int> defaultBounds);

    static constexpr int titleBarAllowance = 32;

    //==============================================================================
    /** The window's WINDOW element (bounds, then each tab's element in tab order), or null for
        a window of 40 pixels or less wide or high. */
    std::unique_ptr<juce::XmlElement> createWindowState() const;

    /** Engines below the peer's count are its own (0: software); higher would mean OpenGL,
        which no request asks for. Nothing without a peer. */
    void setCurrentRenderingEngineIndex (int index);

    /** Archives, projects and Edit files of a drop (presets are imported at once); true when
        the drop was fully handled. The Projects tab calls it for drops on its tree. */
    bool handleDroppedArchivesAndProjects (const juce::StringArray& paths);

    /** A new Edit in the project, opened in a tab and selected in the Projects tab. */
    void createNewEdit (fervaline_engine::Project&);

    /** The Projects tab when an Edit tab is current, else the last Edit tab shown. */
    void toggleProjectsAndEditTab();

    /** Slides the first-run panel in when the setting says it is hidden, else out. */
    void toggleFirstRunPanel();

    /** Closes every tab of that Edit (MainWindowContent::closeEditTabsFor). */
    bool closeEditTabsFor (fervaline_engine::ProjectItemID, bool removeEvenIfNotSaved, bool askToSave);

    /** The current tab's Edit when the current tab is an Edit tab, else null. */
    fervaline_engine::Edit* getEditOfCurrentTab() const;

    /** The current tab when it is an Edit tab, else the first Edit tab, or null. */
    EditTab* getCurrentEditTab() const;

    //==============================================================================
    /** The first window of the window manager, or null. */
    static MainWindow* getFirstMainWindow();

    /** The main window that holds a component (the component itself when it is one), or null. */
    static MainWindow* findMainWindowOf (juce::Component*);

    /** The Edit of getCurrentEditTab of the window that holds the component, or null. */
    static fervaline_engine::Edit* findCurrentEditOf (juce::Component*);

    //==============================================================================
    /** @internal */
    void closeButtonPressed() override;
    /** @internal */
    void minimisationStateChanged (bool isNowMinimised) override;
    /** @internal */
    void parentHierarchyChanged() override;
    /** @internal */
    void lookAndFeelChanged() override;
    /** @internal */
    void broughtToFront() override;
    /** @internal */
    void activeWindowStatusChanged() override;
    /** @internal */
    bool isInterestedInFileDrag (const juce::StringArray&) override    { return true; }
    /** @internal */
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    /** @internal */
    juce::ApplicationCommandTarget* getNextCommandTarget() override     { return nullptr; }
    /** @internal */
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    /** @internal */
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    /** @internal */
    bool perform (const InvocationInfo&) override;

    /** How often the window looks whether the window system has minimised it. */
    static constexpr int minimisedCheckIntervalMs = 250;

private:
    MainWindowContent* content = nullptr;
    bool knownMinimised = false;

    // On X11 the toolkit notices that a window manager iconified a window only when a
    // configure event happens to arrive meanwhile, so the window also looks for itself.
    void timerCallback() override;

    /** Restores bounds and tabs; false when the bounds could not be restored. */
    bool restoreState (const juce::XmlElement&, bool reopenEdits);
    void centreWithDefaultSize();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

//==============================================================================
/** Every PropertyComp in the component and below it (last child first) shows its value again. */
void refreshPropertyComps (juce::Component&);
