/*
 * Keeps the first-run tasks and the numbers of those completed, which are stored as a
 * comma-separated user setting. The first getInstance() loads the numbers, makes the tasks and
 * hooks the end of a plug-in scan. From then on runTask() makes a task current, and
 * markTaskCompleted() records it, sends a change message and saves. Look-ups go through getTask();
 * for an unknown number they give an empty result or do nothing.
 */
#include "SetupTaskManager.h"
#include "../ui/firstrun/FirstRunTasks.h"
#include "../ui/firstrun/SetupTask.h"

#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    SetupTaskManager* instance = nullptr;
}

SetupTaskManager* SetupTaskManager::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (instance == nullptr)
        instance = new SetupTaskManager();

    return instance;
}

SetupTaskManager::SetupTaskManager()
{
    // A token that is no number reads as 0, which no task has.
    for (auto& token : juce::StringArray::fromTokens (fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::completedTasks).toString(), ",", {}))
        if (token.trim().isNotEmpty())
            completedTasks.insert (token.getIntValue());

    // The program is installed once it runs.
    if (completedTasks.empty())
        completedTasks.insert (installTask);

    tasks = createFirstRunTasks (*this);

    // Start-up has made the plug-in manager long before the first task can run.
    if (auto* filters = fervaline_engine::FilterManager::getInstanceWithoutCreating())
        filters->onScanFinished = []
        {
            // Captures nothing and asks for the instance when it runs. The destructor removes the
            // callback, since a later scan would otherwise make a new manager.
            if (auto* tasks = SetupTaskManager::getInstance())
                tasks->markTaskCompleted (pluginScanTask);
        };
}

SetupTaskManager::~SetupTaskManager()
{
    // Every completion was saved when it happened; at the toolkit's final clean-up the settings
    // store may be gone already.
    if (auto* filters = fervaline_engine::FilterManager::getInstanceWithoutCreating())
        filters->onScanFinished = nullptr;

    // Cleared while instance is still set: a getInstance() call made meanwhile gets this object
    // instead of making a second one.
    tasks.clear();
    instance = nullptr;
}

juce::Array<int> SetupTaskManager::getTaskIDs() const
{
    juce::Array<int> ids;

    for (auto* t : tasks)
        ids.add (t->getID());

    return ids;
}

SetupTask* SetupTaskManager::getTask (int taskID) const
{
    for (auto* t : tasks)
        if (t->getID() == taskID)
            return t;

    return nullptr;
}

juce::String SetupTaskManager::getTaskName (int taskID) const
{
    auto* t = getTask (taskID);
    return t != nullptr ? t->getName() : juce::String();
}

juce::String SetupTaskManager::getTaskDescription (int taskID) const
{
    auto* t = getTask (taskID);
    return t != nullptr ? t->getDescription() : juce::String();
}

void SetupTaskManager::runTask (int taskID)
{
    // Set before perform(), so that a task that finishes inside it is already the current one for
    // markTaskCompleted().
    currentTaskID = taskID;

    if (auto* t = getTask (taskID))
        t->perform();
}

void SetupTaskManager::markTaskCompleted (int taskID)
{
    // A completion counts only for the task run last, so a plug-in scan that ends while another
    // task is current does not tick off the scan task. A repeat neither notifies nor saves again.
    if (taskID != currentTaskID || isTaskCompleted (taskID))
        return;

    completedTasks.insert (taskID);
    sendChangeMessage();
    saveCompletedTasks();
}

float SetupTaskManager::getProgress() const
{
    if (tasks.isEmpty())
        return 0.0f;

    int done = 0;

    // Numbers without a task do not count: with tasks 1 to 4, and 1, 2 and 9 completed, the result
    // is 2 / 4 = 0.5.
    for (auto id : completedTasks)
        if (getTask (id) != nullptr)
            ++done;

    return (float) done / (float) tasks.size();
}

void SetupTaskManager::addTaskComponent (int taskID, juce::Component* c)
{
    if (auto* t = getTask (taskID))
        t->addComponent (c);
}

void SetupTaskManager::removeTaskComponent (int taskID, juce::Component* c)
{
    if (auto* t = getTask (taskID))
        t->removeComponent (c);
}

juce::Array<juce::Component*> SetupTaskManager::getTaskComponents (int taskID) const
{
    auto* t = getTask (taskID);
    return t != nullptr ? t->getComponents() : juce::Array<juce::Component*>();
}

juce::String SetupTaskManager::getCompletedTasksText() const
{
    juce::StringArray ids;

    for (auto id : completedTasks)
        ids.add (juce::String (id));

    // The form that the constructor reads back, such as "1,3".
    return ids.joinIntoString (",");
}

void SetupTaskManager::saveCompletedTasks()
{
    fervaline_engine::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::completedTasks, getCompletedTasksText());
}
