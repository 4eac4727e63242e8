#pragma once

#include "../../utilities/fervaline_CountdownTimer.h"

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    Closes the Edit's open undo transaction once changes have paused for 50 ms, so that one burst
    of changes (a drag, a paste, a command) becomes one undo step. While any mouse button is held
    down it leaves the transaction open and looks again 50 ms later: a drag is one step however
    slowly the user moves.

    Owned by the Edit (made by the first change, dropped by a successful undo or redo); message
    thread only. The mouse state comes from ApplicationServices, so tests decide it.
*/
class UndoTransactionTimer  : private CountdownTimer
{
public:
    explicit UndoTransactionTimer (Edit&);
    ~UndoTransactionTimer() override;

    static constexpr int intervalMs = 50;

    /** Starts the 50 ms countdown afresh. */
    void restart();

    /** True while a transaction is waiting to be closed. */
    bool isWaiting() const      { return isCountingDown(); }

private:
    //==============================================================================
    Edit& edit;

    void countdownEnded() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoTransactionTimer)
};

} // namespace fervaline_engine
