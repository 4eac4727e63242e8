#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace juce
{
    class PopupMenu;    // menus are built by the application; the engine only hands them over
    class Component;    // bubbles may point at a window's component, which the engine only passes on
    class KeyPress;     // the key presses control surfaces make go to the application's windows
}

namespace fervaline_engine
{

class TransportControl;
class SelectionManager;
class Project;
class ProjectItem;
class Edit;
class MenuModel;
class ParameterControlMappings;
class CustomControlSurface;

class AudioFilter;
struct FilterCreationInfo;
class ThreadPoolJobWithProgress;

//==============================================================================
/**
    What the engine needs of the application and cannot do itself: the user settings store,
    short notices, message boxes, menus and file choosers, the mouse-button state, and the
    facts of how the process runs (start-up still going on, child role).

    The application installs its implementation at start-up with setInstance() and removes it
    again at shut-down; until then, and in tests and helper programs, the engine uses a
    HeadlessApplicationServices that keeps the user settings in memory and answers dialogs from a
    queue, so that model code runs and is tested without a display.

    The installed object is owned by whoever installed it. get() may be called from any thread;
    each operation says on which thread it may be used.
*/
class ApplicationServices
{
public:
    ApplicationServices() = default;
    virtual ~ApplicationServices() = default;

    //==============================================================================
    /** The installed services, or the process's headless default when none is installed. */
    static ApplicationServices& get() noexcept;

    /** Installs services (null goes back to the headless default). The caller keeps ownership
        and must uninstall them before deleting them. Returns what was installed before. */
    static ApplicationServices* setInstance (ApplicationServices* newServices) noexcept;

    //==============================================================================
    /** The value of a user setting as stored (text), or the default when it is not stored.
        This is the store itself: code reads settings through GlobalFunctions and the keys of
        SettingKeys. Any thread. */
    virtual juce::var getUserSetting (const juce::String& name, const juce::var& defaultValue) = 0;

    /** Stores the value's text under a user setting. Any thread. */
    virtual void setUserSetting (const juce::String& name, const juce::var& value) = 0;

    /** A copy of the XML element stored under a user setting, or null when there is none. */
    virtual std::unique_ptr<juce::XmlElement> getUserSettingNode (const juce::String& name) = 0;

    /** Stores an XML value under a user setting, replacing the value of an existing setting. */
    virtual void setUserSettingNode (const juce::String& name, const juce::XmlElement& xml) = 0;

    //==============================================================================
    /** Something to tell the user, and how: one call, showNotice, carries every kind. */
    struct Notice
    {
        enum class Kind
        {
            bubble,             // a short transient notice near the mouse, or at an area of a component
            editWindowBubble,   // a short transient notice in the active edit window
            infoBox,            // a message box that the user only dismisses
            warningBox,         // the same with the warning icon
            logLine             // a line in the log and nothing on screen
        };

        Kind kind = Kind::bubble;
        juce::String title, text;

        /** Boxes: true shows the box modally and returns when it is dismissed (message thread);
            false returns at once (any thread). */
        bool waitForUser = false;

        /** Bubbles: the component and the area of it (its own coordinates; empty for the whole
            component) the bubble points at. None, or a component that has gone by the time the
            bubble shows, means the mouse. placementFlags are the toolkit's bubble placements
            (0: any side). A component passed from another thread must outlive the call. */
        juce::Component* targetComponent = nullptr;
        juce::Rectangle<int> area;
        int placementFlags = 0;
    };

    /** The one door through which engine code tells the user something: a bubble, a message box
        or a log line, as the notice's kind says. Blank bubble text hides the bubble that is up.
        Any thread, apart from boxes that wait for the user (message thread). */
    virtual void showNotice (const Notice&) = 0;

    /** Short forms of showNotice. */
    void showBubbleMessage (const juce::String& text);
    void showBubbleMessageInActiveEditWindow (const juce::String& text);
    void showBubbleMessageAt (const juce::String& text, juce::Component* targetComponent,
                              juce::Rectangle<int> area, int placementFlags);

    /** The keys assigned to a command of the application, by the command's name (for instance
        "stopSafeRecord"), as the toolkit's key descriptions ("ctrl + shift + S"); empty when none
        is assigned. The base assigns none. Message thread. */
    virtual juce::StringArray getKeyPressesForCommand (const juce::String& commandName);

    /** Runs at once the command that the application's key mappings assign to the key press;
        false when none is assigned. Control surfaces press keys of their own codes this way.
        The base assigns none. Message thread. */
    virtual bool invokeCommandForKeyPress (const juce::KeyPress&)         { return false; }

    /** Hands the key press to the keyPressed of the component that has the keyboard focus;
        false when no component has it. The base has none. Message thread. */
    virtual bool sendKeyPressToFocusedComponent (const juce::KeyPress&)   { return false; }

    /** Opens the window that keeps a safe recording running until the stop key is pressed;
        closeSafeRecordWindow closes it (nothing when none is open). Message thread. Services
        without windows open none. */
    virtual void openSafeRecordWindow (TransportControl&)   {}
    virtual void closeSafeRecordWindow()                    {}

    //==============================================================================
    enum class BoxType
    {
        info,
        warning
    };

    /** A message box that the user only dismisses, shown modally (showNotice). Message thread. */
    void showMessageBox (BoxType type, const juce::String& title, const juce::String& message);

    /** A warning box that returns at once, the user dismissing it later (showNotice). Any thread. */
    void showWarningMessage (const juce::String& title, const juce::String& message);

    /** Asks a question with two buttons; true when the user picked the first. Message thread. */
    virtual bool showOkCancelBox (const juce::String& title, const juce::String& message,
                                  const juce::String& okText, const juce::String& cancelText) = 0;

    /** Asks an OK/Cancel question with one toggle (initially as toggleState) and a line of text
        under it; true for OK, with the toggle's final state in toggleState. Message thread.
        Services without a toggle ask the plain question and leave the toggle alone. */
    virtual bool showOkCancelBoxWithToggle (const juce::String& title, const juce::String& message,
                                            const juce::String& toggleText, const juce::String& extraText,
                                            bool& toggleState)
    {
        juce::ignoreUnused (toggleText, toggleState);
        return showOkCancelBox (title, message + "\n\n" + extraText, TRANS ("OK"), TRANS ("Cancel"));
    }

    /** Asks a question with three buttons: 1 for yes, 2 for no, 0 for cancel. Message thread. */
    virtual int showYesNoCancelBox (const juce::String& title, const juce::String& message,
                                    const juce::String& yesText, const juce::String& noText,
                                    const juce::String& cancelText) = 0;

    /** The same question with a tick box under the message for each of toggleTexts, whose states
        toggleStates holds (in and out). Return picks yes, Escape cancels, and the no button
        answers to the key of its text's first letter. Message thread. Services without tick
        boxes ask the plain question and leave the ticks alone. */
    virtual int showYesNoCancelBoxWithToggles (const juce::String& title, const juce::String& message,
                                               const juce::String& yesText, const juce::String& noText,
                                               const juce::String& cancelText, const juce::StringArray& toggleTexts,
                                               juce::Array<bool>& toggleStates)
    {
        juce::ignoreUnused (toggleTexts, toggleStates);
        return showYesNoCancelBox (title, message, yesText, noText, cancelText);
    }

    /** Runs a menu modally; the chosen item's id, or 0 when it was dismissed. Message thread. */
    virtual int showMenu (const juce::PopupMenu& menu) = 0;

    /** Asks for a file to open (or to save to); an empty File when cancelled. Message thread. */
    virtual juce::File browseForFile (const juce::String& title, const juce::File& initialLocation,
                                      const juce::String& patterns, bool forSaving) = 0;

    /** Asks for a folder, starting at initialLocation; an empty File when cancelled (or when
        the application has no chooser). Message thread. */
    virtual juce::File browseForFolder (const juce::String& /*title*/, const juce::File& /*initialLocation*/)   { return {}; }

    /** Asks for one existing file to open, with a preview component beside the list (a
        juce::FilePreviewComponent, or null); an empty File when cancelled. Message thread. The
        base asks browseForFile. */
    virtual juce::File browseForFileToOpen (const juce::String& title, const juce::File& initialLocation,
                                            const juce::String& patterns, juce::Component* preview)
    {
        juce::ignoreUnused (preview);
        return browseForFile (title, initialLocation, patterns, false);
    }

    /** Asks for one or more existing files to open, with a preview component beside the list (a
        juce::FilePreviewComponent, or null); empty when cancelled. Message thread. The base asks
        browseForFile for one file. */
    virtual juce::Array<juce::File> browseForFilesToOpen (const juce::String& title, const juce::File& initialLocation,
                                                          const juce::String& patterns, juce::Component* preview)
    {
        juce::ignoreUnused (preview);
        auto file = browseForFile (title, initialLocation, patterns, false);
        return file == juce::File() ? juce::Array<juce::File>() : juce::Array<juce::File> { file };
    }

    /** Runs the job to its end on a thread of its own while the message thread goes on
        dispatching messages (so that the job can wait for work it hands to the message thread),
        showing the job's name and progress; cancelling asks the job to stop. Returns true when
        the job finished without being asked to stop. Message thread; blocks until the job ends. */
    virtual bool runTaskWithProgressBar (ThreadPoolJobWithProgress& job) = 0;

    //==============================================================================
    /** True while any mouse button is held down (the undo timer and drags ask). Message thread. */
    virtual bool isMouseButtonDown() = 0;

    /** True until the application has finished its start-up. Any thread. */
    virtual bool isApplicationInitialising() = 0;

    /** Makes a plug-in of a type only the application knows (its preview volume,
        "PreviewVolume"), or null; the plug-in manager asks when no engine type matches. The
        base knows none. Message thread (or an Edit's loading thread). */
    virtual juce::ReferenceCountedObjectPtr<AudioFilter> createFallbackFilter (const FilterCreationInfo&);

    /** True when the process serves a child role or is a second instance about to quit: it then
        reads the settings but never writes them. Any thread. */
    virtual bool isChildProcessOrSecondInstance() = 0;

    //==============================================================================
    // The active Edit, menus built by engine code, name-entry and choice boxes, the controller
    // mappings editor.

    /** The Edit of the window the user works in (the current tab of the active main window,
        else the last active Edit), or null. Message thread. The base knows none. */
    virtual Edit* getActiveEdit()                               { return nullptr; }

    /** Runs a menu described by engine code modally; the chosen item's id, or 0 when it was
        dismissed. Message thread. The base shows nothing and answers 0. */
    virtual int runMenu (const MenuModel&)                      { return 0; }

    /** Asks for one line of text in a box with a question icon, a field labelled `label`
        holding `text` at first, and the buttons OK (Return) and Cancel (Escape). True for OK,
        with the entered text in `text`. Message thread. The base cancels. */
    virtual bool showTextEntryBox (const juce::String& title, const juce::String& message,
                                   const juce::String& label, juce::String& text)
    {
        juce::ignoreUnused (title, message, label, text);
        return false;
    }

    /** Asks for one of the choices in a box with a question icon, a combo box (the first choice
        selected) and the buttons OK (Return) and Cancel (Escape). The chosen index, or -1 when
        cancelled. Message thread. The base cancels. */
    virtual int showChoiceBox (const juce::String& title, const juce::String& message,
                               const juce::StringArray& choices)
    {
        juce::ignoreUnused (title, message, choices);
        return -1;
    }

    /** Shows the "MIDI Controller Mappings" editor of the table modally and returns when it is
        closed. Message thread. The base shows nothing. */
    virtual void showMappingsEditor (ParameterControlMappings&)   {}

    /** Shows the mappings editor of a custom control surface modally ("Custom control surface
        mappings") and returns when it is closed. Message thread. The base shows nothing. */
    virtual void showCustomSurfaceMappingsEditor (CustomControlSurface&)  {}

    //==============================================================================
    // Clipboard and paste

    /** Asks a question with two buttons and a tick box (initially as tickState) above them;
        true when the user picked the first button, with the tick box's final state in
        tickState. Return picks the first button; Escape the second, or the first when
        escapePicksFirst. An empty tickText shows no tick box. Message thread. Services without
        a tick box ask the plain question and leave the tick alone. */
    virtual bool showQuestionWithTickBox (const juce::String& title, const juce::String& message,
                                          const juce::String& tickText, const juce::String& firstButton,
                                          const juce::String& secondButton, bool& tickState,
                                          bool escapePicksFirst = false)
    {
        juce::ignoreUnused (tickText, tickState, escapePicksFirst);
        return showOkCancelBox (title, message, firstButton, secondButton);
    }

    /** The selection manager of the active main window's current tab, or null (the copy, cut
        and paste commands act on it). Message thread. */
    virtual SelectionManager* getActiveSelectionManager()   { return nullptr; }

    /** The project whose contents the project view shows, or null (a paste without an Edit
        goes there). Message thread. */
    virtual Project* getShownProject()                      { return nullptr; }

    //==============================================================================
    // What the Edit commands ask of the application's windows. Message thread. Services
    // without windows show nothing.

    /** The application's big-input-meters switch. */
    virtual bool areBigInputMetersShown()                       { return false; }
    virtual void setBigInputMetersShown (bool)                  {}

    /** True while Ctrl (Command) is held, as the toolkit's current modifiers say. */
    virtual bool isCommandKeyDown()                             { return false; }

    /** True while Shift is held, as the toolkit's current modifiers say. */
    virtual bool isShiftKeyDown()                               { return false; }

    /** In the active main window: true when a tab of that kind is current already, otherwise
        shows one and answers whether it could. Services without windows answer false. */
    virtual bool showEditTab()                                  { return false; }
    virtual bool showProjectsTab()                              { return false; }
    virtual bool showSettingsTab()                              { return false; }
    virtual void findEditTabForCurrentEdit()                    {}

    /** Repaints the window that shows the Edit (after a zoom). */
    virtual void refreshWindowShowingEdit (Edit&)               {}

    /** Clears the overload indicator of every level meter. */
    virtual void resetAllOverloadIndicators()                   {}

    /** Stops every file preview of the browsers (before a recording starts). */
    virtual void stopAllFilePreviews()                          {}

    //==============================================================================
    // The windows, their tabs and the Edits they show, as GlobalFunctions hands them on. Message
    // thread. Services without windows (and the application until its windows exist) answer
    // that there is none.

    /** True while a main window is, or last was, the one with the keyboard focus. */
    virtual bool hasActiveMainWindow()                          { return false; }

    /** The Edit the window manager last saw as active (it outlives the window's focus). */
    virtual Edit* getLastActiveEdit()                           { return nullptr; }

    /** True when an Edit tab of any main window shows the Edit and that tab is on screen. */
    virtual bool isEditShowing (const Edit&)                    { return false; }

    /** The Edits of all Edit tabs of all main windows. */
    virtual juce::Array<Edit*> getAllOpenEdits()                { return {}; }

    /** Selects the item in the active main window's selection manager and in its Projects tab. */
    virtual void showProjectItemInProjectsTab (ProjectItem&)    {}

    /** Every Projects tab rebuilds its tree; every main window refreshes its tab names. */
    virtual void refreshAllProjectTabs()                        {}
    virtual void updateAllTabNames()                            {}

    /** Every main window closes its Edit tabs of the project, asking to save; false as soon as
        one window's closing is refused. True when there is nothing to close. */
    virtual bool closeAllEditTabsOfProject (Project&)           { return true; }

    /** Fits the current Edit's tracks to its edit view's visible height. */
    virtual void fitCurrentEditTracksToHeight()                 {}

    /** Shows the current quantise level in the current Edit's view for a moment (after a zoom). */
    virtual void showCurrentQuantiseLevel()                     {}

    /** Pastes the clipboard's notes into the open MIDI editor, when one is open. */
    virtual void pasteIntoOpenMidiEditor()                      {}

    //==============================================================================
    // Web sites
    /** Opens an http or https address in the user's browser; false when nothing was opened. The
        base opens nothing. Message thread. */
    virtual bool openWebsite (const juce::String& address);

protected:
    //==============================================================================
    /** Calls the job's runJob until it no longer asks to run again (or, once asked to stop,
        after the call that saw the request), calling beforeEachCall first each time (a progress
        window updates itself and passes its cancel button on there). On the calling thread. */
    static void runJobToItsEnd (ThreadPoolJobWithProgress&, const std::function<void()>& beforeEachCall = {});

private:
    JUCE_DECLARE_NON_COPYABLE (ApplicationServices)
};

} // namespace fervaline_engine
