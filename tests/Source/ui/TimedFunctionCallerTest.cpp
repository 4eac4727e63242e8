#include "support/fervaline_TestSupport.h"
#include "support/fervaline_TimerThreadHold.h"

#include "ui/TimedFunctionCaller.h"

namespace fervaline_test
{

TEST (TimedFunctionCallerTest, ItCallsOnceAfterTwoSecondsUnlessItsComponentGoesFirst)
{
    struct Case { const char* name; bool watch; int deleteAfterMs; bool called; };
    const Case cases[] =
    {
        { "nothing watched",                      false, -1,   true },
        { "its window stays open",                true,  -1,   true },
        { "its window closes after one second",   true,  1000, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto window = std::make_unique<juce::Component>();
        int calls = 0;
        juce::uint32 calledAt = 0;
        // Made at the toolkit timer thread's worst moment, as after a slow callback on a busy
        // machine: that thread then takes the hold off a plain timer's first wait.
        keepTheTimerThreadWaiting();
        const auto start = juce::Time::getMillisecondCounter();

        new TimedFunctionCaller ([&] { ++calls; calledAt = juce::Time::getMillisecondCounter(); },
                                 c.watch ? window.get() : nullptr);

        if (c.deleteAfterMs >= 0)
        {
            pumpUntil ([&] { return juce::Time::getMillisecondCounter() - start >= (juce::uint32) c.deleteAfterMs; });
            ASSERT_EQ (calls, 0);
            window = nullptr;
        }

        // Past the time it would have been called, and some more for a second call.
        pumpUntil ([&] { return juce::Time::getMillisecondCounter() - start >= 2600; });
        EXPECT_EQ (calls, c.called ? 1 : 0);

        // Never before the two seconds are up.
        if (c.called)
            EXPECT_GE (calledAt - start, (juce::uint32) TimedFunctionCaller::delayMilliseconds);
    }

    // An empty function: the caller goes quietly.
    new TimedFunctionCaller ({});
    const auto start = juce::Time::getMillisecondCounter();
    pumpUntil ([&] { return juce::Time::getMillisecondCounter() - start >= 2200; });
}

} // namespace fervaline_test
