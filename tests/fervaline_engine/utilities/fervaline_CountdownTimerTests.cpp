#include <fervaline_engine/utilities/fervaline_CountdownTimer.h>

#include <support/fervaline_TestSupport.h>
#include <support/fervaline_TimerThreadHold.h>

using namespace fervaline_engine;

namespace
{

double nowMs()      { return juce::Time::getMillisecondCounterHiRes(); }

/** Notes when each end came. */
struct NotingCountdown  : public CountdownTimer
{
    void countdownEnded() override      { ends.add (nowMs()); }
    juce::Array<double> ends;
};

/** The toolkit's own timer, one-shot, for comparison. */
struct NotingPlainTimer  : public juce::Timer
{
    ~NotingPlainTimer() override        { stopTimer(); }
    void timerCallback() override       { stopTimer(); ends.add (nowMs()); }
    juce::Array<double> ends;
};

} // namespace

// A countdown started while the toolkit's timer thread was kept waiting still waits its full
// time, once; the toolkit's plain timer, started the same way, comes at once (the control: it
// shows the start really was at the bad moment).
TEST (CountdownTimerTest, AStartWhileTheTimerThreadWaitsStillWaitsTheFullTimeOnce)
{
    constexpr int waitMs = 150;

    {
        NotingPlainTimer plain;
        fervaline_test::keepTheTimerThreadWaiting();
        const auto startedAt = nowMs();
        plain.startTimer (waitMs);
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! plain.ends.isEmpty(); }, 5000));
        EXPECT_LT (plain.ends[0] - startedAt, waitMs - 50.0) << "the plain timer was not early: the start missed the bad moment";
    }

    NotingCountdown countdown;
    fervaline_test::keepTheTimerThreadWaiting();
    const auto startedAt = nowMs();
    countdown.startCountdown (waitMs);
    EXPECT_TRUE (countdown.isCountingDown());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! countdown.ends.isEmpty(); }, 5000));
    EXPECT_GE (countdown.ends[0] - startedAt, (double) waitMs);
    EXPECT_FALSE (countdown.isCountingDown());

    fervaline_test::pumpFor (2 * waitMs);     // a fixed time: no second end may come in it
    EXPECT_EQ (countdown.ends.size(), 1);
}

// A start while counting counts afresh from then, and a stop ends the countdown without a call.
TEST (CountdownTimerTest, ARestartCountsFromItselfAndAStopCallsNothing)
{
    constexpr int waitMs = 100;
    NotingCountdown countdown;
    countdown.startCountdown (waitMs);
    fervaline_test::pumpFor (60);
    const auto restartedAt = nowMs();
    countdown.startCountdown (waitMs);

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! countdown.ends.isEmpty(); }, 5000));
    EXPECT_GE (countdown.ends[0] - restartedAt, (double) waitMs);

    countdown.startCountdown (waitMs);
    countdown.stopCountdown();
    EXPECT_FALSE (countdown.isCountingDown());
    fervaline_test::pumpFor (2 * waitMs);     // a fixed time: no call may come in it
    EXPECT_EQ (countdown.ends.size(), 1);
}
