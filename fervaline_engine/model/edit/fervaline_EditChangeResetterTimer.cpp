/*
 * The constructor starts the countdown, and the first tick checks the undo history before ending
 * the object's life.
 */
#include "fervaline_EditChangeResetterTimer.h"

namespace fervaline_engine
{

Edit::EditChangeResetterTimer::EditChangeResetterTimer (Edit& e)
    : edit (e)
{
    startTimer (intervalMs);
}

Edit::EditChangeResetterTimer::~EditChangeResetterTimer()
{
    stopTimer();
}

void Edit::EditChangeResetterTimer::timerCallback()
{
    // A juce::Timer repeats until stopped.
    stopTimer();

    if (! edit.getUndoManager().canUndo())
        edit.resetChangedStatus();

    edit.changeResetterTimer.reset();   // deletes this
}

} // namespace fervaline_engine
