/*
 * Runs a piece of work on the message thread while the calling thread waits. Off the message
 * thread, a posted message reaches the owner through the shared state, runs the work and then sets
 * a flag and an event that the waiter watches. Cancelling clears the owner pointer under the lock,
 * which turns a message still queued into a no-op.
 */
#include "fervaline_MessageThreadCallback.h"
#include "fervaline_CrashTracer.h"
#include "fervaline_ErrorLog.h"

namespace fervaline_engine
{

//==============================================================================
/** What the posted message and the owner share; it outlives whichever of them goes first. */
struct MessageThreadCallback::SharedState
{
    juce::CriticalSection lock;
    MessageThreadCallback* owner = nullptr;     // null once the owner is being destroyed
    bool running = false;
    juce::WaitableEvent actionDone { true };    // manual reset: set whenever nothing runs

    std::atomic<int> hasFinished { 0 };
    juce::WaitableEvent finishedEvent;          // auto reset

    void deliver()
    {
        MessageThreadCallback* target = nullptr;

        {
            const juce::ScopedLock sl (lock);

            if (owner == nullptr)
                return;

            target = owner;
            // Marked under the same lock as the owner check, so a cancel that comes later finds
            // the delivery running and waits for it.
            running = true;
            actionDone.reset();
        }

        // The lock is free during the work, so a cancel can clear the owner meanwhile and the work
        // may take its time.
        target->handleAsyncUpdate();

        const juce::ScopedLock sl (lock);
        running = false;
        actionDone.signal();
    }
};

//==============================================================================
MessageThreadCallback::MessageThreadCallback()
    : state (std::make_shared<SharedState>())
{
    state->owner = this;
}

MessageThreadCallback::~MessageThreadCallback()
{
    cancelAndWaitForAction();
}

void MessageThreadCallback::cancelAndWaitForAction()
{
    bool mustWait = false;

    {
        const juce::ScopedLock sl (state->lock);
        state->owner = nullptr;
        // On the message thread a running action is further up this same call stack, so waiting
        // for it would never end.
        mustWait = state->running && ! juce::MessageManager::existsAndIsCurrentThread();
    }

    if (mustWait)
        state->actionDone.wait (-1);
}

bool MessageThreadCallback::hasFinished() const noexcept
{
    return state->hasFinished.load() != 0;
}

void MessageThreadCallback::handleAsyncUpdate()
{
    FERVALINE_CRASH_TRACER

    performAction();
    state->hasFinished = 1;
    state->finishedEvent.signal();
}

bool MessageThreadCallback::postToMessageThread()
{
    // A weak reference, so a queued message does not keep the state alive once the owner is gone;
    // lock() then gives null.
    std::weak_ptr<SharedState> weakState = state;

    return juce::MessageManager::callAsync ([weakState]
    {
        if (auto s = weakState.lock())
            s->deliver();
    });
}

void MessageThreadCallback::waitInSlices (const std::function<bool()>& shouldStop)
{
    while (! shouldStop())
    {
        if (hasFinished())
            return;

        // The flag ends the wait and the event merely shortens the sleep; the 50 ms limit lets a
        // stop request be noticed when no signal comes.
        state->finishedEvent.wait (50);
    }
}

void MessageThreadCallback::triggerAndWaitForCallback()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        handleAsyncUpdate();
        return;
    }

    postToMessageThread();  // when posting fails, only the stop request ends the wait

    // Pool jobs are tested first because a pool's worker is a juce::Thread too, and the request to
    // stop one job is seen through the job.
    if (auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob())
    {
        waitInSlices ([job] { return job->shouldExit(); });
        return;
    }

    if (auto* thread = juce::Thread::getCurrentThread())
    {
        waitInSlices ([thread] { return thread->threadShouldExit(); });
        return;
    }

    logError ("Rogue call to triggerAndWaitForCallback()");
    state->finishedEvent.wait (50);
}

} // namespace fervaline_engine
