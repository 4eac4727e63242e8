#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The marketplace's page. The build has no embedded web view, so the "web view" is a panel
    naming the page with a button that opens it (vetted) in the user's browser; while the
    "marketplaceURL" setting is empty it says that the marketplace is not configured.

    It keeps the page it showed last for the window layout (`MARKETPLACE`, attribute `lastUrl`,
    never "about:blank"); a saved page that is not http or https is dropped.

    Owned by its DozazoTab. Message thread only.
*/
class DozazoBrowser  : public juce::Component
{
public:
    DozazoBrowser();
    ~DozazoBrowser() override;

    /** Reads a MARKETPLACE element (a copy is kept): goes to its lastUrl when that is a web page. */
    void restoreState (const juce::XmlElement&);

    /** Writes the MARKETPLACE element into the parent. */
    void saveState (juce::XmlElement& parent) const;

    /** The page shown: the last one, else the marketplace's address; empty without either. */
    juce::String getCurrentURL() const;

    /** Goes to the page when it is http(s) (vetted when opened); false otherwise. */
    bool goToURL (const juce::String&);

    /** The web view cannot travel with a dragged tab: it goes before, and comes back after. */
    void deleteWebView();
    void createWebView();
    bool hasWebView() const noexcept            { return webView != nullptr; }

    static bool isWebPage (const juce::String& url);

    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics&) override;

private:
    class PagePanel;
    std::unique_ptr<PagePanel> webView;
    juce::String lastUrl;
    std::unique_ptr<juce::XmlElement> restoredState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DozazoBrowser)
};
