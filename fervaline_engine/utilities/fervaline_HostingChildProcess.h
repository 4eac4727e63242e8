#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The worker side of out-of-process plug-in hosting: the object that makes this process a
    hosting child of a master process. The hosting subsystem derives its plug-in host from it;
    the start-up only needs the connection and the child-started message.

    Kept for the life of the process once connected (deleted at shut-down). The connection's
    callbacks arrive on its own thread.
*/
class HostingChildProcess  : public juce::ChildProcessWorker,
                             public juce::DeletedAtShutdown
{
public:
    HostingChildProcess();
    ~HostingChildProcess() override;

    /** The id under which the master names this role on the command line. */
    static constexpr const char* commandLineId = "pluginUID";

    /** How long the start-up waits for the connection. */
    static constexpr int connectTimeoutMs = 3000;

    /** Tells the master that the child is up: the 8-byte message "__ipc_st". */
    bool sendChildStartedMessage();

    /** Runs once the connection is made, before the child-started message: what the master
        will call on at once (the plug-in host's shared memory) must be ready by then. */
    virtual void prepareToServe() {}

    /** The master has gone: a child has nothing left to serve, so the process quits. */
    void handleConnectionLost() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostingChildProcess)
};

/** Called first thing at start-up: when the command line names a master under the id
    "pluginUID" and the connection is made within 3000 ms, sends the child-started message, keeps
    the child object (deleted at shut-down) and returns true; the process then serves only as a
    hosting child and never saves settings. Otherwise deletes it and returns false. A null child
    is replaced by a plain HostingChildProcess. */
bool startPluginSlaveProcess (const juce::String& commandLine, std::unique_ptr<HostingChildProcess> child = {});

} // namespace fervaline_engine
