#pragma once

namespace fervaline_test
{

/** Holds the message thread while the toolkit's timer thread waits for the timer callback it
    posted. That thread later takes the whole hold off every timer started or restarted before
    its callback is handled: the worst moment for a countdown, as right after a slow callback on
    a busy machine. Message thread only; the hold stays under the thread's 300-ms wait. */
void keepTheTimerThreadWaiting (int holdMs = 200);

} // namespace fervaline_test
