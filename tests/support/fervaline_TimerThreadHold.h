#pragma once

#include <memory>

namespace fervaline_test
{

/** Holds the message thread while the toolkit's timer thread waits for the timer callback it
    posted. That thread later takes the whole hold off every timer started or restarted before
    its callback is handled: the worst moment for a countdown, as right after a slow callback on
    a busy machine. Message thread only; the hold stays under the thread's 300-ms wait. */
void keepTheTimerThreadWaiting (int holdMs = 200);

/** The same moment for a timer that a message starts: posts a hold of the message thread that
    runs before the messages posted after this call, while the timer thread waits behind them.
    A timer those messages start has the hold taken off its first wait. heldUntil gets the time
    the hold ended (Time::getMillisecondCounterHiRes). */
void postTimerThreadHold (std::shared_ptr<double> heldUntil, int holdMs = 200);

} // namespace fervaline_test
