/*
 * Runs in the scanning child: requests are queued as they arrive, then handled one at a time from
 * the async callback, each SCAN answered by a FOUND with the same id. The queue is shared between
 * the two sides under a lock. Losing the connection, or an exception during a scan, ends the
 * process at once.
 */
#include "fervaline_PluginScanSlaveProcess.h"
#include "fervaline_PluginScanMasterProcess.h"
#include "fervaline_PluginScanMessages.h"
#include "fervaline_HostedPluginFormats.h"
#include "fervaline_ScopedFaultExit.h"
#include "../../utilities/fervaline_CrashTracer.h"

#include <cstdlib>

namespace fervaline_engine
{

namespace
{
    // Keeps the child object alive after the start-up function has returned.
    std::unique_ptr<PluginScanSlaveProcess>& getScanChild()
    {
        static std::unique_ptr<PluginScanSlaveProcess> child;
        return child;
    }
}

//==============================================================================
PluginScanSlaveProcess::PluginScanSlaveProcess() = default;

// No callback may still be pending when the AsyncUpdater base is destroyed.
PluginScanSlaveProcess::~PluginScanSlaveProcess()
{
    cancelPendingUpdate();
}

void PluginScanSlaveProcess::handleMessageFromCoordinator (const juce::MemoryBlock& message)
{
    if (auto xml = PluginScanMessages::parse (message))
    {
        // Messages arrive on the connection's thread, while plug-ins are scanned on the message
        // thread.
        const juce::ScopedLock sl (lock);
        pendingRequests.add (xml.release());
        triggerAsyncUpdate();
    }
}

void PluginScanSlaveProcess::handleConnectionMade()
{
    sendMessageToCoordinator (PluginScanMessages::createScanMessage (juce::XmlElement (PluginScanMessages::readyTag)));
}

void PluginScanSlaveProcess::handleConnectionLost()
{
    // Exits without running static destructors or exit handlers, including those of plug-in
    // modules still loaded.
    std::_Exit (0);
}

void PluginScanSlaveProcess::handleAsyncUpdate()
{
    // Several triggers can merge into one callback, so each callback empties the queue.
    for (;;)
    {
        std::unique_ptr<juce::XmlElement> request;

        {
            // Held only to take one request, so that new messages can be queued during a long
            // scan.
            const juce::ScopedLock sl (lock);

            if (pendingRequests.isEmpty())
                return;

            request.reset (pendingRequests.removeAndReturn (0));
        }

        std::unique_ptr<juce::XmlElement> reply;

        try
        {
            ScopedFaultExit faultExits;
            reply = handleRequest (*request);
        }
        catch (...)
        {
            // No reply is sent for this request; the process ends with a non-zero code instead.
            std::_Exit (1);
        }

        if (reply != nullptr)
            sendMessageToCoordinator (PluginScanMessages::createScanMessage (*reply));
    }
}

// Null, and so no answer, for any tag but SCAN. An unknown format still gets a FOUND without
// children, which the waiting side takes as "no plugins found" and not as a failure.
std::unique_ptr<juce::XmlElement> PluginScanSlaveProcess::handleRequest (const juce::XmlElement& request)
{
    if (! request.getTagName().equalsIgnoreCase (PluginScanMessages::scanTag))
        return {};

    auto reply = std::make_unique<juce::XmlElement> (PluginScanMessages::foundTag);
    // The waiting thread picks out its reply by this number.
    reply->setAttribute ("id", request.getStringAttribute ("id").getIntValue());

    const auto file = request.getStringAttribute ("file");
    const auto type = request.getStringAttribute ("type");

    if (auto* format = findFormat (type))
    {
        // Each format and path pair is searched once per process: a second request with the same
        // two goes straight to the file.
        const auto path = request.getStringAttribute ("path");

        // The format loaded its own folders when it was made.
        if (path.isNotEmpty() && path != format->getDefaultLocationsToSearch().toString()
             && searchedPaths.addIfNotAlreadyThere (type + "|" + path))
            format->searchPathsForPlugins (juce::FileSearchPath (path), true, false);

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, file);

        for (auto* d : found)
        {
            mendLV2Texts (*d);
            reply->addChildElement (d->createXml().release());
        }
    }

    return reply;
}

// The returned format belongs to this object; null when no format has exactly this name.
juce::AudioPluginFormat* PluginScanSlaveProcess::findFormat (const juce::String& name)
{
    if (name == vst3.getName())
        return &vst3;

    // The LV2 format loads every installed bundle when it is made: only a request for it pays.
    if (otherFormats == nullptr)
    {
        otherFormats = std::make_unique<juce::AudioPluginFormatManager>();
        addHostedPluginFormats (*otherFormats);
    }

    for (auto* format : otherFormats->getFormats())
        if (format->getName() == name)
            return format;

    return nullptr;
}

//==============================================================================
bool startPluginScanSlaveIfRequested (const juce::String& commandLine)
{
    FERVALINE_CRASH_TRACER

    auto child = std::make_unique<PluginScanSlaveProcess>();

    // On false the unused child object is deleted here and the caller can go on with a normal
    // start.
    if (! child->initialiseFromCommandLine (commandLine, PluginScanMasterProcess::commandLineId,
                                            PluginScanMasterProcess::connectTimeoutMs))
        return false;

    getScanChild() = std::move (child);
    return true;
}

} // namespace fervaline_engine
