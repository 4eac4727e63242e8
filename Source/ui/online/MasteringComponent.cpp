/*
 * Runs the mastering window: it gets a ticket, uploads the source file, asks for the master and
 * shows the service's page, then catches the link to the finished file and saves it into the
 * project. Network requests run in background jobs whose answers return to the message thread,
 * while the upload and the download block there behind their own progress windows. The window may
 * be closed during any of these waits, so callbacks hold safe pointers and test them before
 * touching the component. The ticket kept by the browser part links the two halves, as it decides
 * which page addresses are downloads.
 */
#include "MasteringComponent.h"
#include "MarketplaceDownloads.h"
#include "OnlineMasteringService.h"
#include "../ColourVariables.h"
#include "../OwnedDialogWindow.h"

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace OnlineMastering
{

namespace
{
    // Empty until a chooser is installed, and empty means that the real dialog is used.
    SaveChooser& installedSaveChooser()
    {
        static SaveChooser chooser;
        return chooser;
    }

    void chooseFileToSave (const juce::File& suggestion, std::function<void (const juce::File&)> chosen)
    {
        if (auto& chooser = installedSaveChooser())
            return chooser (suggestion, std::move (chosen));

        // launchAsync returns at once, so the callback holds a share of the dialog to keep it
        // alive until the user has answered. The filter follows the suggestion: ".wav" gives
        // "*.wav", and no extension gives "*".
        auto dialog = std::make_shared<juce::FileChooser> (TRANS ("Please select the file you want to save..."), suggestion,
                                                           "*" + suggestion.getFileExtension());
        dialog->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                               | juce::FileBrowserComponent::warnAboutOverwriting,
                             [dialog, chosen] (const juce::FileChooser& fc)
                             {
                                 // Not from inside the dialog's ending: the download and its
                                 // message run modal loops of their own, and the toolkit's list of
                                 // modal windows being walked here must not change under it.
                                 juce::MessageManager::callAsync ([chosen, result = fc.getResult()] { chosen (result); });
                             });
    }

    /** Runs a function on a worker and hands its answer back on the message thread. */
    class RequestJob  : public ThreadPoolJobWithProgress
    {
    public:
        RequestJob (std::function<juce::var()> w, std::function<void (juce::var)> d)
            : ThreadPoolJobWithProgress (TRANS ("Mastering online")), work (std::move (w)), done (std::move (d)) {}

        JobStatus runJob() override
        {
            auto answer = work();
            // The message carries its own copies of the callback and the answer, so it doesn't
            // depend on the job still existing when it is delivered.
            juce::MessageManager::callAsync ([d = done, answer] { d (answer); });
            return jobHasFinished;
        }

    private:
        std::function<juce::var()> work;
        std::function<void (juce::var)> done;
    };

    // The work function runs off the message thread and must not touch components; anything that
    // does belongs in the second function.
    void runRequests (std::function<juce::var()> work, std::function<void (juce::var)> done)
    {
        BackgroundJobManager::getInstance()->addJob (new RequestJob (std::move (work), std::move (done)), true);
    }

    // A missing name and a value that is no object both come back as null, so callers need a
    // single test for a request that failed.
    juce::DynamicObject::Ptr objectIn (const juce::var& v, const char* name)
    {
        return v[name].getDynamicObject();
    }
}

// Hands back the chooser that was installed before, so that a caller can restore it afterwards.
SaveChooser setSaveChooser (SaveChooser chooser)
{
    auto previous = std::move (installedSaveChooser());
    installedSaveChooser() = std::move (chooser);
    return previous;
}

juce::File suggestMasteredFile (const juce::File& source, const juce::String& link, const juce::File& folder)
{
    // The link is outside input: neither part may name a folder or climb out of this one.
    const auto name = getMasteredFileName (link);
    // Example: a link ending in "/mastered/Song.wav" gives ".wav", and a name without a dot is
    // itself taken as the extension. With the source "Mix.aif" the suggestion becomes "Mix
    // (mastered).wav".
    auto extension = name.containsChar ('.') ? name.fromLastOccurrenceOf (".", true, false) : name;
    extension = "." + MarketplaceDownloads::makeSafeFileName (extension.trimCharactersAtStart ("."));

    // Nothing left after the dot means no extension, instead of a name that ends in a bare dot.
    if (extension == ".")
        extension = {};

    auto prefix = MarketplaceDownloads::makeSafeFileName (source.getFileNameWithoutExtension() + " (mastered)");

    if (prefix.isEmpty())
        prefix = "(mastered)";

    return folder.getNonexistentChildFile (prefix, extension, false);
}

//==============================================================================
MasteringComponent::MasteringBrowserComponent::MasteringBrowserComponent (MasteringComponent& o)
    : owner (o)
{
}

void MasteringComponent::MasteringBrowserComponent::createView()
{
    // A second call keeps the existing view, and with it the page being shown.
    if (view != nullptr)
        return;

    // The callbacks live in the view and may be called late, so they go through a safe pointer.
    // With the component gone, a page is refused.
    juce::Component::SafePointer<MasteringBrowserComponent> self (this);
    WebView::Callbacks callbacks;
    callbacks.pageAboutToLoad = [self] (const juce::String& url) { return self != nullptr && self->pageAboutToLoad (url); };
    // A link that asks for a window of its own is opened in this same view.
    callbacks.newWindowAttemptingToLoad = [self] (const juce::String& url)
    {
        if (self != nullptr)
            self->goToURL (url);
    };

    view = WebView::create (std::move (callbacks));
    addAndMakeVisible (*view);
    // The component may have been given its size before the view existed, in which case the
    // earlier resized() had nothing to lay out.
    resized();
}

MasteringComponent::MasteringBrowserComponent::~MasteringBrowserComponent() = default;

void MasteringComponent::MasteringBrowserComponent::setTicket (juce::DynamicObject::Ptr t)  { ticket = t; }

void MasteringComponent::MasteringBrowserComponent::goToURL (const juce::String& url)
{
    // An address given before createView() is dropped, not remembered, so the view has to be made
    // first.
    if (view != nullptr)
        view->goToURL (url);
}

bool MasteringComponent::MasteringBrowserComponent::pageAboutToLoad (const juce::String& url)
{
    // Without a ticket no address counts as a mastered file, so every page simply loads.
    if (! isMasteredFileURL (url, ticket))
        return true;

    // After the view's question has been answered: the download shows its own windows.
    juce::Component::SafePointer<MasteringBrowserComponent> self (this);
    juce::MessageManager::callAsync ([self, url]
    {
        if (self != nullptr)
            self->downloadMasteredFile (url);
    });

    return false;
}

void MasteringComponent::MasteringBrowserComponent::downloadMasteredFile (const juce::String& url)
{
    const auto source = owner.getSourceFile();
    auto folder = source.getParentDirectory();

    // The source's folder may be gone or read-only, and then the desktop is suggested instead.
    if (! folder.isDirectory() || ! folder.hasWriteAccess())
        folder = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);

    // The callback needs the owner only, and the owner can be destroyed while the save dialog is
    // open.
    juce::Component::SafePointer<MasteringComponent> safeOwner (&owner);
    chooseFileToSave (suggestMasteredFile (source, url, folder), [safeOwner, url] (const juce::File& chosen)
    {
        // A dismissed dialog arrives as an empty File; the window stays open and the link can be
        // clicked again.
        if (safeOwner == nullptr || chosen == juce::File())
            return;

        // This call runs a modal progress window, during which the mastering window may go away,
        // hence the second test of the pointer in both branches. A cancelled download is a failed
        // result too, so it also closes the window.
        if (auto result = downloadMaster (juce::URL (url), chosen); result.wasOk())
        {
            if (safeOwner != nullptr)
                safeOwner->downloadComplete (chosen);
        }
        else
        {
            juce::Logger::writeToLog ("*** ERROR: The mastered file was not downloaded: " + result.getErrorMessage());

            if (safeOwner != nullptr)
                safeOwner->closeWindow();
        }
    });
}

void MasteringComponent::MasteringBrowserComponent::resized()
{
    if (view != nullptr)
        view->setBounds (getLocalBounds());
}

//==============================================================================
MasteringComponent::MasteringComponent (ProjectItem::Ptr i)
    : item (i), sourceFile (i != nullptr ? i->getSourceFile() : juce::File())
{
    GlobalFunctions::setBrowserEmulationMode (11000);
    setOpaque (true);
    browser = std::make_unique<MasteringBrowserComponent> (*this);
    addAndMakeVisible (*browser);

    // The view comes once the window holding this has its final native window: the toolkit
    // makes a new one when a window turns always-on-top or resizable, and the view's process,
    // embedded in the old one, dies with it.
    juce::Component::SafePointer<MasteringComponent> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self == nullptr)
            return;

        // The order matters: goToURL() does nothing without a view, and the root page gives the
        // user something to see while the first requests are running.
        self->browser->createView();

        if (auto root = getWidgetRootURL(); ! root.isEmpty())
            self->browser->goToURL (root.toString (true));

        self->startMastering();
    });
}

MasteringComponent::~MasteringComponent() = default;

void MasteringComponent::startMastering()
{
    // Until the new ticket arrives, no link may be matched against an old one.
    browser->setTicket (nullptr);
    // The worker gets its own copy of the file, so it never reaches into a component that may be
    // destroyed meanwhile.
    const auto file = sourceFile;
    juce::Component::SafePointer<MasteringComponent> self (this);

    runRequests ([file]
    {
        auto answers = new juce::DynamicObject();

        // The second request needs the id from the first, so both run in order in one job. The
        // answer holds both objects, the ticket alone, or neither, depending on how far it came.
        if (auto ticket = fetchJSONObject (getTicketURL ({})))
        {
            answers->setProperty ("ticket", ticket.get());

            if (auto upload = fetchJSONObject (getUploadURL (ticket, file)))
                answers->setProperty ("upload", upload.get());
        }

        return juce::var (answers);
    },
    [self] (juce::var answers)
    {
        if (self == nullptr)
            return;

        auto ticket = objectIn (answers, "ticket");

        // Without a ticket the steps end here and the root page stays in view.
        if (ticket == nullptr)
            return;

        // Set before the upload, and even when the upload request got no answer, so that links on
        // the page can be recognised from now on.
        self->browser->setTicket (ticket);

        if (auto upload = objectIn (answers, "upload"))
            self->uploadAndMaster (ticket, upload);
    });
}

void MasteringComponent::uploadAndMaster (juce::DynamicObject::Ptr ticket, juce::DynamicObject::Ptr uploadReply)
{
    // Blocks behind the progress window until the file is sent. The master request follows only on
    // success, as the service has nothing to work on before that; a failure or a cancel closes the
    // window.
    if (auto uploaded = uploadFile (uploadReply, sourceFile); uploaded.failed())
    {
        juce::Logger::writeToLog ("*** ERROR: The file was not uploaded for mastering: " + uploaded.getErrorMessage());
        closeWindow();
        return;
    }

    juce::Component::SafePointer<MasteringComponent> self (this);
    // The var takes its own reference to the reply before the temporary pointer lets go, which
    // keeps the object alive on its way to the message thread.
    runRequests ([ticket] { return juce::var (fetchJSONObject (getMasterURL (ticket)).get()); },
                 [self] (juce::var reply)
                 {
                     if (self != nullptr)
                         if (auto* master = reply.getDynamicObject())
                             self->showWidgetPage (master);
                 });
}

void MasteringComponent::showWidgetPage (juce::DynamicObject::Ptr masterReply)
{
    // The address is written out with its parameters because the affiliate id, when set, travels
    // as one. An empty address leaves the current page in place.
    if (auto page = getWidgetURL (masterReply); ! page.isEmpty())
        browser->goToURL (page.toString (true));
}

void MasteringComponent::downloadComplete (const juce::File& downloaded)
{
    // Each of these cases leaves the window open and the project untouched.
    if (downloaded.getFullPathName().isEmpty() || ! downloaded.existsAsFile() || item == nullptr)
        return;

    auto project = item->findOwningProject();

    if (project == nullptr)
        return;

    auto newItem = project->createNewItem (downloaded, "wave", downloaded.getFileNameWithoutExtension().trim(),
                                           TRANS ("Mastered online"), 3, true);

    if (newItem == nullptr)
    {
        ApplicationServices::get().showWarningMessage (TRANS ("Unable to Create Project Item"),
                                                       TRANS ("The downloaded file was unable to be added to the project"));
        return;
    }

    // The close is only posted and can take effect while the box below waits for an answer. From
    // here on the code uses just the argument and no member.
    closeWindow();

    if (ApplicationServices::get().showOkCancelBox (TRANS ("Download Complete"),
                                                    TRANS ("The mastered file can be found Project's Exported list") + "\n"
                                                      + downloaded.getFullPathName(),
                                                    TRANS ("Show File"), TRANS ("OK")))
        downloaded.revealToUser();
}

void MasteringComponent::closeWindow()
{
    // The window owns this component, so deleting it directly would destroy the object whose
    // method is running. The deletion is posted instead, and the safe pointer makes a second
    // request, or a window closed in the meantime, harmless.
    if (auto* window = findParentComponentOfClass<OwnedDialogWindow>())
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OwnedDialogWindow> (window)]
        {
            if (safe != nullptr)
                delete safe.getComponent();
        });
}

void MasteringComponent::paint (juce::Graphics& g)
{
    // The component is declared opaque, so it must cover its whole area, including the border
    // around the browser.
    g.fillAll (containerBackground);
}

void MasteringComponent::resized()
{
    // The browser is made in the constructor before any size is set, so it exists here. At 800 by
    // 600 it gets 790 by 590, placed at 5, 5.
    browser->setBounds (getLocalBounds().reduced (5));
}

//==============================================================================
void showMasteringWindow (ProjectItem& item)
{
    // The window takes ownership of the content, and the content's constructor has already posted
    // the making of the view. That message can't run before this function returns to the message
    // loop, so the window calls below all come first.
    auto* content = new MasteringComponent (&item);
    content->setSize (800, 600);

    OwnedDialogWindow::Options options;
    options.title = TRANS ("Master Online");
    options.background = containerBackground;
    options.escapeKeyCloses = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    options.positionSettingKey = windowPositionSetting;     // the window's own store: a user setting

    auto* window = new OwnedDialogWindow (content, options);

    window->setAlwaysOnTop (true);
    window->setVisible (true);
    AsyncFocusGrabber::post (*content);

    // Entering the modal state returns at once, without a loop of its own. The last argument
    // leaves the window undeleted when the state ends, so its deletion lies elsewhere, as in
    // closeWindow().
    if (! window->isCurrentlyModal())
        window->enterModalState (true, nullptr, false);
}

} // namespace OnlineMastering
