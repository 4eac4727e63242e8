#pragma once

#include "ui/online/WebView.h"

namespace fervaline_test
{

/** Stands in for the toolkit's web view: records the pages it was sent to and asks about
    each one as the real view does. */
class FakeWebView  : public WebView
{
public:
    explicit FakeWebView (Callbacks cb) : callbacks (std::move (cb))     { latest() = this; }
    ~FakeWebView() override                                              { if (latest() == this) latest() = nullptr; }

    void goToURL (const juce::String& url) override
    {
        sent.add (url);

        if (callbacks.pageAboutToLoad == nullptr || callbacks.pageAboutToLoad (url))
            loaded.add (url);
    }

    bool isWorking() const override     { return working; }

    /** A click on a link in the page. */
    bool click (const juce::String& url)
    {
        return callbacks.pageAboutToLoad (url);
    }

    void die()
    {
        working = false;
        callbacks.viewFailed();
    }

    static FakeWebView*& latest()       { static FakeWebView* v = nullptr; return v; }

    Callbacks callbacks;
    juce::StringArray sent, loaded;
    bool working = true;
};


/** Installs FakeWebView as the web view for the object's life. */
struct ScopedFakeWebViews
{
    ScopedFakeWebViews() : previous (WebView::setFactory ([] (WebView::Callbacks cb) { return std::make_unique<FakeWebView> (std::move (cb)); })) {}
    ~ScopedFakeWebViews()   { WebView::setFactory (previous); }

    WebView::Factory previous;
};

} // namespace fervaline_test
