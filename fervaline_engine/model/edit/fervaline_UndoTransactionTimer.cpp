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
    startTimer (intervalMs);
}

void UndoTransactionTimer::timerCallback()
{
    // A held button means a drag is still going on: its changes stay in one step.
    if (ApplicationServices::get().isMouseButtonDown())
        return;

    stopTimer();
    edit.getUndoManager().beginNewTransaction();
}

} // namespace fervaline_engine
