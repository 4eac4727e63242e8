/*
 * Sends a SCAN element for one plug-in to the child process and then polls until the matching
 * REPLY, a crash, a cancel or the deadline ends the wait. The request id ties the two steps
 * together: the caller passes the same number to both. The outcome tells the caller whether
 * another try makes sense, and the results list grows just when the reply names a picture.
 */
#include "PluginThumbnailScanMasterProcess.h"

#include <fervaline_engine/plugins/vst/fervaline_PluginScanMessages.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

using namespace fervaline_engine;

namespace
{
    juce::String describeElapsed (juce::Time start)
    {
        const auto took = juce::Time::getCurrentTime() - start;
        return took.inMilliseconds() < 1 ? juce::String ("0") : took.getDescription();
    }
}

PluginThumbnailScanMasterProcess::PluginThumbnailScanMasterProcess (const juce::File& exe, int connectionTimeoutMs)
    : ScanChildCoordinator (exe, { commandLineId, replyTag, "Launched Plugin Thumbnail Scan Process",
                                   "Failed to launch thumbnail child process", connectionTimeoutMs, "\r\n\r\n" })
{
}

PluginThumbnailScanMasterProcess::~PluginThumbnailScanMasterProcess() = default;

bool PluginThumbnailScanMasterProcess::sendScanRequest (const juce::PluginDescription& d, int requestId)
{
    juce::XmlElement scan (scanTag);
    scan.setAttribute ("id", requestId);

    // Without a description the SCAN still goes out; the child answers it with a REPLY that has no
    // "path".
    if (auto xml = d.createXml())
        scan.setAttribute ("description", xml->toString());

    return send (scan);
}

PluginThumbnailScanMasterProcess::Outcome PluginThumbnailScanMasterProcess::waitForReply (juce::StringArray& results, int requestId,
                                                                                         const juce::PluginDescription& d,
                                                                                         const std::function<bool()>& shouldStop,
                                                                                         int deadlineMs)
{
    const auto start = juce::Time::getCurrentTime();
    const auto id = d.createIdentifierString();

    for (;;)
    {
        // The reply is looked for before the crash and cancel checks, so an answer that has
        // already arrived still counts if the child has died since.
        if (auto reply = takeReply (requestId))
        {
            // Only a name: the child's text never names a file this process reads or shows whole.
            const auto name = reply->getStringAttribute ("path").fromLastOccurrenceOf ("/", false, false)
                                                                .fromLastOccurrenceOf ("\\", false, false);

            // "a/b\c.png" has been cut down to "c.png". A missing "path" or one ending in a slash
            // leaves an empty name; that still counts as replied, just without a picture.
            if (name.isNotEmpty() && name != "." && name != "..")
            {
                results.add (name);
                juce::Logger::writeToLog ("Added " + name + "  [" + describeElapsed (start) + "]");
            }
            else
            {
                juce::Logger::writeToLog ("Unable to thumbnail " + id + "  [" + describeElapsed (start) + "]");
            }

            return Outcome::replied;
        }

        if (hasCrashed())
        {
            logError ("Plugin crashed:  " + id);
            return Outcome::crashed;
        }

        // A child that is no longer launched counts as cancelled, not crashed, so the runner makes
        // no second try.
        if ((shouldStop != nullptr && shouldStop()) || ! isLaunched())
        {
            juce::Logger::writeToLog ("Plugin scan cancelled");
            return Outcome::cancelled;
        }

        if ((juce::Time::getCurrentTime() - start).inMilliseconds() > deadlineMs)
        {
            killAsCrashed();
            logError ("Plugin crashed:  " + id);
            return Outcome::crashed;
        }

        // The pause keeps the wait from spinning; a stop request or a reply is noticed about 10 ms
        // late at most.
        juce::Thread::sleep (10);
    }
}
