#pragma once

#include "fervaline_ApplicationServices.h"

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
        juce::String kind;      // "bubble", "editWindowBubble", "info", "warning", "okCancel", "okCancelToggle", "yesNoCancel", "menu", "file", "progress", "command"
        juce::String title;
        juce::String text;
    };

    /** Everything shown so far, oldest first. */
    std::vector<ShownItem> getShownItems() const;
    void clearShownItems();

    /** Queues the answer for the next dialog or menu: for okCancel non-zero means ok; for
        yesNoCancel 1, 2 or 0; for a menu the item id. */
    void addAnswer (int answer);

    /** Queues the file the next file chooser returns. */
    void addFileAnswer (const juce::File& file);

    void setMouseButtonDown (bool isDown);
    void setApplicationInitialising (bool isInitialising);
    void setChildProcessOrSecondInstance (bool isChild);

    /** Forgets every user setting. */
    void clearUserSettings();

    //==============================================================================
    juce::var getUserSetting (const juce::String& name, const juce::var& defaultValue) override;
    void setUserSetting (const juce::String& name, const juce::var& value) override;
    std::unique_ptr<juce::XmlElement> getUserSettingXml (const juce::String& name) override;
    void setUserSettingXml (const juce::String& name, const juce::XmlElement& xml) override;

    void showBubbleMessage (const juce::String& text) override;
    void showBubbleMessageInActiveEditWindow (const juce::String& text) override;

    void showMessageBox (BoxType type, const juce::String& title, const juce::String& message) override;
    bool showOkCancelBox (const juce::String& title, const juce::String& message,
                          const juce::String& okText, const juce::String& cancelText) override;

    /** Answers 0 cancel, 1 OK with the toggle off, 2 OK with it on. */
    bool showOkCancelBoxWithToggle (const juce::String& title, const juce::String& message,
                                    const juce::String& toggleText, const juce::String& extraText,
                                    bool& toggleState) override;
    int showYesNoCancelBox (const juce::String& title, const juce::String& message,
                            const juce::String& yesText, const juce::String& noText,
                            const juce::String& cancelText) override;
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

    bool isMouseButtonDown() override;
    bool isApplicationInitialising() override;
    bool isChildProcessOrSecondInstance() override;

    //==============================================================================
    /** What the Edit commands find: set by tests. The tab, refresh and reset calls are
        recorded as "command" items whose text is the call's name. */
    void setLastActiveEdit (Edit*);
    void setActiveSelectionManager (SelectionManager*);
    void setCommandKeyDown (bool isDown);

    Edit* getLastActiveEdit() override;
    SelectionManager* getActiveSelectionManager() override;
    bool areBigInputMetersShown() override;
    void setBigInputMetersShown (bool) override;
    bool isCommandKeyDown() override;
    void showEditTab() override                             { record ("command", {}, "showEditTab"); }
    void showProjectsTab() override                         { record ("command", {}, "showProjectsTab"); }
    void showSettingsTab() override                         { record ("command", {}, "showSettingsTab"); }
    void findEditTabForCurrentEdit() override               { record ("command", {}, "findEditTabForCurrentEdit"); }
    void refreshWindowShowingEdit (Edit&) override          { record ("command", {}, "refreshWindowShowingEdit"); }
    void resetAllOverloadIndicators() override              { record ("command", {}, "resetAllOverloadIndicators"); }
    void stopAllFilePreviews() override                     { record ("command", {}, "stopAllFilePreviews"); }

protected:
    /** Calls the job's runJob until it no longer asks to run again (or, once asked to stop,
        after the call that saw the request), calling beforeEachCall first each time (a progress
        window updates itself and passes its cancel button on there). On the calling thread. */
    static void runJobToItsEnd (ThreadPoolJobWithProgress&, const std::function<void()>& beforeEachCall = {});

private:
    //==============================================================================
    void record (const juce::String& kind, const juce::String& title, const juce::String& text);
    int takeAnswer();

    juce::CriticalSection lock;
    juce::StringPairArray userSettings { false };   // case-sensitive names; XML values kept as text
    std::vector<ShownItem> shownItems;
    std::deque<int> answers;
    std::deque<juce::File> fileAnswers;
    bool mouseButtonDown = false, initialising = false, childProcess = false;
    bool bigInputMeters = false, commandKeyDown = false;
    Edit* lastActiveEdit = nullptr;
    SelectionManager* activeSelectionManager = nullptr;
    ThreadPoolJobWithProgress* runningJob = nullptr;     // guarded by lock

    // No leak detector: the process's default instance lives until static destruction.
    JUCE_DECLARE_NON_COPYABLE (HeadlessApplicationServices)
};

} // namespace fervaline_engine
