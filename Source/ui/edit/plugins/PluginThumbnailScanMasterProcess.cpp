#include "PluginThumbnailScanMasterProcess.h"

#include <fervaline_engine/plugins/vst/fervaline_PluginScanMessages.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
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

PluginThumbnailScanMasterProcess::PluginThumbnailScanMasterProcess (const juce::File& exe)  : executable (exe) {}

PluginThumbnailScanMasterProcess::~PluginThumbnailScanMasterProcess()
{
    killWorkerProcess();
}

bool PluginThumbnailScanMasterProcess::ensureLaunched()
{
    if (launched)
        return true;

    crashed = false;
    ready = false;

    // As with the plug-in scanner: the launch reports success before the child runs, so only its
    // READY says it does; its own output goes nowhere.
    if (executable.existsAsFile() && launchWorkerProcess (executable, commandLineId, connectTimeoutMs, 0))
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) connectTimeoutMs;

        while (! ready && ! crashed && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (5);

        if (! ready)
            killWorkerProcess();
    }

    launched = ready.load();

    if (launched)
    {
        juce::Logger::writeToLog ("----- Launched Plugin Thumbnail Scan Process");
        return true;
    }

    logError ("Failed to launch thumbnail child process");

    if (! std::exchange (warningShown, true))
        ApplicationServices::get().showWarningMessage (TRANS ("Plugin Scanning..."),
            TRANS ("There are some problems in launching a child-process to scan for plugins.") + "\r\n\r\n"
              + TRANS ("If you have a virus-checker or firewall running, you may need to temporarily disable it for the scan to work correctly."));

    return false;
}

bool PluginThumbnailScanMasterProcess::sendScanRequest (const juce::PluginDescription& d, int requestId)
{
    juce::XmlElement scan (scanTag);
    scan.setAttribute ("id", requestId);

    if (auto xml = d.createXml())
        scan.setAttribute ("description", xml->toString());

    return launched && sendMessageToWorker (PluginScanMessages::createScanMessage (scan));
}

void PluginThumbnailScanMasterProcess::handleMessageFromWorker (const juce::MemoryBlock& message)
{
    auto xml = PluginScanMessages::parse (message);

    if (xml == nullptr)
        return;

    if (xml->getTagName().equalsIgnoreCase (PluginScanMessages::readyTag))
    {
        ready = true;
    }
    else if (xml->getTagName().equalsIgnoreCase (replyTag))
    {
        const juce::ScopedLock sl (repliesLock);
        replies.add (xml.release());
    }
}

void PluginThumbnailScanMasterProcess::handleConnectionLost()
{
    crashed = true;
    launched = false;
}

std::unique_ptr<juce::XmlElement> PluginThumbnailScanMasterProcess::takeReply (int requestId)
{
    const juce::ScopedLock sl (repliesLock);

    for (int i = replies.size(); --i >= 0;)
        if (replies.getUnchecked (i)->getStringAttribute ("id").getIntValue() == requestId)
            return std::unique_ptr<juce::XmlElement> (replies.removeAndReturn (i));

    return {};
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
        if (auto reply = takeReply (requestId))
        {
            // Only a name: the child's text never names a file this process reads or shows whole.
            const auto name = reply->getStringAttribute ("path").fromLastOccurrenceOf ("/", false, false)
                                                                .fromLastOccurrenceOf ("\\", false, false);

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

        if (crashed)
        {
            logError ("Plugin crashed:  " + id);
            return Outcome::crashed;
        }

        if ((shouldStop != nullptr && shouldStop()) || ! launched)
        {
            juce::Logger::writeToLog ("Plugin scan cancelled");
            return Outcome::cancelled;
        }

        if ((juce::Time::getCurrentTime() - start).inMilliseconds() > deadlineMs)
        {
            killWorkerProcess();
            crashed = true;
            launched = false;
            logError ("Plugin crashed:  " + id);
            return Outcome::crashed;
        }

        juce::Thread::sleep (10);
    }
}
