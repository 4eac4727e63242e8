/*
 * Queues released plug-in instances and destroys them one at a time from a timer, away from the
 * code that let them go. The queue owns the instances, and both the timer and shutdown take from
 * its end. Since a plug-in may run a message loop while it is destroyed, the code has to stand
 * being re-entered at that point. Only the singleton pointer is locked; the queue relies on the
 * message thread.
 */
#include "fervaline_AsyncPluginDeleter.h"
#include "../../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

namespace
{
    juce::CriticalSection singletonLock;
    AsyncPluginDeleter* singleton = nullptr;

    /** Holds every other window's input while a plug-in tears down. */
    struct ScopedModalGuard
    {
        // The component is never shown or given content; being modal is enough to hold back input
        // elsewhere.
        ScopedModalGuard()
        {
            // Headless runs (no display) cannot make windows modal; the deletion still happens.
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
                return;

            guard = std::make_unique<juce::Component>();
            guard->enterModalState (false);
        }

        ~ScopedModalGuard()
        {
            if (guard != nullptr)
                guard->exitModalState (0);
        }

        std::unique_ptr<juce::Component> guard;
    };
}

AsyncPluginDeleter* AsyncPluginDeleter::getInstance()
{
    const juce::ScopedLock sl (singletonLock);

    if (singleton == nullptr)
        singleton = new AsyncPluginDeleter();

    return singleton;
}

AsyncPluginDeleter* AsyncPluginDeleter::getInstanceWithoutCreating()
{
    const juce::ScopedLock sl (singletonLock);
    return singleton;
}

AsyncPluginDeleter::~AsyncPluginDeleter()
{
    stopTimer();

    while (! pending.empty())
        deleteNewest();

    const juce::ScopedLock sl (singletonLock);

    if (singleton == this)
        singleton = nullptr;
}

void AsyncPluginDeleter::deleteLater (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    if (instance == nullptr)
        return;

    // Starting a running timer resets its countdown, so instances arriving less than 100 ms apart
    // put off the next deletion.
    pending.push_back (std::move (instance));
    startTimer (tickMs);
}

void AsyncPluginDeleter::timerCallback()
{
    // The tick after the last deletion finds the queue empty and stops the timer.
    if (pending.empty())
    {
        stopTimer();
        return;
    }

    // A plug-in that runs a message loop while it goes would let the next tick in here.
    if (! deleting)
        deleteNewest();
}

void AsyncPluginDeleter::deleteNewest()
{
    // The instance leaves the queue before it is destroyed. If its teardown calls deleteLater, the
    // vector can grow without disturbing the one in hand.
    auto instance = std::move (pending.back());
    pending.pop_back();

    // Copied while the plug-in still exists, and declared before the tracer so that the characters
    // outlive it.
    const auto name = instance->getName().toStdString();
    FERVALINE_CRASH_TRACER_PLUGIN (name.c_str());

    deleting = true;
    {
        const ScopedModalGuard modal;
        instance.reset();
    }
    deleting = false;
}

void AsyncPluginDeleter::shutdown()
{
    for (int round = 0; round < 399; ++round)
    {
        // Fetched anew each round, because the message loop below may have run code that deleted
        // the deleter.
        auto* deleter = getInstanceWithoutCreating();

        if (deleter == nullptr || deleter->pending.empty())
            break;

        deleter->deleteNewest();

        const ScopedModalGuard modal;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    // Lives outside the locked block, so whatever is still queued is destroyed by the destructor
    // without the lock being held.
    std::unique_ptr<AsyncPluginDeleter> deleter;

    {
        const juce::ScopedLock sl (singletonLock);
        deleter.reset (singleton);
        singleton = nullptr;
    }
}

} // namespace fervaline_engine
