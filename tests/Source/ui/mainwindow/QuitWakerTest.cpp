#include "support/fervaline_TestSupport.h"
#include "ui/mainwindow/QuitWaker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
    constexpr int endedInTime = 0, stillRunning = 3;

    /** In a process of its own (a quit cannot be taken back): a callback runs a nested loop, as
        the box that offers an Edit for saving does, and then asks for the quit. The process
        ends with endedInTime when the message loop ends, else the watchdog ends it with
        stillRunning after 5 s. */
    [[noreturn]] void quitFromInsideANestedLoop (bool throughTheWaker)
    {
        std::atomic<bool> ended { false };
        std::thread watchdog ([&ended]
        {
            for (int i = 0; i < 100 && ! ended; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (50));

            if (! ended)
                std::_Exit (stillRunning);
        });

        QuitWaker waker;

        juce::MessageManager::callAsync ([&waker, throughTheWaker]
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

            if (throughTheWaker)
                waker.quit();
            else
                juce::JUCEApplicationBase::quit();
        });

        juce::MessageManager::getInstance()->runDispatchLoop();
        ended = true;
        watchdog.join();
        std::_Exit (endedInTime);
    }
}

// The last window closes from inside the loop of the box that asked to save its Edit; the
// program must then end. The toolkit's own quit is the control: its loop sleeps on.
TEST (QuitWaker, AQuitAskedForAfterANestedLoopEndsTheMessageLoop)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (quitFromInsideANestedLoop (true), ::testing::ExitedWithCode (endedInTime), "");
    EXPECT_EXIT (quitFromInsideANestedLoop (false), ::testing::ExitedWithCode (stillRunning), "")
        << "the control: the toolkit's quit alone ends the loop, so this test shows nothing";
}
