#include "support/fervaline_TestSupport.h"
#include "fervaline_engine/utilities/fervaline_ProcessForegroundStateWatcher.h"

using fervaline_engine::ProcessForegroundStateWatcher;

TEST (ProcessForegroundStateWatcherTest, ReportsChangesOnlyWhilePollingAndNeverLater)
{
    bool foreground = true;
    juce::Array<bool> reports;
    ProcessForegroundStateWatcher watcher ([&] { return foreground; });
    EXPECT_FALSE (watcher.isTimerRunning());

    watcher.setCallback ([&] (bool isForeground) { reports.add (isForeground); });
    EXPECT_EQ (watcher.getTimerInterval(), 500);

    // The present state counts as known: a poll without a change reports nothing.
    watcher.timerCallback();
    EXPECT_TRUE (reports.isEmpty());

    foreground = false;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return reports.size() == 1; }, 5000));
    EXPECT_EQ (reports[0], false);

    // Cleared: polling stops, and a change made meanwhile is not reported once it restarts.
    watcher.setCallback (nullptr);
    EXPECT_FALSE (watcher.isTimerRunning());
    foreground = true;

    watcher.setCallback ([&] (bool isForeground) { reports.add (isForeground); });
    watcher.timerCallback();
    EXPECT_EQ (reports.size(), 1);

    foreground = false;
    watcher.timerCallback();
    EXPECT_EQ (reports, juce::Array<bool> ({ false, false }));
}
