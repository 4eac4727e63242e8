/*
 * Fetches the current version as XML on a background job, compares it with the running one and
 * shows the outcome on the message thread. The two threads take turns: postAndWait() posts a step,
 * handleMessage() carries it out and signals, and then the job goes on. latestVersion and
 * downloadAddress are written before the step that shows them is posted, which is how they cross
 * threads without a lock. parseVersionNumber() turns a version into one integer, used both for the
 * comparison and to remember a version the user wants no more questions about.
 */
#include "UpdateChecker.h"

#include "misc/AsyncURLCaller.h"
#include "misc/OpenWithSystemHandler.h"
#include "misc/WebAccess.h"
#include "ui/firstrun/FirstRunSetup.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    // Used as text, for the request and as the fallback for a reply without a version; the
    // comparison itself uses VersionCodes::thisVersion.
    constexpr const char* runningVersion = FERVALINE_VERSION_STRING;
    constexpr int waitSliceMs = 500;

    juce::int64 tokenValue (const juce::StringArray& tokens, int index)
    {
        const auto token = tokens[index].trim();
        // An index past the end gives an empty string, which containsOnly() accepts, hence the
        // second test. Signs and letters are refused, so "-1" and "2b" both count as 0 and no part
        // is negative.
        return token.containsOnly ("0123456789") && token.isNotEmpty() ? token.getLargeIntValue() : 0;
    }
}

//==============================================================================
void UpdateChecker::startUpdateCheck (bool userRequested)
{
    juce::URL requests;

    if (auto found = WebAccess::getAppRequestsURL (requests); found.failed())
    {
        // At start-up an unset server is no news; asked for, it says the service is off.
        if (userRequested)
            ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::info, TRANS ("Check for updates"),
                                                       found.getErrorMessage());
        return;
    }

    // Without a job manager no job is created and the request ends here silently.
    if (auto* jobs = BackgroundJobManager::getInstance())
        jobs->addJob (new CheckForUpdatesJob (userRequested), true);
}

juce::int64 UpdateChecker::parseVersionNumber (const juce::String& text)
{
    auto tokens = juce::StringArray::fromTokens (text, ",.", {});
    // Empty tokens are dropped before the parts are counted, so "7..1" is read as "7.1".
    tokens.removeEmptyStrings();

    auto code = (tokenValue (tokens, 0) << 16) + (tokenValue (tokens, 1) << 8) + tokenValue (tokens, 2);

    if (tokens.size() > 3)
        code = code * 256 + tokenValue (tokens, 3);

    return code;
}

juce::String UpdateChecker::getVersionRequest()
{
    // A running version of "7.2.1" would ask for "versionF7".
    return "versionF" + juce::String (runningVersion).upToFirstOccurrenceOf (".", false, false);
}

//==============================================================================
struct UpdateChecker::CheckForUpdatesJob::UpdateMessage  : public juce::Message
{
    explicit UpdateMessage (UpdateMessageType t) : type (t) {}
    const UpdateMessageType type;
};

UpdateChecker::CheckForUpdatesJob::CheckForUpdatesJob (bool requested)
    : ThreadPoolJobWithProgress (TRANS ("Checking for updates")),
      userRequested (requested)
{
}

UpdateChecker::CheckForUpdatesJob::~CheckForUpdatesJob()
{
    // Called here rather than left to a base class, while this class's members and its
    // getProgress() override still exist.
    removeFromManager();
}

juce::ThreadPoolJob::JobStatus UpdateChecker::CheckForUpdatesJob::runJob()
{
    checkForUpdates();
    return jobHasFinished;
}

void UpdateChecker::CheckForUpdatesJob::checkForUpdates()
{
    juce::Logger::writeToLog ("Starting checking for updates");

    // Nothing goes on before the message thread delivers messages.
    postAndWait (ping);
    progress = 0.25f;

    juce::URL requests;
    juce::String whyNot;
    std::unique_ptr<juce::XmlElement> reply;

    if (WebAccess::getAppRequestsURL (requests).wasOk())
        reply = AsyncURLCaller::fetchXml (requests.withParameter ("request", getVersionRequest()), true, {}, whyNot,
                                          [this] { return shouldExit(); });

    // Comes before the reply is examined, so that a cancelled fetch isn't reported as an
    // unreachable server.
    if (shouldExit())
        return;

    if (reply == nullptr || ! reply->hasTagName ("FERVALINE_VERSION"))
    {
        if (reply != nullptr)
            whyNot = "the reply is <" + reply->getTagName() + ">";

        juce::Logger::writeToLog ("The update check could not read the server's reply: " + whyNot);

        if (userRequested)
        {
            progress = 0.9f;
            postAndWait (cantReachServer);
        }

        return;
    }

    latestVersion = reply->getStringAttribute ("version", runningVersion);
    downloadAddress = reply->getStringAttribute ("url");
    const auto latest = parseVersionNumber (latestVersion);
    progress = 0.5f;

    // The code saved by "Don't ask me about this version again". With 459265 (7.2.1) saved, 7.2.1
    // raises no box at start-up, but 7.2.2, which is 459266, does.
    const auto lastNag = (juce::int64) (int) GlobalFunctions::getSettingValue (SettingKeys::lastVersionNag);

    if (latest > VersionCodes::thisVersion && latest > lastNag)
        postAndWait (newVersionAvailable);
    else if (userRequested)
        postAndWait (noNewVersion);

    progress = 0.9f;
    juce::Logger::writeToLog ("Finished checking for updates");
}

void UpdateChecker::CheckForUpdatesJob::postAndWait (UpdateMessageType type)
{
    // Must run on the job's thread: the message thread would be waiting for a message that only it
    // can deliver. A box may stay open indefinitely, so the wait is cut into slices and a cancel
    // is noticed within about half a second.
    postMessage (new UpdateMessage (type));

    while (! messageHandled.wait (waitSliceMs))
        if (shouldExit())
            return;
}

void UpdateChecker::CheckForUpdatesJob::handleMessage (const juce::Message& message)
{
    auto* update = dynamic_cast<const UpdateMessage*> (&message);
    auto& services = ApplicationServices::get();

    // A message of another type is treated as a ping: nothing is shown, but the waiting job is
    // still released.
    switch (update != nullptr ? update->type : ping)
    {
        case cantReachServer:
            services.showMessageBox (ApplicationServices::BoxType::warning,
                                     TRANS ("Couldn't Reach ") + WebAccess::getWebsiteDisplayName(),
                                     TRANS ("There was an problem contacting the Fervaline website, please check your Internet connection and try again"));
            alertResult = 0;
            break;

        case newVersionAvailable:
            showNewVersionAlert();
            break;

        case noNewVersion:
            services.showWarningMessage (TRANS ("No Updates Available"), TRANS ("You are running the latest version of Fervaline"));
            break;

        case ping:
            break;
    }

    // Every case has to reach this line, or the job would wait until it is cancelled. The event
    // resets itself when a wait succeeds, so each signal releases one step.
    messageHandled.signal();
}

void UpdateChecker::CheckForUpdatesJob::showNewVersionAlert()
{
    const auto message = TRANS ("There is a new version of Fervaline available for download v" + latestVersion + "\r\n"
                                "Click the button below to go to the Fervaline website where you can download the new version.");
    bool dontAskAgain = false;

    // Escape means "Later": a key pressed to get rid of the box must not start a download.
    const auto later = ApplicationServices::get().showQuestionWithTickBox (TRANS ("New Version Available!"), message,
                                                                           userRequested ? juce::String() : TRANS ("Don't ask me about this version again"),
                                                                           TRANS ("Later"), TRANS ("Download"), dontAskAgain, true);
    alertResult = later ? 1 : 0;

    if (dontAskAgain)
        GlobalFunctions::setSettingValue (SettingKeys::lastVersionNag, (int) juce::jlimit ((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max(),
                                                                                           parseVersionNumber (latestVersion)));

    if (later)
        return;

    // Only a page of the server that was asked, with nothing in it a shell or browser could misread.
    juce::URL requests;

    if (WebAccess::getAppRequestsURL (requests).failed())
        return;

    // The address came with the reply, so it is measured against the domain of the configured
    // server before anything opens it.
    if (auto vetted = WebAccess::vetURL (downloadAddress, requests.getDomain()); vetted.failed())
    {
        logError ("The update's download page was refused: " + vetted.getErrorMessage());
        return;
    }

    openWithSystemHandler (juce::URL (downloadAddress));
}
