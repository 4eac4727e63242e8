#pragma once

#include <fervaline_engine/project/fervaline_ProjectItemID.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fervaline_engine { class Edit; class SelectionManager; }

class MainWindow;
class EditTab;
class StripWindow;
class TabBase;
class QuitWaker;

//==============================================================================
/**
    Owns the application's main windows, remembers which one is active and which Edit the
    control surfaces follow, saves and restores the window layout (the engine setting
    "windowLayout"), and closes windows in an orderly way: modal dialogs are dismissed first
    (AsyncCloseRetrier), each window's Edits are offered for saving, and removing the last
    window runs the close-down (ScopedApplicationInitialiser) and asks the application to quit.

    One at a time: the application owns it (tests make their own); getInstance() finds the live
    one. Message thread only.
*/
class WindowManager  : private juce::FocusChangeListener
{
public:
    /** Called when the last window has been removed; the toolkit's quit request by default
        (through a QuitWaker, as the last window's close runs inside a modal box's loop). */
    using QuitRequest = std::function<void()>;

    explicit WindowManager (QuitRequest onLastWindowRemoved = {});
    ~WindowManager() override;

    /** The live manager, or null. */
    static WindowManager* getInstance() noexcept;

    class ScopedApplicationInitialiser;

    //==============================================================================
    /** A new window from a saved window element (or none), appended to the windows. */
    MainWindow* createNewWindow (const juce::XmlElement* state, bool reloadEdits);

    /** Start-up: the windows of the saved layout (else one default window), a Projects and a
        Settings tab somewhere, and the tab the user setting "appLaunchMode" asks for (1:
        Settings, else Projects). */
    void restoreWindows (bool reloadEdits);

    /** Stores every window's state (windows of 40 pixels or less left out) as "windowLayout". */
    void saveWindowLayout();

    /** The layout as saveWindowLayout stores it. */
    std::unique_ptr<juce::XmlElement> createWindowLayout() const;

    /** At most this many windows come back from a saved layout; the rest are logged. */
    static constexpr int maxRestoredWindows = 32;

    /** Saves the layout, then (after modal dialogs have gone) asks every window to let its
        Edits close; when all agree, removes them all. */
    void closeAllWindows();

    /** The close button: the only window closes everything, another closes alone. */
    void userTryingToCloseWindow (MainWindow&);

    /** Deletes a window of this manager (false for any other). The remaining windows keep a
        Projects and a Settings tab; after the last one the close-down runs and the quit is
        requested. */
    bool removeWindow (MainWindow&);

    /** The application's shut-down (also the destructor's): the layout of any window still
        there is saved and the windows go without questions; then the close-down runs when it
        has not yet. */
    void shutdown();

    const juce::OwnedArray<MainWindow>& getWindows() const noexcept     { return windows; }

    /** True while this manager owns the window. */
    bool ownsWindow (const MainWindow*) const noexcept;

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

    /** Points the control surfaces (when their manager exists) at the current Edit's view, then
        every MIDI input, last to first, sends its configured program change. */
    void updateExternalControllers();

    //==============================================================================
    /** The Edit tab of any window showing that Edit (by its item id), or null. */
    EditTab* findEditTabFor (const fervaline_engine::Edit&) const;
    EditTab* findEditTabForID (fervaline_engine::ProjectItemID) const;

    /** Shows the Edit in the first window that has a tab for it; that tab, or null. */
    EditTab* showEdit (const fervaline_engine::Edit&);

    /** An existing marketplace tab, else a new one in the active window (only when the
        marketplace is enabled); it becomes current and its window active. Null when none. */
    TabBase* showMarketplaceTab();

    /** The selection manager of the active window's current tab, or null. */
    fervaline_engine::SelectionManager* getActiveSelectionManager() const;

    /** The Edits of all Edit tabs, and their edit views. */
    void getAllOpenEdits (juce::Array<fervaline_engine::Edit*>&) const;
    juce::Array<StripWindow*> getAllStripWindows() const;

    /** Brings the floating plug-in windows above the main windows (none are built yet). */
    static void bringPluginWindowsToFront();

private:
    std::unique_ptr<ScopedApplicationInitialiser> initialiser;
    juce::OwnedArray<MainWindow> windows;
    juce::Component::SafePointer<juce::Component> activeWindow;
    fervaline_engine::Edit* currentEdit = nullptr;
    std::unique_ptr<QuitWaker> quitWaker;      // for the toolkit's quit request only
    QuitRequest quitRequest;

    static WindowManager* instance;

    void addWindowToDesktop (MainWindow&);
    void ensureProjectsAndSettingsTabs (MainWindow& target);
    void globalFocusChanged (juce::Component*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowManager)
};
