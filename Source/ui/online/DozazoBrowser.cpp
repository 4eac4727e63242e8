#include "DozazoBrowser.h"
#include "Dozazo.h"
#include "MarketplaceAssetTypes.h"
#include "MarketplaceDownloads.h"
#include "MarketplaceSettingKeys.h"
#include "SecretStore.h"
#include "misc/SpinningWaitComponent.h"
#include "misc/WebAccess.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"
#include "../mainwindow/DozazoTab.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    constexpr const char* blankPage = "about:blank";
    constexpr const char* ownLinkPrefix = "fvlnmkpl";
    constexpr const char* installerWildcards = "*.exe;*.msi";
    constexpr int unloadDelayMs = 15000;

    bool isWebPage (const juce::String& url)
    {
        return url.startsWithIgnoreCase ("https://") || url.startsWithIgnoreCase ("http://");
    }

    /** "scheme://host[:port]" of an address; empty for one that is not a web page. */
    juce::String getOriginOf (const juce::String& url)
    {
        if (! isWebPage (url))
            return {};

        const auto scheme = url.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
        const auto rest = url.fromFirstOccurrenceOf ("://", false, false);
        const auto authority = rest.upToFirstOccurrenceOf ("/", false, false)
                                   .upToFirstOccurrenceOf ("?", false, false)
                                   .upToFirstOccurrenceOf ("#", false, false);
        return authority.isEmpty() ? juce::String() : scheme + "://" + authority.toLowerCase();
    }

    DozazoBrowser::DownloadStarter& installedDownloadStarter()
    {
        static DozazoBrowser::DownloadStarter starter;
        return starter;
    }

    /** Looks the stored credentials up off the message thread (the secret service may block). */
    class CredentialsJob  : public ThreadPoolJobWithProgress
    {
    public:
        using Callback = std::function<void (const juce::String& email, const juce::String& password)>;

        explicit CredentialsJob (Callback cb)
            : ThreadPoolJobWithProgress (TRANS ("Signing in to the marketplace")), callback (std::move (cb)) {}

        JobStatus runJob() override
        {
            auto& secrets = SecretStore::get();
            auto email = secrets.lookup (SecretStore::marketplaceEmail);
            auto password = secrets.lookup (SecretStore::marketplacePassword);
            juce::MessageManager::callAsync ([cb = callback, email, password] { cb (email, password); });
            return jobHasFinished;
        }

    private:
        Callback callback;
    };
}

//==============================================================================
class DozazoBrowser::Pimpl::UnloadTimer  : public juce::Timer
{
public:
    explicit UnloadTimer (Pimpl& p) : owner (p) {}

    void timerCallback() override
    {
        stopTimer();
        auto& o = owner;
        o.unloadTimer = nullptr;     // deletes this
        o.deleteBrowser();
    }

private:
    Pimpl& owner;
};

class DozazoBrowser::Pimpl::BrowserRecreater  : public juce::Timer
{
public:
    explicit BrowserRecreater (Pimpl& p) : owner (p)
    {
        if (owner.unloadAtOnce)
            owner.deleteBrowser();

        startTimer (100);
    }

    void timerCallback() override
    {
        // A view made while the tab is still being dragged would land in the drag image.
        if (owner.findParentComponentOfClass<MainWindow>() == nullptr
             || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            return;

        stopTimer();
        auto& o = owner;
        o.recreater = nullptr;       // deletes this
        o.createBrowser();
    }

private:
    Pimpl& owner;
};

//==============================================================================
DozazoBrowser::Pimpl::Pimpl (const juce::String& home, const juce::String& marker, bool unloadImmediately)
    : homeUrl (home), downloadMarker (marker), origin (getOriginOf (home)), unloadAtOnce (unloadImmediately)
{
    if (! unloadAtOnce)
    {
        createBrowser();
        goToCurrentUrl();
    }
}

DozazoBrowser::Pimpl::~Pimpl()
{
    unloadTimer = nullptr;
    recreater = nullptr;
    browser = nullptr;
}

void DozazoBrowser::Pimpl::createBrowser()
{
    unloadTimer = nullptr;
    const bool made = browser == nullptr;

    if (made)
    {
        juce::Component::SafePointer<Pimpl> self (this);
        WebView::Callbacks callbacks;
        callbacks.pageAboutToLoad = [self] (const juce::String& url) { return self != nullptr && self->handlePageAboutToLoad (url); };
        callbacks.newWindowAttemptingToLoad = [self] (const juce::String& url)
        {
            if (self != nullptr && self->browser != nullptr)
                self->browser->goToURL (url);
        };
        callbacks.viewFailed = [self]
        {
            if (self != nullptr && self->onViewFailed != nullptr)
                self->onViewFailed();
        };

        browser = WebView::create (std::move (callbacks));
    }

    if (isVisible())
    {
        if (browser->getParentComponent() != this)
            addAndMakeVisible (*browser);
        else if (! browser->isVisible())
            browser->setVisible (true);
    }

    if (made)
    {
        browser->setBounds (getLocalBounds());
        browser->parentHierarchyChanged();
        goToCurrentUrl();
    }
}

void DozazoBrowser::Pimpl::deleteBrowser()
{
    browser = nullptr;
    repaint();
}

void DozazoBrowser::Pimpl::goToCurrentUrl()
{
    if (! navigationGuard && (currentUrl.isEmpty() || currentUrl == blankPage))
    {
        currentUrl = homeUrl;

        if (GlobalFunctions::getUserSetting (MarketplaceSettingKeys::marketplaceAutologin))
            startSignIn();
    }

    if (browser != nullptr && currentUrl.isNotEmpty())
        browser->goToURL (currentUrl);
}

void DozazoBrowser::Pimpl::navigateTo (const juce::String& url)
{
    createBrowser();

    if (browser != nullptr)
        browser->goToURL (url);
}

//==============================================================================
void DozazoBrowser::Pimpl::startSignIn()
{
    juce::Component::SafePointer<Pimpl> self (this);
    BackgroundJobManager::getInstance()->addJob (new CredentialsJob ([self] (const juce::String& email, const juce::String& password)
    {
        if (self != nullptr)
            self->signInWith (email, password);
    }), true);
}

void DozazoBrowser::Pimpl::signInWith (const juce::String& email, const juce::String& password)
{
    // A restored page is not left for the sign-in.
    if (email.isEmpty() || password.isEmpty() || browser == nullptr || currentUrl != homeUrl)
        return;

    juce::SharedResourcePointer<Dozazo> marketplace;
    const auto loginUrl = marketplace->getLoginInfo().loginUrl;

    // The credentials go to the store's own site only.
    if (loginUrl.isEmpty() || getOriginOf (loginUrl) != origin)
    {
        juce::Logger::writeToLog ("Marketplace sign-in skipped: the service named no login page on the store's site");
        return;
    }

    signInToken = juce::Uuid().toString();     // letters and digits: unescaped in the page's address
    browser->goToURL (makeSignInPage (loginUrl, email, password, signInToken));
}

juce::String DozazoBrowser::Pimpl::makeSignInPage (const juce::String& loginUrl, const juce::String& email,
                                                   const juce::String& password, const juce::String& token)
{
    auto attribute = [] (const juce::String& text)
    {
        return text.replace ("&", "&amp;").replace ("\"", "&quot;").replace ("<", "&lt;").replace (">", "&gt;").replace ("'", "&#39;");
    };

    // The browser's form encoding escapes every value in the body; nothing lands in an address.
    const juce::String html = "<!DOCTYPE html><!--" + token + "--><html><body onload=\"document.forms[0].submit()\">"
                              "<form method=\"post\" action=\"" + attribute (loginUrl) + "\">"
                              "<input type=\"hidden\" name=\"useremail\" value=\"" + attribute (email) + "\">"
                              "<input type=\"hidden\" name=\"password\" value=\"" + attribute (password) + "\">"
                              "</form></body></html>";

    juce::String escaped;

    for (auto c : html.toStdString())
    {
        const auto byte = (unsigned char) c;

        if (juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) byte) && byte < 128)
            escaped << (char) byte;
        else
            escaped << '%' << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
    }

    return "data:text/html;charset=utf-8," + escaped;
}

//==============================================================================
bool DozazoBrowser::Pimpl::handlePageAboutToLoad (const juce::String& url)
{
    // The generated sign-in form: loaded, never recorded; any other data: page is refused.
    if (url.startsWithIgnoreCase ("data:"))
        return signInToken.isNotEmpty() && url.contains (signInToken);

    if (isDownloadUrl (url))
    {
        DozazoBrowser::startDownload (url);
        return false;
    }

    if (openMarketplaceLink (url))
        return false;

    pageLoading (url);
    return true;
}

void DozazoBrowser::Pimpl::pageLoading (const juce::String& url)
{
    if (navigationGuard)
        return;

    if (url.isEmpty())
    {
        if (origin.isNotEmpty())
            currentUrl = homeUrl;

        return;
    }

    // Only the store's own pages are remembered: the origin must begin the address, not merely
    // appear in it (another site's query may name the store).
    if (origin.isNotEmpty())
    {
        if (getOriginOf (url) != origin)
            return;
    }
    else if (! isWebPage (url))
    {
        return;
    }

    currentUrl = url;
}

bool DozazoBrowser::Pimpl::isDownloadUrl (const juce::String& url) const
{
    return (downloadMarker.isNotEmpty() && url.contains (downloadMarker))
        || url.endsWithIgnoreCase (".zip")
        || MarketplaceAssetTypes::matchesAnyWildcard (url.toLowerCase(), installerWildcards);
}

void DozazoBrowser::Pimpl::startUnloadTimer()
{
    if (unloadTimer == nullptr)
    {
        unloadTimer = std::make_unique<UnloadTimer> (*this);
        unloadTimer->startTimer (unloadAtOnce ? 1 : unloadDelayMs);
    }
}

//==============================================================================
juce::String DozazoBrowser::Pimpl::getSavableUrl (const juce::String& url)
{
    const auto trimmed = url.trim();

    if (! isWebPage (trimmed))
        return {};

    // A query may hold credentials or a session: the page is kept without it.
    return trimmed.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
}

void DozazoBrowser::Pimpl::saveState (juce::XmlElement& parent) const
{
    auto* e = parent.createNewChildElement ("MARKETPLACE");

    if (auto url = getSavableUrl (currentUrl); url.isNotEmpty())
        e->setAttribute ("lastUrl", url);
}

void DozazoBrowser::Pimpl::restoreState (const juce::XmlElement& marketplace)
{
    const auto url = getSavableUrl (marketplace.getStringAttribute ("lastUrl"));
    currentUrl = url.isNotEmpty() ? url : homeUrl;
    goToCurrentUrl();
}

//==============================================================================
void DozazoBrowser::Pimpl::visibilityChanged()
{
    if (isVisible())
    {
        const auto wasGuarded = navigationGuard;
        navigationGuard = true;
        createBrowser();
        navigationGuard = wasGuarded;
        goToCurrentUrl();
    }
    else
    {
        if (browser != nullptr)
            removeChildComponent (browser.get());

        startUnloadTimer();
    }
}

void DozazoBrowser::Pimpl::parentHierarchyChanged()
{
    juce::ComponentPeer* peer = nullptr;

    if (isOnDesktop())
        peer = getPeer();
    else if (auto* parent = getParentComponent())
        peer = parent->getPeer();

    if (peer != lastPeer && lastPeer != nullptr && recreater == nullptr)
        recreater = std::make_unique<BrowserRecreater> (*this);

    lastPeer = peer;
}

void DozazoBrowser::Pimpl::paint (juce::Graphics& g)
{
    if (browser != nullptr && browser->getParentComponent() == this)
        return;

    if (auto& logo = PredefinedGraphics::getInstance().cogGreyscaleLogo)
        logo->drawWithin (g, getLocalBounds().toFloat().withSizeKeepingCentre (getWidth() * 0.6f, getHeight() * 0.6f),
                          juce::RectanglePlacement::centred, 0.5f);
}

void DozazoBrowser::Pimpl::resized()
{
    if (browser != nullptr)
        browser->setBounds (getLocalBounds());
}

//==============================================================================
DozazoBrowser::DozazoBrowser (bool unloadImmediately)
    : unloadAtOnce (unloadImmediately)
{
    bazaar = std::make_unique<juce::SharedResourcePointer<Dozazo>>();
    GlobalFunctions::setBrowserEmulationMode (10001);
    setName (TRANS ("Marketplace"));
    spinner = std::make_unique<SpinningWaitComponent>();
    addAndMakeVisible (*spinner);
    startTimer (100);
}

DozazoBrowser::~DozazoBrowser()
{
    pimpl = nullptr;
}

DozazoBrowser::DownloadStarter DozazoBrowser::setDownloadStarter (DownloadStarter starter)
{
    auto previous = std::move (installedDownloadStarter());
    installedDownloadStarter() = std::move (starter);
    return previous;
}

void DozazoBrowser::startDownload (const juce::String& link)
{
    if (auto& starter = installedDownloadStarter())
        starter (link);
    else
        MarketplaceDownloads::startDownloadInfoTask (link);
}

void DozazoBrowser::timerCallback()
{
    if (connect())
        stopTimer();
}

bool DozazoBrowser::connect()
{
    if (spinner == nullptr)
        return true;

    auto& marketplace = **bazaar;
    const auto home = marketplace.getState (Dozazo::marketplaceUrl);
    const auto marker = marketplace.getState (Dozazo::downloadString);

    if (home == Dozazo::pending || marker == Dozazo::pending)
        return false;

    if (home != Dozazo::succeeded || marker != Dozazo::succeeded || marketplace.getUrl (Dozazo::marketplaceUrl).isEmpty())
    {
        showConnection (false);
        return true;
    }

    // The probe waits on the network: it runs as a job and answers here later.
    if (! probeStarted)
    {
        probeStarted = true;
        juce::Component::SafePointer<DozazoBrowser> self (this);
        Dozazo::probeConnectivityAsync ([self] (bool connected)
        {
            if (self != nullptr)
                self->probeAnswered (connected);
        });
    }

    return true;
}

void DozazoBrowser::probeAnswered (bool connected)
{
    if (spinner != nullptr)
        showConnection (connected);
}

void DozazoBrowser::showConnection (bool connected)
{
    auto& marketplace = **bazaar;

    if (connected)
    {
        pimpl = std::make_unique<Pimpl> (marketplace.getUrl (Dozazo::marketplaceUrl),
                                         marketplace.getUrl (Dozazo::downloadString), unloadAtOnce);
        juce::Component::SafePointer<DozazoBrowser> safe (this);
        pimpl->onViewFailed = [safe]
        {
            if (safe != nullptr)
                safe->showConnection (false);
        };

        addChildComponent (*pimpl);
        pimpl->setVisible (isVisible());

        if (pendingState != nullptr)
        {
            pimpl->restoreState (*pendingState);
            pendingState = nullptr;
        }
    }
    else
    {
        if (pimpl != nullptr)
        {
            // A failed view keeps the page it was on, for the layout.
            pendingState = std::make_unique<juce::XmlElement> ("MARKETPLACE");
            if (auto url = Pimpl::getSavableUrl (pimpl->getCurrentUrl()); url.isNotEmpty())
                pendingState->setAttribute ("lastUrl", url);

            pimpl = nullptr;
        }

        failureLabel = std::make_unique<juce::Label>();
        failureLabel->setText (TRANS ("Unable to Connect to Marketplace") + "\n\n"
                                 + TRANS ("Please check you have a working Internet connection and try again"),
                               juce::dontSendNotification);
        failureLabel->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*failureLabel);
    }

    spinner = nullptr;
    resized();
    repaint();
}

//==============================================================================
void DozazoBrowser::saveState (juce::XmlElement& parent) const
{
    if (pimpl != nullptr)
    {
        pimpl->saveState (parent);
    }
    else
    {
        // Not connected (yet, or now): the tab and its restored page stay in the layout.
        auto* e = parent.createNewChildElement ("MARKETPLACE");

        if (pendingState != nullptr)
            if (auto url = Pimpl::getSavableUrl (pendingState->getStringAttribute ("lastUrl")); url.isNotEmpty())
                e->setAttribute ("lastUrl", url);
    }
}

void DozazoBrowser::restoreState (const juce::XmlElement& marketplace)
{
    if (pimpl != nullptr)
        pimpl->restoreState (marketplace);
    else
        pendingState = std::make_unique<juce::XmlElement> (marketplace);
}

void DozazoBrowser::showNewListingPage (const juce::URL& listingUrl)
{
    juce::SharedResourcePointer<Dozazo> marketplace;

    if (pimpl == nullptr || ! marketplace->isAvailable (Dozazo::newListingInfo))
        return;

    const auto page = listingUrl.isEmpty() ? marketplace->getUrl (Dozazo::newListingInfo) : listingUrl.toString (true);

    if (page.isNotEmpty())
        pimpl->navigateTo (page);
}

void DozazoBrowser::showSettingsPage()
{
    juce::SharedResourcePointer<Dozazo> marketplace;

    if (pimpl == nullptr || ! marketplace->isAvailable (Dozazo::settingsUrl))
        return;

    if (auto page = marketplace->getUrl (Dozazo::settingsUrl); page.isNotEmpty())
        pimpl->navigateTo (page);
}

void DozazoBrowser::reloadBrowser()
{
    if (pimpl != nullptr)
        pimpl->createBrowser();
}

void DozazoBrowser::unloadBrowser()
{
    if (pimpl != nullptr)
        pimpl->deleteBrowser();
}

juce::String DozazoBrowser::getCurrentURL() const
{
    if (pimpl != nullptr)
        return pimpl->getCurrentUrl();

    return pendingState != nullptr ? Pimpl::getSavableUrl (pendingState->getStringAttribute ("lastUrl")) : juce::String();
}

bool DozazoBrowser::hasWebView() const noexcept
{
    return pimpl != nullptr && pimpl->getWebView() != nullptr;
}

void DozazoBrowser::visibilityChanged()
{
    if (pimpl != nullptr)
        pimpl->setVisible (isVisible());
}

void DozazoBrowser::lookAndFeelChanged()
{
    setName (TRANS ("Marketplace"));
}

void DozazoBrowser::resized()
{
    if (spinner != nullptr)
        spinner->setBounds (getLocalBounds().withSizeKeepingCentre (50, 50));

    if (pimpl != nullptr)
        pimpl->setBounds (getLocalBounds());

    if (failureLabel != nullptr)
        failureLabel->setBounds (getLocalBounds());
}

void DozazoBrowser::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);

    if (spinner != nullptr || pimpl != nullptr)
        return;

    if (auto& logo = PredefinedGraphics::getInstance().cogGreyscaleLogo)
        logo->drawWithin (g, getLocalBounds().toFloat().withSizeKeepingCentre (getWidth() * 0.6f, getHeight() * 0.6f),
                          juce::RectanglePlacement::centred, 0.5f);
}

//==============================================================================
bool openMarketplaceLink (const juce::String& url)
{
    if (! url.startsWith (ownLinkPrefix))
        return false;

    auto* manager = WindowManager::getInstance();
    auto* tab = manager != nullptr ? dynamic_cast<DozazoTab*> (manager->showMarketplaceTab()) : nullptr;

    if (tab == nullptr)
        return true;

    if (auto* pimpl = tab->getBrowser().getPimpl())
    {
        const auto target = "https" + url.fromLastOccurrenceOf (ownLinkPrefix, false, false);

        if (auto vetted = WebAccess::vetURL (target); vetted.wasOk())
            pimpl->navigateTo (target);
        else
            juce::Logger::writeToLog ("*** ERROR: A marketplace link was refused: " + vetted.getErrorMessage());
    }

    return true;
}
