#pragma once

#include "fervaline_MessageThreadCallback.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A MessageThreadCallback that runs one function object; the function is moved in at
    construction. Owned by its caller, normally on the caller's stack.
*/
class BlockingFunction  : public MessageThreadCallback
{
public:
    explicit BlockingFunction (std::function<void()> functionToCall);
    ~BlockingFunction() override;

    void performAction() override;

private:
    std::function<void()> function;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockingFunction)
};

/** Runs a copy of the function on the message thread and waits for it as
    MessageThreadCallback::triggerAndWaitForCallback does. Any thread. */
void callOnMessageThreadBlocking (std::function<void()> function);

} // namespace fervaline_engine
