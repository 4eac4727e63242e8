#pragma once

#include "WebView.h"

class Dozazo;
class SpinningWaitComponent;

//==============================================================================
/**
    The content of the Marketplace tab: the store in an embedded web view.

    It waits (spinner) until the marketplace service has answered the home-page and
    download-marker requests and the connectivity probe has run as a background job, then
    shows the store (Pimpl) or, when any of them failed, says that it cannot connect; it never
    retries. The store's links are watched: download links go to the download jobs, links with
    the program's own prefix open in the Marketplace tab, the rest load, and pages of the
    store's own site become the page the tab returns to (saved as MARKETPLACE@lastUrl, without
    the query, http(s) only).

    Signing in posts the stored credentials (SecretStore) to the store's login page from a
    generated form: they never travel in an address, and no address holding them is kept.

    Owned by its DozazoTab (or a side-panel page). Message thread only.
*/
class DozazoBrowser  : public juce::Component,
                       private juce::Timer
{
public:
    /** unloadAtOnce: the web view goes as soon as it is hidden or moved (tests use it). */
    explicit DozazoBrowser (bool unloadAtOnce = false);
    ~DozazoBrowser() override;

    /** One look at the service's answers; false while it is still waiting. */
    bool connect();

    bool isConnecting() const noexcept          { return spinner != nullptr; }
    bool hasFailed() const noexcept             { return failureLabel != nullptr; }

    /** Adds MARKETPLACE to the parent, also while not connected (the tab stays in the layout). */
    void saveState (juce::XmlElement& parent) const;
    void restoreState (const juce::XmlElement& marketplace);

    /** Opens a listing page (or the service's new-listing page for an empty address). */
    void showNewListingPage (const juce::URL& listingUrl);

    /** Opens the store's account-settings page. */
    void showSettingsPage();

    void reloadBrowser();
    void unloadBrowser();

    /** The page shown (or to be shown); empty while not connected and nothing was restored. */
    juce::String getCurrentURL() const;

    bool hasWebView() const noexcept;

    class Pimpl;
    Pimpl* getPimpl() const noexcept            { return pimpl.get(); }

    /** Where download links go (the download jobs; tests record them instead). */
    using DownloadStarter = std::function<void (const juce::String& link)>;
    static DownloadStarter setDownloadStarter (DownloadStarter);
    static void startDownload (const juce::String& link);

    /** @internal */
    void visibilityChanged() override;
    /** @internal */
    void lookAndFeelChanged() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    void timerCallback() override;
    void probeAnswered (bool connected);
    void showConnection (bool connected);

    std::unique_ptr<SpinningWaitComponent> spinner;
    std::unique_ptr<juce::Label> failureLabel;
    std::unique_ptr<Pimpl> pimpl;
    std::unique_ptr<juce::XmlElement> pendingState;
    std::unique_ptr<juce::SharedResourcePointer<Dozazo>> bazaar;
    const bool unloadAtOnce;
    bool probeStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DozazoBrowser)
};

//==============================================================================
/**
    The connected store: owns the web view (which comes and goes with visibility and window
    moves) and decides on every page it is about to load.
*/
class DozazoBrowser::Pimpl  : public juce::Component
{
public:
    Pimpl (const juce::String& homeUrl, const juce::String& downloadMarker, bool unloadAtOnce);
    ~Pimpl() override;

    void createBrowser();
    void deleteBrowser();
    void goToCurrentUrl();

    /** Shows the page in the view (made if needed); the page is recorded once it loads. */
    void navigateTo (const juce::String& url);

    /** The decision on a page the view is about to load; false keeps the view where it is. */
    bool handlePageAboutToLoad (const juce::String& url);

    /** Records the page when it lies on the store's site. */
    void pageLoading (const juce::String& url);

    bool isDownloadUrl (const juce::String& url) const;
    void startUnloadTimer();

    void saveState (juce::XmlElement& parent) const;
    void restoreState (const juce::XmlElement& marketplace);

    const juce::String& getCurrentUrl() const noexcept     { return currentUrl; }
    const juce::String& getHomeUrl() const noexcept        { return homeUrl; }
    const juce::String& getOrigin() const noexcept         { return origin; }
    WebView* getWebView() const noexcept                    { return browser.get(); }
    bool isUnloadTimerRunning() const noexcept              { return unloadTimer != nullptr; }
    bool isRecreaterWaiting() const noexcept                { return recreater != nullptr; }

    /** Called when the view fails (its process ended); the owner shows its failure label. */
    std::function<void()> onViewFailed;

    /** The address saved for a page: http(s) only, without its query or fragment; empty else. */
    static juce::String getSavableUrl (const juce::String& url);

    /** The form page that posts the credentials to the login page (a data: address). */
    static juce::String makeSignInPage (const juce::String& loginUrl, const juce::String& email,
                                        const juce::String& password, const juce::String& token);

    /** @internal */
    void visibilityChanged() override;
    /** @internal */
    void parentHierarchyChanged() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    class BrowserRecreater;
    class UnloadTimer;

    void startSignIn();
    void signInWith (const juce::String& email, const juce::String& password);

    const juce::String homeUrl, downloadMarker, origin;
    const bool unloadAtOnce;
    bool navigationGuard = false;
    std::unique_ptr<WebView> browser;
    std::unique_ptr<BrowserRecreater> recreater;
    std::unique_ptr<UnloadTimer> unloadTimer;
    juce::ComponentPeer* lastPeer = nullptr;
    juce::String currentUrl, signInToken;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pimpl)
};

/** Takes links with the program's own prefix ("fvlnmkpl"): they open, as https, in the
    Marketplace tab. False for every other link. */
bool openMarketplaceLink (const juce::String& url);
