#include "SetupTaskManager.h"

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
    for (auto& token : juce::StringArray::fromTokens (fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::completedTasks).toString(), ",", {}))
        if (token.isNotEmpty())
            completedTasks.insert (token.getIntValue());

    // The program is installed once it runs.
    if (completedTasks.empty())
        completedTasks.insert (1);
}

SetupTaskManager::~SetupTaskManager()
{
    // Every completion was saved when it happened; at the toolkit's final clean-up the settings
    // store may be gone already.
    instance = nullptr;
}

void SetupTaskManager::markTaskCompleted (int taskID)
{
    if (taskID != currentTaskID || isTaskCompleted (taskID))
        return;

    completedTasks.insert (taskID);
    sendChangeMessage();
    saveCompletedTasks();
}

void SetupTaskManager::addTaskComponent (int taskID, juce::Component* c)
{
    if (c != nullptr)
        taskComponents[taskID].add (c);
}

void SetupTaskManager::removeTaskComponent (int taskID, juce::Component* c)
{
    auto& list = taskComponents[taskID];

    for (int i = list.size(); --i >= 0;)
        if (list.getReference (i).getComponent() == c || list.getReference (i) == nullptr)
            list.remove (i);
}

juce::Array<juce::Component*> SetupTaskManager::getTaskComponents (int taskID) const
{
    juce::Array<juce::Component*> result;

    if (auto found = taskComponents.find (taskID); found != taskComponents.end())
        for (auto& c : found->second)
            if (c != nullptr)
                result.add (c.getComponent());

    return result;
}

juce::String SetupTaskManager::getCompletedTasksText() const
{
    juce::StringArray ids;

    for (auto id : completedTasks)
        ids.add (juce::String (id));

    return ids.joinIntoString (",");
}

void SetupTaskManager::saveCompletedTasks()
{
    fervaline_engine::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::completedTasks, getCompletedTasksText());
}
