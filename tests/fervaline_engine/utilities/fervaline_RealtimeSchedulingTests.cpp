#include <fervaline_engine/utilities/fervaline_RealtimeScheduling.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <unistd.h>

using fervaline_engine::RealtimeScheduling;

namespace
{
    struct Answer
    {
        int result = -1;
        juce::String description;
        bool seenFromOutside = false;
    };

    /** Asks on a thread of its own, so that the test runner's class stays as it was. */
    Answer askOnAThread (int priority)
    {
        Answer a;

        std::thread t ([&]
        {
            a.result = RealtimeScheduling::requestForCurrentThread (priority);
            a.description = RealtimeScheduling::describeCurrentThread();
            a.seenFromOutside = RealtimeScheduling::isRealtime ((int) gettid());
        });

        t.join();
        return a;
    }
}

// Whatever the system answers, the answer and the thread's class agree: granted means the thread
// runs first-in first-out at that priority, refused means it kept its ordinary class and there
// are words for the log. A refusal forced by the hook is the control on a system that grants it.
TEST (RealtimeScheduling, TheAnswerAndTheThreadsClassAgree)
{
    struct Case { const char* name; int forcedRefusal; };
    const Case cases[] = { { "the system's answer", 0 }, { "refused (hook)", EPERM } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RealtimeScheduling::setRefusedForTests (c.forcedRefusal);
        const auto a = askOnAThread (RealtimeScheduling::mixerThreadPriority);
        RealtimeScheduling::setRefusedForTests (0);

        if (c.forcedRefusal != 0)
        {
            EXPECT_EQ (a.result, c.forcedRefusal);
        }

        if (a.result == 0)
        {
            EXPECT_EQ (a.description, "fifo " + juce::String (RealtimeScheduling::mixerThreadPriority));
            EXPECT_TRUE (a.seenFromOutside);
        }
        else
        {
            EXPECT_GT (a.result, 0);
            EXPECT_EQ (a.description, "other");
            EXPECT_FALSE (a.seenFromOutside);
            EXPECT_TRUE (RealtimeScheduling::errorText (a.result).isNotEmpty());
        }
    }

    EXPECT_FALSE (RealtimeScheduling::isRealtime ((int) gettid())) << "the runner's own thread was changed";
}
