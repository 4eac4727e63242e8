/*
 * Starts a child process for one role and pairs its replies with requests by id. The asking
 * threads launch, send and take replies, while the connection's thread stores replies and sets the
 * atomic flags that end the launch wait and gate sending.
 */
#include "fervaline_ScanChildCoordinator.h"
#include "fervaline_PluginScanMessages.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

ScanChildCoordinator::ScanChildCoordinator (const juce::File& exe, Role r)  : executable (exe), role (r) {}

ScanChildCoordinator::~ScanChildCoordinator()
{
    // Done here, while the members that the message handlers use still exist.
    killWorkerProcess();
}

bool ScanChildCoordinator::launch()
{
    // Held through the whole wait, so a second caller then finds the child launched. The message
    // handler must not take this lock, or READY could not get in before the timeout.
    const juce::ScopedLock sl (launchLock);

    if (launched)
        return true;

    // Cleared before the launch, since clearing them afterwards could wipe out an early READY.
    crashed = false;
    ready = false;

    // The child's own output goes nowhere: a module that prints a lot must not fill a pipe
    // nobody reads and stall the child. The toolkit's launch reports success before the child
    // has even started, so only its READY says that it runs.
    if (executable.existsAsFile() && launchWorkerProcess (executable, role.commandLineId, role.connectTimeoutMs, 0))
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) role.connectTimeoutMs;

        while (! ready && ! crashed && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (5);

        // A child that is merely slow must not run on beside the one a later call starts.
        if (! ready)
            killWorkerProcess();
    }

    launched = ready.load();

    if (launched)
    {
        juce::Logger::writeToLog (juce::String ("----- ") + role.launchedText);
        return true;
    }

    logError (role.failedText);

    // exchange returns the old value: false on the first failure, which shows the warning, and
    // true on later ones, which only log.
    if (! std::exchange (warningShown, true))
        ApplicationServices::get().showWarningMessage (TRANS ("Plugin Scanning..."),
            TRANS ("There are some problems in launching a child-process to scan for plugins.") + role.warningBreak
              + TRANS ("If you have a virus-checker or firewall running, you may need to temporarily disable it for the scan to work correctly."));

    return false;
}

bool ScanChildCoordinator::send (const juce::XmlElement& request)
{
    const juce::ScopedLock sl (launchLock);
    // Tested under the lock, so killAsCrashed can't end the connection between the test and the
    // send.
    return launched && sendMessageToWorker (PluginScanMessages::createScanMessage (request));
}

void ScanChildCoordinator::killAsCrashed()
{
    const juce::ScopedLock sl (launchLock);
    killWorkerProcess();
    crashed = true;
    launched = false;
}

void ScanChildCoordinator::handleMessageFromWorker (const juce::MemoryBlock& message)
{
    if (message.getSize() > PluginScanMessages::maxMessageSize)
    {
        // A broken child: it is not heard again.
        logError (juce::String (role.commandLineId) + " process sent " + juce::String ((juce::int64) message.getSize()) + " bytes in one message");
        // A launch still waiting for READY sees this flag, stops waiting and kills the child.
        crashed = true;
        launched = false;
        return;
    }

    auto xml = PluginScanMessages::parse (message);

    if (xml == nullptr)
        return;

    if (xml->getTagName().equalsIgnoreCase (PluginScanMessages::readyTag))
    {
        ready = true;
    }
    else if (xml->getTagName().equalsIgnoreCase (role.replyTag))
    {
        const juce::ScopedLock sl (repliesLock);
        replies.add (xml.release());
    }
}

void ScanChildCoordinator::handleConnectionLost()
{
    crashed = true;
    launched = false;
}

int ScanChildCoordinator::getNumQueuedReplies() const
{
    const juce::ScopedLock sl (repliesLock);
    return replies.size();
}

std::unique_ptr<juce::XmlElement> ScanChildCoordinator::takeReply (int requestId)
{
    const juce::ScopedLock sl (repliesLock);

    // Searches from the end, so of two replies with one id the later is taken and the earlier
    // stays. A reply without an id counts as 0.
    for (int i = replies.size(); --i >= 0;)
        if (replies.getUnchecked (i)->getStringAttribute ("id").getIntValue() == requestId)
            return std::unique_ptr<juce::XmlElement> (replies.removeAndReturn (i));

    return {};
}

} // namespace fervaline_engine
