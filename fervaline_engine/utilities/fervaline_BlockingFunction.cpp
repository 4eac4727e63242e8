/*
 * Runs a function on the message thread while the calling thread waits, with the call object on
 * the waiting thread's stack.
 */
#include "fervaline_BlockingFunction.h"

namespace fervaline_engine
{

BlockingFunction::BlockingFunction (std::function<void()> functionToCall)
    : function (std::move (functionToCall))
{
}

BlockingFunction::~BlockingFunction()
{
    // Done here because function is destroyed before the base class destructor runs, and
    // performAction still needs it.
    cancelAndWaitForAction();
}

void BlockingFunction::performAction()
{
    if (function)
        function();
}

void callOnMessageThreadBlocking (std::function<void()> function)
{
    BlockingFunction blockingFunction (std::move (function));
    blockingFunction.triggerAndWaitForCallback();
}

} // namespace fervaline_engine
