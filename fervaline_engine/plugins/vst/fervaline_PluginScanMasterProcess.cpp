/*
 * Each scan is one request and one wait: a caller sends a SCAN element carrying an id, then polls
 * under that id until a reply, a crash, a stop request or the timeout ends the wait. Launching,
 * the connection and the store of replies come from the base class. Several threads may wait at
 * once on the one child, so a timeout in one wait kills the child for them all.
 */
#include "fervaline_PluginScanMasterProcess.h"
#include "fervaline_PluginScanMessages.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    // Non-path identifiers must match exactly. For a request of /p/A.vst3, /p/A.vst3/Contents/x
    // passes and /p/B.vst3 does not.
    bool isInside (const juce::String& described, const juce::String& requested)
    {
        if (described == requested)
            return true;

        // A bundle (or shell) lists the plug-ins inside it.
        return juce::File::isAbsolutePath (described) && juce::File::isAbsolutePath (requested)
                && juce::File (described).isAChildOf (juce::File (requested));
    }
}

PluginScanMasterProcess::PluginScanMasterProcess (const juce::File& exe)
    : ScanChildCoordinator (exe, { commandLineId, PluginScanMessages::foundTag, "Launched Plugin Scan Process",
                                   "Failed to launch child process", connectTimeoutMs })
{
}

PluginScanMasterProcess::~PluginScanMasterProcess() = default;

bool PluginScanMasterProcess::sendScanRequest (const juce::String& formatName, const juce::String& file, int requestId,
                                               const juce::String& searchPath)
{
    juce::XmlElement scan (PluginScanMessages::scanTag);
    scan.setAttribute ("id", requestId);
    scan.setAttribute ("type", formatName);
    scan.setAttribute ("file", file);

    // Without the attribute the child reads an empty path and does no extra folder search.
    if (searchPath.isNotEmpty())
        scan.setAttribute ("path", searchPath);
    return send (scan);
}

bool PluginScanMasterProcess::waitForScanResult (int requestId, const juce::String& file, const juce::String& formatName,
                                                 juce::OwnedArray<juce::PluginDescription>& results,
                                                 int replyTimeoutMs, const ShouldStop& shouldStop)
{
    const auto start = juce::Time::getCurrentTime();

    for (;;)
    {
        // Looked for before the crash and stop tests, so a reply that has already arrived is still
        // used.
        if (auto reply = takeReply (requestId))
        {
            // An empty reply is a finished scan, so the result is still true.
            if (reply->getNumChildElements() == 0)
                juce::Logger::writeToLog ("No plugins found in: " + file);

            for (auto* child : reply->getChildIterator())
            {
                juce::PluginDescription d;

                if (! d.loadFromXml (*child))
                    continue;

                if (! isInside (d.fileOrIdentifier, file))
                {
                    logError ("Ignored \"" + d.name + "\" (" + d.fileOrIdentifier + "): the scan of " + file + " reported it");
                    continue;
                }

                d.lastInfoUpdateTime = juce::Time::getCurrentTime();
                // Appended to what the caller already holds; the array owns the copy.
                results.add (new juce::PluginDescription (d));

                const auto took = juce::Time::getCurrentTime() - start;
                juce::Logger::writeToLog ("Added " + formatName + ": " + d.name + "  ["
                                            + (took.inMilliseconds() < 1 ? juce::String ("0") : took.getDescription()) + "]");
            }

            return true;
        }

        // Tested before isLaunched() so that a lost child is logged against its file and not as a
        // cancelled scan.
        if (hasCrashed())
        {
            logError ("Plugin crashed:  " + file);
            return false;
        }

        if ((shouldStop != nullptr && shouldStop()) || ! isLaunched())
        {
            juce::Logger::writeToLog ("Plugin scan cancelled");
            return false;
        }

        // A module that hangs its scanner would otherwise hold the scan for ever.
        if ((juce::Time::getCurrentTime() - start).inMilliseconds() > replyTimeoutMs)
        {
            logError ("Plugin scan timed out after " + juce::String (replyTimeoutMs) + " ms:  " + file);
            // Set before the kill, so a thread that sees this crash already finds hasTimedOut()
            // true.
            timedOut = true;
            killAsCrashed();
            return false;
        }

        juce::Thread::sleep (10);
    }
}

} // namespace fervaline_engine
