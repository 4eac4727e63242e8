/*
 * Asks the server for the address of the tutorial video and shows a small window with a link to
 * it. requestAndShow() reads the settings and queues a RequestJob; the job fetches the reply off
 * the message thread, has getVideoAddress() check it, and posts show() back to the message thread.
 * A failed request or a refused address is logged and no window appears, while a missing request
 * URL is reported to the user at once.
 */
#include "TutorialWindow.h"
#include "../ColourVariables.h"
#include "../../misc/AsyncURLCaller.h"
#include "../../misc/OpenWithSystemHandler.h"
#include "../../misc/WebAccess.h"

#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

//==============================================================================
class TutorialWindow::RequestJob  : public fervaline_engine::ThreadPoolJobWithProgress
{
public:
    // Both values are copied into the job, so it reads no settings while it runs.
    RequestJob (const juce::URL& requests, const juce::String& host)
        : ThreadPoolJobWithProgress (TRANS ("Fervaline Tutorial")), request (requests), serverHost (host)
    {
    }

    JobStatus runJob() override
    {
        AsyncURLCaller::Limits limits;
        limits.timeoutMs = requestTimeoutMs;
        juce::String whyNot;
        // The callback lets the fetch notice that the job has been asked to stop, instead of
        // holding it up until the reply or the time limit.
        auto reply = AsyncURLCaller::fetchXml (request.withParameter ("request", "getTutorialVideo"), true, limits, whyNot,
                                               [this] { return shouldExit(); });

        if (reply == nullptr)
            fervaline_engine::logError ("The tutorial request failed: " + whyNot);

        // Also called when the fetch failed: a null reply gives an empty address, and nothing is
        // shown.
        auto address = getVideoAddress (reply.get(), serverHost);

        if (address.isNotEmpty())
            juce::MessageManager::callAsync ([address] { show (juce::URL (address)); });

        return jobHasFinished;
    }

    ~RequestJob() override
    {
        // First: the manager's poll may call getProgress until the base's destructor runs, and
        // once this one has ended that is the base's pure function.
        removeFromManager();
    }

    // The job is a single request with no measurable steps, so it stays at 0 until it is finished.
    float getProgress() override    { return 0.0f; }

private:
    const juce::URL request;
    const juce::String serverHost;
};

//==============================================================================
TutorialWindow::TutorialWindow (const juce::URL& v)
    : video (v)
{
    setName (TRANS ("Fervaline Tutorial"));
    caption.setText (TRANS ("See Fervaline in action!"), juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (juce::Font (20.0f));
    caption.setColour (juce::Label::textColourId, textColour);
    addAndMakeVisible (caption);

    // The link opens through the desktop's handler, never the toolkit's shell-started browser.
    link.setButtonText (TRANS ("Watch the tutorial video in your web browser"));
    link.setFont (juce::Font (16.0f), false);
    link.setColour (juce::HyperlinkButton::textColourId, glow);
    // Shows the full address, parameters included, so the user can see where the link leads before
    // clicking it.
    link.setTooltip (video.toString (true));
    link.onClick = [this] { openWithSystemHandler (video); };
    addAndMakeVisible (link);

    setSize (660, 390);
}

TutorialWindow::~TutorialWindow() = default;

void TutorialWindow::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);
}

void TutorialWindow::resized()
{
    auto r = getLocalBounds().reduced (20);
    // At 660 by 390 the area is 620 by 350 from y = 20. The caption's half is 175 high; the trim
    // is then a quarter of the 175 left, 43, so the caption runs from y = 63 to 195 and the link
    // starts right below it.
    caption.setBounds (r.removeFromTop (r.getHeight() / 2).withTrimmedTop (r.getHeight() / 4));
    link.setBounds (r.removeFromTop (30));
}

// Gives an address only if every check passes, else an empty string. A reply of another kind, or
// one without an address, is dropped silently; an address that is present but refused is logged.
juce::String TutorialWindow::getVideoAddress (const juce::XmlElement* reply, const juce::String& serverHost)
{
    if (reply == nullptr || ! reply->hasTagName ("TUTORIAL"))
        return {};

    // Trimmed before the checks, so that an attribute of blanks counts as absent and a leading
    // blank does not fail the https test.
    auto address = reply->getStringAttribute ("url").trim();

    if (address.isEmpty())
        return {};

    if (! address.startsWithIgnoreCase ("https://"))
    {
        fervaline_engine::logError ("The tutorial address is not https: " + address.quoted());
        return {};
    }

    // The scheme test alone would accept any host; this one also takes the configured server's
    // host into account.
    if (auto vetted = WebAccess::vetURL (address, serverHost); vetted.failed())
    {
        fervaline_engine::logError ("The tutorial address was refused: " + vetted.getErrorMessage());
        return {};
    }

    return address;
}

void TutorialWindow::requestAndShow()
{
    juce::URL requests;

    // Without a request URL no job is queued, and the user sees the reason, since this runs in
    // direct answer to their action.
    if (auto found = WebAccess::getAppRequestsURL (requests); found.failed())
    {
        fervaline_engine::GlobalFunctions::showWarningMessage (TRANS ("Fervaline Tutorial"), found.getErrorMessage());
        return;
    }

    WebAccess::Server server;
    WebAccess::parseServer (fervaline_engine::GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::appRequestsHost).toString().trim(), server);

    // Without a job manager the request is dropped and no window follows.
    if (auto* jobs = fervaline_engine::BackgroundJobManager::getInstance())
        jobs->addJob (new RequestJob (requests, server.host), true);
}

void TutorialWindow::show (const juce::URL& v)
{
    juce::DialogWindow::LaunchOptions options;
    // The dialog owns the content and deletes it on closing, which is why nothing here keeps a
    // pointer to it.
    options.content.setOwned (new TutorialWindow (v));
    options.dialogTitle = TRANS ("Fervaline Tutorial");
    options.dialogBackgroundColour = containerBackground;
    options.componentToCentreAround = juce::TopLevelWindow::getActiveTopLevelWindow();
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    // Returns at once without a modal loop, so this also works where modal loops are not
    // permitted.
    options.launchAsync();
}
