/*
 * Turns a polled yes-or-no query into change callbacks: setCallback takes a baseline and runs the
 * timer, and each tick compares a new reading with it.
 */
#include "fervaline_ProcessForegroundStateWatcher.h"

namespace fervaline_engine
{

ProcessForegroundStateWatcher::ProcessForegroundStateWatcher (ForegroundQuery isForeground)
    : query (isForeground != nullptr ? std::move (isForeground)
                                     : ForegroundQuery ([] { return juce::Process::isForegroundProcess(); }))
{
}

ProcessForegroundStateWatcher::~ProcessForegroundStateWatcher()
{
    // Stops the ticks while query and onChange still exist; the base class is destroyed after
    // them.
    stopTimer();
}

void ProcessForegroundStateWatcher::setCallback (std::function<void (bool)> newCallback)
{
    onChange = std::move (newCallback);
    wasForeground = query();

    if (onChange != nullptr)
        startTimer (pollIntervalMs);
    else
        stopTimer();
}

void ProcessForegroundStateWatcher::timerCallback()
{
    const auto isForeground = query();

    if (isForeground != wasForeground)
    {
        // Stored before the call, so a tick that runs inside the callback (a modal loop, say) does
        // not report the same change twice.
        wasForeground = isForeground;

        if (onChange != nullptr)
            onChange (isForeground);
    }
}

} // namespace fervaline_engine
