#pragma once

#include "fervaline_ApplicationServices.h"
#include "fervaline_MenuModel.h"

#include <deque>
#include <functional>

namespace fervaline_engine
{

//==============================================================================
/**
    The application services of a process without an application window: tests, helper
    programs and the engine before the application installs its own.

    User settings live in memory. Notices and dialogs are recorded; dialogs take their answers
    from a queue that a test fills beforehand (an empty queue answers "cancel"). The mouse state
    and the process facts are plain flags that tests set.

    Any thread: everything is guarded by one lock.
*/
class HeadlessApplicationServices  : public ApplicationServices
{
public:
    HeadlessApplicationServices();
    ~HeadlessApplicationServices() override;

    //==============================================================================
    /** One notice or dialog as it was shown. */
    struct ShownItem
    {
        juce::String kind;      // "bubble", "editWindowBubble", "info", "warning", "log", "okCancel", "okCancelToggle", "tickBox", "yesNoCancel", "yesNoCancelToggles", "menu", "file", "files", "folder", "progress", "textEntry", "choice", "mappingsEditor", "command", "keyCommand", "focusedKey"
        juce::String title;
        juce::String text;
    };

    /** Everything shown so far, oldest first. */
    std::vector<ShownItem> getShownItems() const;
    void clearShownItems();

    /** Queues the answer for the next dialog or menu: for okCancel non-zero means ok; for
        yesNoCancel 1, 2 or 0; for a menu the item id. */
    void addAnswer (int answer);

    /** Queues the file the next file or folder chooser returns. */
    void addFileAnswer (const juce::File& file);

    void setMouseButtonDown (bool isDown);
    void setApplicationInitialising (bool isInitialising);
    void setChildProcessOrSecondInstance (bool isChild);

    /** Forgets every user setting. */
    void clearUserSettings();

    /** What getActiveEdit answers (null at first). */
    void setActiveEdit (Edit*);

    /** What hasActiveMainWindow answers (false at first). */
    void setHasActiveMainWindow (bool);

    /** Queues the text that the next text-entry box returns with OK; an empty queue cancels. */
    void addTextAnswer (const juce::String& text);

    /** The last menu that runMenu or showMenu was given (empty before any), with each item's
        text, id, enabled and ticked state. A menu is recorded as a "menu" item with its
        describe() text; it takes its answer (the item id) from the answer queue.
        A choice box takes one too: the chosen choice counted from 1, 0 for cancel. */
    MenuModel getLastMenu() const;

    /** What getActiveSelectionManager and getShownProject answer (null by default). */
    void setActiveSelectionManager (SelectionManager*);
    void setShownProject (Project*);

    //==============================================================================
    juce::var getUserSetting (const juce::String& name, const juce::var& defaultValue) override;
    void setUserSetting (const juce::String& name, const juce::var& value) override;
    std::unique_ptr<juce::XmlElement> getUserSettingNode (const juce::String& name) override;
    void setUserSettingNode (const juce::String& name, const juce::XmlElement& xml) override;

    /** Records bubbles as "bubble" (placed or not) and "editWindowBubble", boxes as "info" and
        "warning" (waiting or not), log lines as "log" (and writes them to the log). */
    void showNotice (const Notice&) override;

    bool showOkCancelBox (const juce::String& title, const juce::String& message,
                          const juce::String& okText, const juce::String& cancelText) override;

    /** Answers 0 cancel, 1 OK with the toggle off, 2 OK with it on. */
    bool showOkCancelBoxWithToggle (const juce::String& title, const juce::String& message,
                                    const juce::String& toggleText, const juce::String& extraText,
                                    bool& toggleState) override;
    int showYesNoCancelBox (const juce::String& title, const juce::String& message,
                            const juce::String& yesText, const juce::String& noText,
                            const juce::String& cancelText) override;

    /** Recorded as "yesNoCancelToggles"; the queued answer is the button (1, 2 or 0) plus 10 for
        each tick box set, counted as bits: 10 the first, 20 the second, 30 both. */
    int showYesNoCancelBoxWithToggles (const juce::String& title, const juce::String& message,
                                       const juce::String& yesText, const juce::String& noText,
                                       const juce::String& cancelText, const juce::StringArray& toggleTexts,
                                       juce::Array<bool>& toggleStates) override;
    /** Records the toolkit menu as runMenu records a MenuModel; an answer naming a disabled
        item (or one in a disabled sub-menu) is refused as a user's click on it is: 0. */
    int showMenu (const juce::PopupMenu& menu) override;

    /** Runs the job on a thread and dispatches messages every 10 ms until it ends; nothing is
        shown and nothing cancels it unless stopRunningTasks() is called meanwhile. Recorded as a
        "progress" item with the job's name. */
    bool runTaskWithProgressBar (ThreadPoolJobWithProgress& job) override;

    /** Asks the job that runTaskWithProgressBar is running (if any) to stop, as a cancel button
        would. Any thread. */
    void stopRunningTasks();

    juce::File browseForFile (const juce::String& title, const juce::File& initialLocation,
                              const juce::String& patterns, bool forSaving) override;
    juce::File browseForFolder (const juce::String& title, const juce::File& initialLocation) override;

    /** Recorded as "files"; takes every queued file answer. */
    juce::Array<juce::File> browseForFilesToOpen (const juce::String& title, const juce::File& initialLocation,
                                                  const juce::String& patterns, juce::Component* preview) override;

    bool isMouseButtonDown() override;
    bool isApplicationInitialising() override;
    bool isChildProcessOrSecondInstance() override;

    Edit* getActiveEdit() override;
    bool hasActiveMainWindow() override;
    int runMenu (const MenuModel&) override;
    bool showTextEntryBox (const juce::String& title, const juce::String& message,
                           const juce::String& label, juce::String& text) override;
    int showChoiceBox (const juce::String& title, const juce::String& message,
                       const juce::StringArray& choices) override;

    /** Records a "mappingsEditor" item (title "MIDI Controller Mappings") and returns. */
    void showMappingsEditor (ParameterControlMappings&) override;
    void showCustomSurfaceMappingsEditor (CustomControlSurface&) override  { record ("mappingsEditor", {}, "custom surface"); }

    /** Recorded as "tickBox"; answers 0 the second button, 1 the first with the tick off,
        2 the first with it on, 3 the second with it on. */
    bool showQuestionWithTickBox (const juce::String& title, const juce::String& message,
                                  const juce::String& tickText, const juce::String& firstButton,
                                  const juce::String& secondButton, bool& tickState,
                                  bool escapePicksFirst = false) override;
    SelectionManager* getActiveSelectionManager() override;
    Project* getShownProject() override;

    //==============================================================================
    /** The Edit commands' switches, set by tests. The tab, refresh and reset calls are
        recorded as "command" items whose text is the call's name. */
    void setCommandKeyDown (bool isDown);
    void setShiftKeyDown (bool isDown);

    bool areBigInputMetersShown() override;
    void setBigInputMetersShown (bool) override;
    bool isCommandKeyDown() override;
    bool isShiftKeyDown() override;
    bool showEditTab() override                             { record ("command", {}, "showEditTab"); return false; }
    bool showProjectsTab() override                         { record ("command", {}, "showProjectsTab"); return false; }
    bool showSettingsTab() override                         { record ("command", {}, "showSettingsTab"); return false; }
    void findEditTabForCurrentEdit() override               { record ("command", {}, "findEditTabForCurrentEdit"); }
    void refreshWindowShowingEdit (Edit&) override          { record ("command", {}, "refreshWindowShowingEdit"); }
    void resetAllOverloadIndicators() override              { record ("command", {}, "resetAllOverloadIndicators"); }
    void stopAllFilePreviews() override                     { record ("command", {}, "stopAllFilePreviews"); }

    /** Key presses: a key code set mapped runs its command, recorded as "keyCommand"; with a
        focused component set, a key press handed to it is recorded as "focusedKey". The text
        of either is the key code in hex. Neither at first. */
    void setKeyMapped (int keyCode, bool isMapped);
    void setHasFocusedComponent (bool);

    bool invokeCommandForKeyPress (const juce::KeyPress&) override;
    bool sendKeyPressToFocusedComponent (const juce::KeyPress&) override;

    /** Makes the plug-ins only the application knows (a test that plays previews installs the
        application's own creator); none by default. */
    std::function<juce::ReferenceCountedObjectPtr<AudioFilter> (const FilterCreationInfo&)> fallbackFilterCreator;

    juce::ReferenceCountedObjectPtr<AudioFilter> createFallbackFilter (const FilterCreationInfo&) override;

private:
    //==============================================================================
    void record (const juce::String& kind, const juce::String& title, const juce::String& text);
    juce::File takeFileAnswer();
    int takeAnswer();

    juce::CriticalSection lock;
    juce::StringPairArray userSettings { false };   // case-sensitive names; XML values kept as text
    std::vector<ShownItem> shownItems;
    std::deque<int> answers;
    std::deque<juce::File> fileAnswers;
    std::deque<juce::String> textAnswers;
    MenuModel lastMenu;
    Edit* activeEdit = nullptr;
    bool mouseButtonDown = false, initialising = false, childProcess = false, mainWindow = false;
    juce::Array<int> mappedKeyCodes;
    bool focusedComponent = false;
    bool bigInputMeters = false, commandKeyDown = false, shiftKeyDown = false;
    ThreadPoolJobWithProgress* runningJob = nullptr;     // guarded by lock
    SelectionManager* activeSelectionManager = nullptr;
    Project* shownProject = nullptr;

    // No leak detector: the process's default instance lives until static destruction.
    JUCE_DECLARE_NON_COPYABLE (HeadlessApplicationServices)
};

} // namespace fervaline_engine
