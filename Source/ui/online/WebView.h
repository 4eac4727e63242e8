#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    An embedded web page. The program's only door to the toolkit's web view (WebKitGTK in a
    child process): callers see this interface and never the toolkit's class, so that only
    one source of ours is built with the web view switched on.

    create() makes the real view; tests install a factory that makes a stand-in.
    A view whose child process ended (or never started) says so once through viewFailed and
    shows nothing more; its owner should delete it.

    Owned by the page that shows it. Message thread only.
*/
class WebView  : public juce::Component
{
public:
    struct Callbacks
    {
        /** Asked before every page the view loads; false keeps the view where it is. */
        std::function<bool (const juce::String& url)> pageAboutToLoad;

        /** A page asked for a new window; the usual answer is to load it here. */
        std::function<void (const juce::String& url)> newWindowAttemptingToLoad;

        std::function<void (const juce::String& url)> pageFinishedLoading;

        /** The web view cannot show pages (its process is gone, or WebKit is missing). */
        std::function<void()> viewFailed;
    };

    ~WebView() override = default;

    /** Loads a page (GET). */
    virtual void goToURL (const juce::String& url) = 0;

    /** False once the view has failed. */
    virtual bool isWorking() const = 0;

    //==============================================================================
    using Factory = std::function<std::unique_ptr<WebView> (Callbacks)>;

    /** A new view (the installed factory's, else the toolkit's). */
    static std::unique_ptr<WebView> create (Callbacks);

    /** Installs a factory (empty: the toolkit's view again); returns the previous one. */
    static Factory setFactory (Factory);

protected:
    WebView() = default;

private:
    JUCE_DECLARE_NON_COPYABLE (WebView)
};

/** The toolkit's view (defined in WebViewComponent.cpp). */
std::unique_ptr<WebView> createToolkitWebView (WebView::Callbacks);
