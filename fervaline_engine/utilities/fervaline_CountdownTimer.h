#pragma once

#include <juce_events/juce_events.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A one-shot timer that never ends its countdown before the time is up.

    The toolkit's timer thread takes the time since its own last wake off a timer that was just
    started, so a plain juce::Timer can fire early: by up to 100 ms on a quiet machine, by a
    whole interval when that thread or the message thread was kept waiting. This one notes when
    it is due, and a wake before that only waits for the rest.

    Derive from it as from juce::Timer; countdownEnded() may start it again or delete the
    object. Message thread only, but stopCountdown() may be called from any thread.
*/
class CountdownTimer  : private juce::Timer
{
public:
    CountdownTimer() = default;
    ~CountdownTimer() override;

    /** Calls countdownEnded() once, no sooner than this long from now; a countdown already
        running starts afresh. */
    void startCountdown (int milliseconds);

    void stopCountdown();

    bool isCountingDown() const noexcept        { return isTimerRunning(); }

protected:
    /** Called on the message thread once the time is up; the countdown has stopped by then. */
    virtual void countdownEnded() = 0;

private:
    double dueAtMs = 0.0;

    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (CountdownTimer)
};

} // namespace fervaline_engine
