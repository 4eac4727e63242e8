#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

class SetupTask;

//==============================================================================
/**
    The nine first-run set-up tasks ("Install Fervaline", "Setup Audio Device", ...) and which of
    them the user has completed, kept across runs in the user setting "completedTasks". Running a
    task makes it the current one and performs it (opens its page, makes its button flash);
    pages register the controls a task points at and report a task done, and a completion
    counts only while that task is the current one. The first-run panel listens for completions.

    One per process (getInstance), deleted at shut-down. Message thread only.
*/
class SetupTaskManager  : public juce::ChangeBroadcaster,
                          private juce::DeletedAtShutdown
{
public:
    static SetupTaskManager* getInstance();
    ~SetupTaskManager() override;

    /** The tasks that other screens point at or complete, by ID. */
    static constexpr int installTask = 1;
    static constexpr int audioSetupTask = 2;
    static constexpr int pluginScanTask = 4;
    static constexpr int loopScanTask = 5;
    /** The Projects tab's "Get Demo Songs..." button; a finished download completes it. */
    static constexpr int demoSongsTask = 6;

    /** The task IDs in list order. */
    juce::Array<int> getTaskIDs() const;

    /** Empty for an ID that no task has. */
    juce::String getTaskName (int taskID) const;
    juce::String getTaskDescription (int taskID) const;

    /** Makes the ID the current task (even when no task has it) and performs that task. */
    void runTask (int taskID);

    /** Adds the ID to the completed set when it is the current task and not completed yet;
        then tells the listeners and saves. */
    void markTaskCompleted (int taskID);

    bool isTaskCompleted (int taskID) const             { return completedTasks.count (taskID) > 0; }

    /** The share of tasks completed, 0..1. */
    float getProgress() const;

    /** The controls a task points the user at; the tasks keep weak references. */
    void addTaskComponent (int taskID, juce::Component*);
    void removeTaskComponent (int taskID, juce::Component*);
    juce::Array<juce::Component*> getTaskComponents (int taskID) const;

    /** The task with the ID, or null. */
    SetupTask* getTask (int taskID) const;

    /** The completed IDs, ascending, joined by "," as they are stored. */
    juce::String getCompletedTasksText() const;

private:
    SetupTaskManager();

    int currentTaskID = 0;
    std::set<int> completedTasks;
    juce::OwnedArray<SetupTask> tasks;

    void saveCompletedTasks();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupTaskManager)
};
