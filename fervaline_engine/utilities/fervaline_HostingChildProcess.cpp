/*
 * Turns a process launched with a matching command line into a worker of the process that launched
 * it, announces it, and ends it when the connection drops.
 */
#include "fervaline_HostingChildProcess.h"
#include "fervaline_CrashTracer.h"

namespace fervaline_engine
{

HostingChildProcess::HostingChildProcess() = default;
HostingChildProcess::~HostingChildProcess() = default;

bool HostingChildProcess::sendChildStartedMessage()
{
    // The length of 8 leaves out the string's terminating null.
    return sendMessageToCoordinator (juce::MemoryBlock ("__ipc_st", 8));
}

void HostingChildProcess::handleConnectionLost()
{
    juce::JUCEApplicationBase::quit();
}

bool startPluginSlaveProcess (const juce::String& commandLine, std::unique_ptr<HostingChildProcess> child)
{
    FERVALINE_CRASH_TRACER

    if (child == nullptr)
        child = std::make_unique<HostingChildProcess>();

    // On failure the unique_ptr still owns the child, so returning deletes it.
    if (! child->initialiseFromCommandLine (commandLine, HostingChildProcess::commandLineId,
                                            HostingChildProcess::connectTimeoutMs))
        return false;

    child->prepareToServe();
    child->sendChildStartedMessage();
    child.release();    // a juce::DeletedAtShutdown: deleted with the others at shut-down
    return true;
}

} // namespace fervaline_engine
