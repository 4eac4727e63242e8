#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    Work that another thread hands to the message thread and then waits for: a subclass puts
    the work in performAction(), the worker calls triggerAndWaitForCallback().

    Each object serves one wait; its owner (usually the waiting thread, often on its stack) makes
    a fresh one for each hand-over. The waiter may give up early (its job or thread was asked to
    stop): destroying the object then cancels a delivery that has not started, and waits for one
    that is running, so the work never runs on a freed object. Subclasses whose performAction
    uses their own members call cancelAndWaitForAction() first thing in their destructor.

    Any thread triggers; performAction runs on the message thread with no lock of this class held.
*/
class MessageThreadCallback
{
public:
    MessageThreadCallback();
    virtual ~MessageThreadCallback();

    //==============================================================================
    /** Runs performAction on the message thread and returns when it has run: at once on the
        message thread; from a pool job or a juce::Thread in 50 ms slices until it has run or the
        job or thread is asked to stop; from any other thread after logging an error and waiting
        50 ms once (the work still runs later, but nobody waits for it). */
    void triggerAndWaitForCallback();

    /** True once performAction has returned. */
    bool hasFinished() const noexcept;

    /** The message-thread side: runs the work and signals the waiter. Not called by users. */
    void handleAsyncUpdate();

    /** The work to run on the message thread. */
    virtual void performAction() = 0;

protected:
    //==============================================================================
    /** Cancels a pending delivery and, if performAction is running now on the message thread,
        waits until it returns. Called by the destructor; may be called more than once. */
    void cancelAndWaitForAction();

private:
    //==============================================================================
    struct SharedState;
    std::shared_ptr<SharedState> state;

    bool postToMessageThread();
    void waitInSlices (const std::function<bool()>& shouldStop);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageThreadCallback)
};

} // namespace fervaline_engine
