/*
 * Notes the due time on the high-resolution counter and checks every timer wake against it,
 * waiting again if the wake came early.
 */
#include "fervaline_CountdownTimer.h"

#include <cmath>

namespace fervaline_engine
{

CountdownTimer::~CountdownTimer()
{
    stopTimer();
}

void CountdownTimer::startCountdown (int milliseconds)
{
    dueAtMs = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, milliseconds);
    startTimer (juce::jmax (1, milliseconds));
}

void CountdownTimer::stopCountdown()
{
    stopTimer();
}

void CountdownTimer::timerCallback()
{
    const auto remainingMs = dueAtMs - juce::Time::getMillisecondCounterHiRes();

    if (remainingMs > 0.0)
    {
        // Rounds up: 0.3 ms left waits 1 ms, not 0.
        startTimer (juce::jmax (1, (int) std::ceil (remainingMs)));
        return;
    }

    // Stops first, since countdownEnded may restart the timer or delete this object.
    stopTimer();
    countdownEnded();
}

} // namespace fervaline_engine
