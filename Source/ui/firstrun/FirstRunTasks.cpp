/*
 * Defines the first-run tasks and builds the list of them. A task that needs the main window looks
 * it up at the moment it is performed and keeps no pointer to it. Tasks whose action is complete
 * in itself report to the owner through markTaskCompleted(); those that need the user to do
 * something open the right view, highlight the controls registered with them and leave their
 * completion unreported.
 */
#include "FirstRunTasks.h"
#include "QuickStartGuide.h"
#include "SetupTask.h"
#include "TutorialWindow.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/WindowManager.h"
#include "../../misc/SetupTaskManager.h"

namespace
{
    // Gives null when there is no window manager or no active main window. Callers then do
    // nothing, so the task stays as it was and can be performed again.
    MainWindowContent* findActiveContent()
    {
        if (auto* wm = WindowManager::getInstance())
            if (auto* window = wm->getActiveMainWindow())
                return window->getContent();

        return nullptr;
    }

    /** A task that shows a settings page and then either points at its controls or counts as
        done at once. */
    class SettingsPageTask  : public SetupTask
    {
    public:
        // With highlight, perform() never marks the task completed; with complete, it does so as
        // soon as the page has been asked for.
        enum class Then { highlight, complete };

        // The strings are kept as bare pointers, not copied, so they must outlive the task.
        // createFirstRunTasks() passes literals, which last as long as the program; a temporary
        // string's characters would not.
        SettingsPageTask (SetupTaskManager& o, int taskID, const char* taskName, const char* taskDescription,
                          const char* settingsPage, Then whatThen)
            : SetupTask (o), id (taskID), name (taskName), description (taskDescription), page (settingsPage), then (whatThen)
        {
        }

        int getID() const override                      { return id; }
        juce::String getName() const override           { return name; }
        juce::String getDescription() const override    { return description; }

        void perform() override
        {
            auto* content = findActiveContent();

            // Leaves before either outcome, so a task is not marked completed when there was no
            // window to show its page in.
            if (content == nullptr)
                return;

            // The page is opened before the highlighting starts, so that the five seconds are not
            // spent while another page is showing.
            content->showSettingsTab (page);

            if (then == Then::highlight)
                highlightComponents();
            else
                owner.markTaskCompleted (id);
        }

    private:
        const int id;
        const char* const name;
        const char* const description;
        const char* const page;
        const Then then;
    };

    // Has no perform() of its own: the inherited one is empty, so performing this task does
    // nothing and does not mark it completed.
    class InstallSetupTask  : public SetupTask
    {
    public:
        using SetupTask::SetupTask;
        int getID() const override                      { return SetupTaskManager::installTask; }
        juce::String getName() const override           { return "Install Fervaline"; }
        juce::String getDescription() const override    { return "Download Fervaline and run the installer"; }
    };

    class DemoSongSetupTask  : public SetupTask
    {
    public:
        using SetupTask::SetupTask;
        int getID() const override                      { return SetupTaskManager::demoSongsTask; }
        juce::String getName() const override           { return "Download a demo song"; }
        juce::String getDescription() const override    { return "Need inspiration? Download a demo song and see what Fervaline can do."; }

        void perform() override
        {
            if (auto* content = findActiveContent())
            {
                // Switches to the workspace before the highlighting starts. The task is not marked
                // completed here, because pointing at the controls does not yet download a song.
                content->showWorkspace();
                highlightComponents();
            }
        }
    };

    class MarketplaceSetupTask  : public SetupTask
    {
    public:
        using SetupTask::SetupTask;
        int getID() const override                      { return 7; }
        juce::String getName() const override           { return "Visit the marketplace"; }
        juce::String getDescription() const override    { return "Need more effects and instruments? Check out what's available on marketplace."; }

        void perform() override
        {
            if (auto* wm = WindowManager::getInstance())
                wm->showMarketplaceTab();

            // Outside the condition above, so the task counts as done even when there is no window
            // manager to show the tab.
            owner.markTaskCompleted (getID());
        }
    };

    class TutorialSetupTask  : public SetupTask
    {
    public:
        using SetupTask::SetupTask;
        int getID() const override                      { return 8; }
        juce::String getName() const override           { return "Watch the tutorial video"; }
        juce::String getDescription() const override    { return "See Fervaline in action!"; }

        void perform() override
        {
            // Asking for the video is what completes the task. requestAndShow() returns without
            // waiting for the server's reply, so whether a window will follow is not known at this
            // point.
            owner.markTaskCompleted (getID());
            TutorialWindow::requestAndShow();
        }
    };

    class QuickStartGuideSetupTask  : public SetupTask
    {
    public:
        using SetupTask::SetupTask;
        int getID() const override                      { return 9; }
        juce::String getName() const override           { return "Show the quick start guide"; }
        juce::String getDescription() const override    { return "Show the quick start guide to get you started with Fervaline"; }

        void perform() override
        {
            // Marked before show() finds out whether the guide can be unpacked, so a warning there
            // does not leave the task open.
            owner.markTaskCompleted (getID());
            QuickStartGuide::show();
        }
    };
}

// Each task stores the owner as a reference, so the manager must outlive the returned tasks. The
// order of the add calls is the order of the list.
juce::OwnedArray<SetupTask> createFirstRunTasks (SetupTaskManager& owner)
{
    using Then = SettingsPageTask::Then;
    juce::OwnedArray<SetupTask> tasks;
    tasks.add (new InstallSetupTask (owner));
    tasks.add (new SettingsPageTask (owner, SetupTaskManager::audioSetupTask, "Setup Audio Device",
                                     "Select your audio input and output device, then use the 'Test' button to ensure that it's working.",
                                     "Audio Devices", Then::highlight));
    // Opening the page completes this task, unlike the other three settings pages: its text asks
    // only for devices the user may have, so there may be nothing to do there.
    tasks.add (new SettingsPageTask (owner, 3, "Setup MIDI Device", "Enable any MIDI devices you may have.",
                                     "MIDI Devices", Then::complete));
    tasks.add (new SettingsPageTask (owner, SetupTaskManager::pluginScanTask, "Scan for plug-ins",
                                     "Scan for plug-ins to add more effects and instruments to Fervaline.",
                                     "Plugins", Then::highlight));
    tasks.add (new SettingsPageTask (owner, SetupTaskManager::loopScanTask, "Scan for loops",
                                     "Scan for loops to build a database of sounds that can be added to your songs.",
                                     "Loop Database", Then::highlight));
    tasks.add (new DemoSongSetupTask (owner));
    tasks.add (new MarketplaceSetupTask (owner));
    tasks.add (new TutorialSetupTask (owner));
    tasks.add (new QuickStartGuideSetupTask (owner));
    return tasks;
}
