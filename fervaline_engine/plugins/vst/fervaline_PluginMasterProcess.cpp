/*
 * Launches the hosting child and turns what arrives on its pipe into events for the manager and
 * for waiting requests. A start message wakes waitForStart() and is passed on to the message
 * thread, a reply is matched by id to a registered request, and a lost connection wakes every
 * waiter before the crash is handled. Posted callbacks carry the generation current when they were
 * sent, so that they can be told from those of a later process.
 */
#include "fervaline_PluginMasterProcess.h"
#include "../../utilities/fervaline_HostingChildProcess.h"

#include <cstring>

namespace fervaline_engine
{

PluginProcessManager::PluginMasterProcess::PluginMasterProcess (PluginProcessManager& m)
    : manager (m)
{
}

PluginProcessManager::PluginMasterProcess::~PluginMasterProcess()
{
    // Killing the child closes the pipe: that is no crash to report.
    closing = true;
    killWorkerProcess();
    releasePendingRequests();
}

bool PluginProcessManager::PluginMasterProcess::launch (const juce::File& executable)
{
    // `launched` is not cleared when the child is lost, so one object serves one child; another
    // launch needs a new object.
    if (launched)
        return true;

    if (! executable.existsAsFile())
        return false;

    started = false;
    lost = false;
    startedOrLost.reset();
    launched = launchWorkerProcess (executable, HostingChildProcess::commandLineId, pingTimeoutMs, 0);
    return launched;
}

bool PluginProcessManager::PluginMasterProcess::waitForStart (int timeoutMs)
{
    if (! launched)
        return false;

    startedOrLost.wait ((double) timeoutMs);
    // The event is also signalled by a loss and stays signalled, so the answer comes from the
    // flags and not from the wait.
    return hasStarted();
}

void PluginProcessManager::PluginMasterProcess::addPendingRequest (PendingRequest& r)
{
    const juce::ScopedLock sl (requestLock);
    pendingRequests.addIfNotAlreadyThere (&r);
}

void PluginProcessManager::PluginMasterProcess::removePendingRequest (PendingRequest& r)
{
    const juce::ScopedLock sl (requestLock);
    pendingRequests.removeFirstMatchingValue (&r);
}

void PluginProcessManager::PluginMasterProcess::releasePendingRequests()
{
    const juce::ScopedLock sl (requestLock);

    for (auto* r : pendingRequests)
    {
        // Set before the signal, so that a woken waiter finds it true. It means only that waiting
        // is over: after a loss no payload was taken.
        r->done = true;
        r->event.signal();
    }
}

void PluginProcessManager::PluginMasterProcess::handleMessageFromWorker (const juce::MemoryBlock& message)
{
    if (message.getSize() < (size_t) tagBytes || closing)
        return;

    const auto* bytes = static_cast<const char*> (message.getData());

    if (std::memcmp (bytes, startedTag, (size_t) tagBytes) == 0)
    {
        started = true;
        startedOrLost.signal();

        const auto generation = manager.masterGeneration.load();
        juce::MessageManager::callAsync ([weak = PluginProcessManager::getWeak(), generation]
        {
            if (auto m = weak.lock())
                m->handleChildStarted (generation);
        });
        return;
    }

    if (std::memcmp (bytes, replyTag, (size_t) tagBytes) == 0 && message.getSize() >= (size_t) tagBytes + sizeof (juce::int32))
    {
        juce::int32 requestID = 0;
        // Copied rather than cast, as the bytes after the tag need not be aligned for an int32. In
        // a 20-byte message the id is at 8 to 11 and the payload is the 8 bytes from 12.
        std::memcpy (&requestID, bytes + tagBytes, sizeof (requestID));
        const auto payloadStart = (size_t) tagBytes + sizeof (requestID);

        // Held while the reply is taken, so removePendingRequest() cannot return, and its caller
        // cannot delete the request, halfway through.
        const juce::ScopedLock sl (requestLock);

        for (auto* r : pendingRequests)
        {
            if (r->id == requestID && ! r->done)
            {
                r->takeReply (bytes + payloadStart, message.getSize() - payloadStart);
                r->done = true;
                r->event.signal();
                return;
            }
        }
    }
}

void PluginProcessManager::PluginMasterProcess::handleConnectionLost()
{
    // The exchange lets the loss be handled once, and sets `lost` before any waiter wakes and asks
    // hasStarted().
    if (closing || lost.exchange (true))
        return;

    releasePendingRequests();
    startedOrLost.signal();

    // Callers of this process waiting on the dead child (the audio thread among them) return now.
    manager.closeSharedMemoryAfterLoss();

    const auto generation = manager.masterGeneration.load();
    juce::MessageManager::callAsync ([weak = PluginProcessManager::getWeak(), generation]
    {
        if (auto m = weak.lock())
            if (m->masterGeneration.load() == generation)
                m->handleChildCrash();
    });
}

} // namespace fervaline_engine
