#include "fervaline_UndoTransactionTimer.h"
#include "fervaline_Edit.h"
#include "../../utilities/fervaline_ApplicationServices.h"

namespace fervaline_engine
{

UndoTransactionTimer::UndoTransactionTimer (Edit& e)
    : edit (e)
{
}

UndoTransactionTimer::~UndoTransactionTimer()
{
    stopTimer();
}

void UndoTransactionTimer::restart()
{
    lastRestartMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (intervalMs);
}

void UndoTransactionTimer::timerCallback()
{
    // The toolkit's timers may fire early (the time their thread slept before the start is
    // counted too): a step must never close sooner than 50 ms after its last change.
    auto sinceLastChange = juce::Time::getMillisecondCounterHiRes() - lastRestartMs;

    if (sinceLastChange < intervalMs)
    {
        startTimer (juce::jmax (1, (int) std::ceil (intervalMs - sinceLastChange)));
        return;
    }

    // A held button means a drag is still going on: its changes stay in one step.
    if (ApplicationServices::get().isMouseButtonDown())
    {
        if (getTimerInterval() != intervalMs)
            startTimer (intervalMs);

        return;
    }

    stopTimer();
    edit.getUndoManager().beginNewTransaction();
}

} // namespace fervaline_engine
