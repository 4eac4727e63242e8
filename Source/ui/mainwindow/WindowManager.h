#pragma once

#include <fervaline_engine/project/fervaline_ProjectItemID.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fervaline_engine { class Edit; }

class MainWindow;
class EditTab;

//==============================================================================
/**
    Owns the application's main windows, remembers which one is active and which Edit the
    control surfaces follow, and removes windows: a window whose last tab has gone, or one the
    user closes after its Edits were offered for saving. Removing the last window asks the
    application to quit.

    So far the least of it: one window with the Projects and Settings tabs at start, closing
    and removal, the active window and the current Edit. The saved layout, the close-down and
    the control surfaces join it later.

    One at a time: the application owns it (tests make their own); getInstance() finds the live
    one. Message thread only.
*/
class WindowManager
{
public:
    /** Called when the last window has been removed; the toolkit's quit request by default. */
    using QuitRequest = std::function<void()>;

    explicit WindowManager (QuitRequest onLastWindowRemoved = {});
    ~WindowManager();

    /** The live manager, or null. */
    static WindowManager* getInstance() noexcept;

    //==============================================================================
    /** A new window from a saved window element (or none), appended to the windows. */
    MainWindow* createNewWindow (const juce::XmlElement* state, bool reloadEdits);

    /** Start-up: a window, with the Projects and Settings tabs somewhere, and the tab the user
        setting "appLaunchMode" asks for (1: Settings, else Projects). */
    void restoreWindows (bool reloadEdits);

    /** Asks every window to let its Edits close; when all agree, removes them all. */
    void closeAllWindows();

    /** The close button: the only window closes everything, another closes alone. */
    void userTryingToCloseWindow (MainWindow&);

    /** Deletes a window of this manager (false for any other). The remaining windows keep a
        Projects and a Settings tab; after the last one the quit is requested. */
    bool removeWindow (MainWindow&);

    const juce::OwnedArray<MainWindow>& getWindows() const noexcept     { return windows; }

    //==============================================================================
    MainWindow* getActiveMainWindow() const;

    /** The active main window, else the first: right after start-up the window system may not
        have activated one yet. Null without windows. */
    MainWindow* getActiveOrFirstMainWindow() const;

    /** A window was made or became active. */
    void mainWindowActivated (MainWindow&);

    /** A window is being deleted. */
    void mainWindowDeleted (MainWindow&);

    /** A window agreed to close: it stops being the active one, and its current Edit stops
        being followed. */
    void windowAgreedToClose (MainWindow&, fervaline_engine::Edit* currentEditOfWindow);

    /** The Edit of the active window's current Edit tab (the one the control surfaces follow). */
    fervaline_engine::Edit* getCurrentEdit() const noexcept    { return currentEdit; }
    void setCurrentEdit (fervaline_engine::Edit*) noexcept;

    /** Points the control surfaces (when their manager exists) at the current Edit. */
    void updateExternalControllers();

    /** The Edit tab of any window showing that Edit, or null. */
    EditTab* findEditTabForID (fervaline_engine::ProjectItemID) const;

private:
    juce::OwnedArray<MainWindow> windows;
    juce::Component::SafePointer<juce::Component> activeWindow;
    fervaline_engine::Edit* currentEdit = nullptr;
    QuitRequest quitRequest;

    static WindowManager* instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowManager)
};
