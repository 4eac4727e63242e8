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
    stopCountdown();
}

void UndoTransactionTimer::restart()
{
    startCountdown (intervalMs);
}

void UndoTransactionTimer::countdownEnded()
{
    // A held button means a drag is still going on: its changes stay in one step.
    if (ApplicationServices::get().isMouseButtonDown())
    {
        startCountdown (intervalMs);
        return;
    }

    edit.getUndoManager().beginNewTransaction();
}

} // namespace fervaline_engine
