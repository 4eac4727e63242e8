#include "fervaline_PluginScanMasterProcess.h"
#include "fervaline_PluginScanMessages.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    bool isInside (const juce::String& described, const juce::String& requested)
    {
        if (described == requested)
            return true;

        // A bundle (or shell) lists the plug-ins inside it.
        return juce::File::isAbsolutePath (described) && juce::File::isAbsolutePath (requested)
                && juce::File (described).isAChildOf (juce::File (requested));
    }
}

PluginScanMasterProcess::PluginScanMasterProcess (const juce::File& exe)  : executable (exe) {}

PluginScanMasterProcess::~PluginScanMasterProcess()
{
    killWorkerProcess();
}

bool PluginScanMasterProcess::launchScanner()
{
    const juce::ScopedLock sl (launchLock);

    if (launched)
        return true;

    crashed = false;
    ready = false;

    // The child's own output goes nowhere: a module that prints a lot must not fill a pipe
    // nobody reads and stall the scan.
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
        juce::Logger::writeToLog ("----- Launched Plugin Scan Process");
        return true;
    }

    logError ("Failed to launch child process");

    if (! std::exchange (warningShown, true))
        ApplicationServices::get().showWarningMessage (TRANS ("Plugin Scanning..."),
            TRANS ("There are some problems in launching a child-process to scan for plugins.") + "\n\n"
              + TRANS ("If you have a virus-checker or firewall running, you may need to temporarily disable it for the scan to work correctly."));

    return false;
}

bool PluginScanMasterProcess::sendScanRequest (const juce::String& formatName, const juce::String& file, int requestId)
{
    juce::XmlElement scan (PluginScanMessages::scanTag);
    scan.setAttribute ("id", requestId);
    scan.setAttribute ("type", formatName);
    scan.setAttribute ("file", file);

    const juce::ScopedLock sl (launchLock);
    return launched && sendMessageToWorker (PluginScanMessages::createScanMessage (scan));
}

void PluginScanMasterProcess::handleMessageFromWorker (const juce::MemoryBlock& message)
{
    if (message.getSize() > PluginScanMessages::maxMessageSize)
    {
        // A broken child: it is not heard again.
        logError ("Plugin scan process sent " + juce::String ((juce::int64) message.getSize()) + " bytes in one message");
        crashed = true;
        launched = false;
        return;
    }

    auto xml = PluginScanMessages::parse (message);

    if (xml != nullptr && xml->getTagName().equalsIgnoreCase (PluginScanMessages::readyTag))
        ready = true;
    else if (xml != nullptr && xml->getTagName().equalsIgnoreCase (PluginScanMessages::foundTag))
    {
        const juce::ScopedLock sl (repliesLock);
        replies.add (xml.release());
    }
}

void PluginScanMasterProcess::handleConnectionLost()
{
    crashed = true;
    launched = false;
}

int PluginScanMasterProcess::getNumQueuedReplies() const
{
    const juce::ScopedLock sl (repliesLock);
    return replies.size();
}

std::unique_ptr<juce::XmlElement> PluginScanMasterProcess::takeReply (int requestId)
{
    const juce::ScopedLock sl (repliesLock);

    for (int i = replies.size(); --i >= 0;)
        if (replies.getUnchecked (i)->getStringAttribute ("id").getIntValue() == requestId)
            return std::unique_ptr<juce::XmlElement> (replies.removeAndReturn (i));

    return {};
}

bool PluginScanMasterProcess::waitForScanResult (int requestId, const juce::String& file, const juce::String& formatName,
                                                 juce::OwnedArray<juce::PluginDescription>& results,
                                                 int replyTimeoutMs, const ShouldStop& shouldStop)
{
    const auto start = juce::Time::getCurrentTime();

    for (;;)
    {
        if (auto reply = takeReply (requestId))
        {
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
                results.add (new juce::PluginDescription (d));

                const auto took = juce::Time::getCurrentTime() - start;
                juce::Logger::writeToLog ("Added " + formatName + ": " + d.name + "  ["
                                            + (took.inMilliseconds() < 1 ? juce::String ("0") : took.getDescription()) + "]");
            }

            return true;
        }

        if (crashed)
        {
            logError ("Plugin crashed:  " + file);
            return false;
        }

        if ((shouldStop != nullptr && shouldStop()) || ! launched)
        {
            juce::Logger::writeToLog ("Plugin scan cancelled");
            return false;
        }

        // A module that hangs its scanner would otherwise hold the scan for ever.
        if ((juce::Time::getCurrentTime() - start).inMilliseconds() > replyTimeoutMs)
        {
            logError ("Plugin scan timed out after " + juce::String (replyTimeoutMs) + " ms:  " + file);
            const juce::ScopedLock sl (launchLock);
            killWorkerProcess();
            crashed = true;
            launched = false;
            return false;
        }

        juce::Thread::sleep (10);
    }
}

} // namespace fervaline_engine
