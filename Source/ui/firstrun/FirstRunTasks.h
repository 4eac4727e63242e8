#pragma once

#include <juce_core/juce_core.h>

class SetupTask;
class SetupTaskManager;

//==============================================================================
/** The nine first-run tasks in list order (IDs 1 to 9), each owned by the caller. */
juce::OwnedArray<SetupTask> createFirstRunTasks (SetupTaskManager&);
