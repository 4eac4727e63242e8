#include "misc/SetupTaskManager.h"
#include "ui/firstrun/SetupTask.h"
#include "ui/StandardButton.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** A task manager made afresh from the test's settings. */
    class SetupTaskManagerTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            delete SetupTaskManager::getInstance();
        }

        void TearDown() override
        {
            delete SetupTaskManager::getInstance();
            WindowTest::TearDown();
        }

        SetupTaskManager& freshManager (const juce::var& storedText)
        {
            delete SetupTaskManager::getInstance();

            // Void: the key as a fresh settings folder has it (absent).
            if (! storedText.isVoid())
                GlobalFunctions::setUserSetting (SettingKeys::completedTasks, storedText);

            return *SetupTaskManager::getInstance();
        }

        struct CountingListener  : public juce::ChangeListener
        {
            int changes = 0;
            void changeListenerCallback (juce::ChangeBroadcaster*) override     { ++changes; }
        };
    };
}

// The stored text gives the completed set; task 1 counts as done only when nothing else is, and
// tokens that are no task's ID (junk reads as 0) count for nothing.
TEST_F (SetupTaskManagerTest, TheStoredListGivesTheCompletedSetAndProgress)
{
    struct Case { juce::var stored; juce::String completed; int done; };
    const Case cases[] = {
        { juce::var(),               "1",     1 },      // first: nothing stored yet
        { "3,7",                     "3,7",   2 },
        { "x,3,, 12 ,abc,9",         "0,3,9,12", 2 },
        { "1,2,3,4,5,6,7,8,9",       "1,2,3,4,5,6,7,8,9", 9 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());
        auto& tasks = freshManager (c.stored);
        EXPECT_EQ (tasks.getCompletedTasksText(), c.completed);
        EXPECT_FLOAT_EQ (tasks.getProgress(), (float) c.done / 9.0f);
        EXPECT_EQ (tasks.isTaskCompleted (1), c.completed.startsWith ("1"));
    }
}

// Nine tasks in list order, with the names the panel shows; an unknown ID has no name.
TEST_F (SetupTaskManagerTest, TheNineTasksKeepTheirOrderAndNames)
{
    auto& tasks = freshManager ({});
    EXPECT_EQ (tasks.getTaskIDs(), juce::Array<int> ({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ (tasks.getTaskName (2), "Setup Audio Device");
    EXPECT_EQ (tasks.getTaskName (9), "Show the quick start guide");
    EXPECT_EQ (tasks.getTaskDescription (8), "See Fervaline in action!");
    EXPECT_EQ (tasks.getTaskName (10), juce::String());
    EXPECT_EQ (tasks.getTaskDescription (0), juce::String());
}

// A completion counts only for the current task, once; it tells the listeners and is stored at once.
TEST_F (SetupTaskManagerTest, OnlyTheCurrentTaskCanBeCompletedAndACompletionIsSaved)
{
    auto& tasks = freshManager ({});
    CountingListener listener;
    tasks.addChangeListener (&listener);

    tasks.runTask (5);                  // no window: performing it does nothing more
    tasks.markTaskCompleted (2);
    EXPECT_FALSE (tasks.isTaskCompleted (2)) << "task 5 is the current one";

    tasks.runTask (2);
    tasks.markTaskCompleted (2);
    tasks.markTaskCompleted (2);
    EXPECT_TRUE (tasks.isTaskCompleted (2));
    EXPECT_EQ (GlobalFunctions::getUserSetting (SettingKeys::completedTasks).toString(), "1,2");

    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (listener.changes, 1);
    tasks.removeChangeListener (&listener);

    // Restarting forgets the current task, not the set.
    auto& again = freshManager (GlobalFunctions::getUserSetting (SettingKeys::completedTasks));
    again.markTaskCompleted (2);
    again.markTaskCompleted (3);
    EXPECT_EQ (again.getCompletedTasksText(), "1,2");
}

// The plug-in scan completes its task only when the user asked for it through the task.
TEST_F (SetupTaskManagerTest, AFinishedPluginScanCompletesTheTaskOnlyAfterTheTaskRan)
{
    auto* filters = FilterManager::getInstance();
    ASSERT_NE (filters, nullptr);
    auto& tasks = freshManager ({});
    ASSERT_TRUE (filters->onScanFinished != nullptr);

    filters->onScanFinished();
    EXPECT_FALSE (tasks.isTaskCompleted (SetupTaskManager::pluginScanTask)) << "a scan the task did not start";

    tasks.runTask (SetupTaskManager::pluginScanTask);
    filters->onScanFinished();
    EXPECT_TRUE (tasks.isTaskCompleted (SetupTaskManager::pluginScanTask));

    delete SetupTaskManager::getInstance();
    EXPECT_TRUE (filters->onScanFinished == nullptr) << "the hook outlived its manager";
}

// Highlighting: a StandardButton flashes, any other button blinks its toggle state; a click on
// either ends it for all, and buttons deleted meanwhile are skipped.
TEST_F (SetupTaskManagerTest, HighlightedButtonsFlashOrBlinkUntilOneIsClicked)
{
    auto& tasks = freshManager ({});
    auto* task = tasks.getTask (SetupTaskManager::loopScanTask);
    ASSERT_NE (task, nullptr);

    StandardButton standard ("Scan", StandardButton::plainButton, {});
    juce::ToggleButton plain ("Scan");
    auto gone = std::make_unique<juce::TextButton> ("Gone");
    tasks.addTaskComponent (SetupTaskManager::loopScanTask, &standard);
    tasks.addTaskComponent (SetupTaskManager::loopScanTask, &plain);
    tasks.addTaskComponent (SetupTaskManager::loopScanTask, gone.get());
    tasks.addTaskComponent (SetupTaskManager::loopScanTask, &plain);     // once only
    gone = nullptr;
    EXPECT_EQ (tasks.getTaskComponents (SetupTaskManager::loopScanTask), juce::Array<juce::Component*> ({ &standard, &plain }));

    task->highlightComponents();
    EXPECT_TRUE (task->isHighlighting());
    EXPECT_TRUE (standard.isFlashOn());
    EXPECT_TRUE (plain.getToggleState());
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! plain.getToggleState(); }, 3000)) << "the plain button does not blink";

    plain.triggerClick();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! task->isHighlighting(); }, 3000));
    EXPECT_FALSE (standard.isFlashOn());
    EXPECT_FALSE (plain.getToggleState());

    tasks.removeTaskComponent (SetupTaskManager::loopScanTask, &plain);
    EXPECT_EQ (tasks.getTaskComponents (SetupTaskManager::loopScanTask), juce::Array<juce::Component*> ({ &standard }));
}
