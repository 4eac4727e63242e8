/*
 * Stops the timer before onTimer is destroyed and skips empty callbacks.
 */
#include "fervaline_LambdaTimer.h"

namespace fervaline_engine
{

LambdaTimer::~LambdaTimer()
{
    stopTimer();
}

void LambdaTimer::timerCallback()
{
    if (onTimer != nullptr)
        onTimer();
}

} // namespace fervaline_engine
