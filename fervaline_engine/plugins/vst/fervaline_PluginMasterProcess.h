#pragma once

#include "fervaline_PluginProcessManager.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    The main process's end of the pipe to the hosting child: launches the child (our own
    program in the "pluginUID" role) and hears what it says.

    - "__ipc_st": the child has started; its manager restores the registered plug-ins into it.
    - "__ipc_ec", a request id, then a payload: the reply to a pending request, which takes the
      payload and is released; a reply no request waits for is dropped.
    - a lost connection: every pending request is released, the segment is marked closing at
      once (so that no caller in this process keeps waiting on the dead child), and the crash is
      handled on the message thread.

    Messages of fewer than 8 bytes, and unknown tags, are ignored. The pipe's callbacks come on
    its own thread; what touches the Edit or the manager's entries is posted to the message
    thread. Owned by the manager; made and deleted on the message thread.
*/
class PluginProcessManager::PluginMasterProcess  : public juce::ChildProcessCoordinator
{
public:
    static constexpr const char* startedTag = "__ipc_st";
    static constexpr const char* replyTag = "__ipc_ec";
    static constexpr int tagBytes = 8;
    static constexpr int pingTimeoutMs = 8000;

    explicit PluginMasterProcess (PluginProcessManager&);
    ~PluginMasterProcess() override;

    /** Starts the child from the executable; false when it could not be started. */
    bool launch (const juce::File& executable);
    bool isLaunched() const noexcept                { return launched; }

    /** Whether the child has said it started (and not been lost since). */
    bool hasStarted() const noexcept                { return started.load() && ! lost.load(); }
    bool isLost() const noexcept                    { return lost.load(); }

    /** Waits until the child has started or is lost, at most this long; true when it started.
        Any thread: the start message is heard on the pipe's thread. */
    bool waitForStart (int timeoutMs);

    //==============================================================================
    /** A request sent to the child over the pipe that waits for its "__ipc_ec" reply. */
    struct PendingRequest
    {
        explicit PendingRequest (juce::int32 requestID)  : id (requestID) {}
        virtual ~PendingRequest() = default;

        /** The reply's payload, on the pipe's thread. */
        virtual void takeReply (const void* data, size_t numBytes) = 0;

        const juce::int32 id;
        juce::WaitableEvent event;
        std::atomic<bool> done { false };
    };

    /** While registered, a request hears its reply; the caller owns it. */
    void addPendingRequest (PendingRequest&);
    void removePendingRequest (PendingRequest&);

    //==============================================================================
    void handleMessageFromWorker (const juce::MemoryBlock&) override;
    void handleConnectionLost() override;

private:
    PluginProcessManager& manager;
    bool launched = false;
    std::atomic<bool> started { false }, lost { false }, closing { false };
    juce::WaitableEvent startedOrLost { true };
    juce::CriticalSection requestLock;
    juce::Array<PendingRequest*> pendingRequests;

    void releasePendingRequests();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginMasterProcess)
};

} // namespace fervaline_engine
