#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace juce
{
    class PopupMenu;    // menus are built by the application; the engine only hands them over
    class Component;    // bubbles may point at a window's component, which the engine only passes on
}

namespace fervaline_engine
{

class TransportControl;
class SelectionManager;
class Project;
class Edit;
class MenuModel;
class ParameterControlMappings;
class SelectionManager;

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
        Any thread. */
    virtual juce::var getUserSetting (const juce::String& name, const juce::var& defaultValue) = 0;

    /** Stores the value's text under a user setting. Any thread. */
    virtual void setUserSetting (const juce::String& name, const juce::var& value) = 0;

    /** A copy of the XML element stored under a user setting, or null when there is none. */
    virtual std::unique_ptr<juce::XmlElement> getUserSettingXml (const juce::String& name) = 0;

    /** Stores an XML value under a user setting, replacing the value of an existing setting. */
    virtual void setUserSettingXml (const juce::String& name, const juce::XmlElement& xml) = 0;

    //==============================================================================
    /** Shows a short transient notice near the mouse. Any thread. */
    virtual void showBubbleMessage (const juce::String& text) = 0;

    /** Shows a short transient notice in the active edit window. Any thread. */
    virtual void showBubbleMessageInActiveEditWindow (const juce::String& text) = 0;

    /** Shows a short transient notice pointing at an area of a component (in its own
        coordinates), or at the mouse when the component is null or has gone by the time the
        notice is shown. placementFlags are the toolkit's bubble placements (0: any side); text
        that is blank hides the notice that is up. Any thread; a component passed from another
        thread must outlive the call. Services without placed notices show the plain notice. */
    virtual void showBubbleMessageAt (const juce::String& text, juce::Component* targetComponent,
                                      juce::Rectangle<int> area, int placementFlags);

    /** The keys assigned to a command of the application, by the command's name (for instance
        "stopSafeRecord"), as the toolkit's key descriptions ("ctrl + shift + S"); empty when none
        is assigned. The base assigns none. Message thread. */
    virtual juce::StringArray getKeyPressesForCommand (const juce::String& commandName);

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

    /** Shows a message that the user only dismisses. Message thread. */
    virtual void showMessageBox (BoxType type, const juce::String& title, const juce::String& message) = 0;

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

    /** Runs a menu modally; the chosen item's id, or 0 when it was dismissed. Message thread. */
    virtual int showMenu (const juce::PopupMenu& menu) = 0;

    /** Asks for a file to open (or to save to); an empty File when cancelled. Message thread. */
    virtual juce::File browseForFile (const juce::String& title, const juce::File& initialLocation,
                                      const juce::String& patterns, bool forSaving) = 0;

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

    //==============================================================================
    // Clipboard and paste

    /** Asks a question with two buttons and a tick box (initially as tickState) above them;
        true when the user picked the first button, with the tick box's final state in
        tickState. Message thread. Services without a tick box ask the plain question and leave
        the tick alone. */
    virtual bool showQuestionWithTickBox (const juce::String& title, const juce::String& message,
                                          const juce::String& tickText, const juce::String& firstButton,
                                          const juce::String& secondButton, bool& tickState)
    {
        juce::ignoreUnused (tickText, tickState);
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

    virtual void showEditTab()                                  {}
    virtual void showProjectsTab()                              {}
    virtual void showSettingsTab()                              {}
    virtual void findEditTabForCurrentEdit()                    {}

    /** Repaints the window that shows the Edit (after a zoom). */
    virtual void refreshWindowShowingEdit (Edit&)               {}

    /** Clears the overload indicator of every level meter. */
    virtual void resetAllOverloadIndicators()                   {}

    /** Stops every file preview of the browsers (before a recording starts). */
    virtual void stopAllFilePreviews()                          {}

    //==============================================================================
    // Web sites (the MP3 encoder's help box)
    /** Opens an http or https address in the user's browser; false when nothing was opened. The
        base opens nothing. Message thread. */
    virtual bool openWebsite (const juce::String& address);

private:
    JUCE_DECLARE_NON_COPYABLE (ApplicationServices)
};

} // namespace fervaline_engine
