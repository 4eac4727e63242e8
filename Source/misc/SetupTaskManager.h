#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <set>

//==============================================================================
/**
    The first-run set-up tasks ("Setup Audio Device", ...) by ID, and which of them the user
    has completed, kept across runs in the user setting "completedTasks". Pages register the
    controls a task points at and report a task done; a completion counts only while that task
    is the one last run (runTask). So far it holds the IDs, the completed set and the
    registered controls; the tasks' actions and their highlighting join it with the first-run
    panel.

    One per process (getInstance), deleted at shut-down. Message thread only.
*/
class SetupTaskManager  : public juce::ChangeBroadcaster,
                          private juce::DeletedAtShutdown
{
public:
    static SetupTaskManager* getInstance();
    ~SetupTaskManager() override;

    /** The task the audio devices page completes with its "Test" button. */
    static constexpr int audioSetupTask = 2;

    /** The task of the demo songs: the Projects tab's "Get Demo Songs..." button; a finished
        download completes it. */
    static constexpr int demoSongsTask = 6;

    /** Makes the task the current one (its action joins later). */
    void runTask (int taskID)                           { currentTaskID = taskID; }

    /** Adds the ID to the completed set when it is the current task and not completed yet;
        then tells the listeners and saves. */
    void markTaskCompleted (int taskID);

    bool isTaskCompleted (int taskID) const             { return completedTasks.count (taskID) > 0; }

    /** The controls a task points the user at; the manager keeps weak references. */
    void addTaskComponent (int taskID, juce::Component*);
    void removeTaskComponent (int taskID, juce::Component*);
    juce::Array<juce::Component*> getTaskComponents (int taskID) const;

    /** The completed IDs, ascending, joined by "," as they are stored. */
    juce::String getCompletedTasksText() const;

private:
    SetupTaskManager();

    int currentTaskID = 0;
    std::set<int> completedTasks;
    std::map<int, juce::Array<juce::Component::SafePointer<juce::Component>>> taskComponents;

    void saveCompletedTasks();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupTaskManager)
};
