#include "DozazoBrowser.h"
#include "../ColourVariables.h"
#include "../../misc/WebAccess.h"

namespace
{
    constexpr const char* blankPage = "about:blank";
}

//==============================================================================
class DozazoBrowser::PagePanel  : public juce::Component
{
public:
    explicit PagePanel (DozazoBrowser& b) : browser (b)
    {
        addAndMakeVisible (pageName);
        addAndMakeVisible (openButton);
        pageName.setJustificationType (juce::Justification::centred);
        openButton.onClick = [this] { WebAccess::openWebsite (browser.getCurrentURL()); };
        update();
    }

    void update()
    {
        auto url = browser.getCurrentURL();
        pageName.setText (url.isEmpty() ? TRANS ("The marketplace is not configured") : url, juce::dontSendNotification);
        openButton.setVisible (url.isNotEmpty());
    }

    void resized() override
    {
        auto r = getLocalBounds().withSizeKeepingCentre (juce::jmin (getWidth(), 600), 70);
        pageName.setBounds (r.removeFromTop (30));
        openButton.setBounds (r.removeFromBottom (30).withSizeKeepingCentre (200, 30));
    }

    juce::Label& getPageName() noexcept     { return pageName; }

private:
    DozazoBrowser& browser;
    juce::Label pageName;
    juce::TextButton openButton { TRANS ("Open in the web browser") };
};

//==============================================================================
DozazoBrowser::DozazoBrowser()
{
    createWebView();
}

DozazoBrowser::~DozazoBrowser() = default;

bool DozazoBrowser::isWebPage (const juce::String& url)
{
    auto u = url.trim();
    return u.startsWithIgnoreCase ("https://") || u.startsWithIgnoreCase ("http://");
}

void DozazoBrowser::restoreState (const juce::XmlElement& state)
{
    restoredState = std::make_unique<juce::XmlElement> (state);
    auto url = state.getStringAttribute ("lastUrl");

    if (url.isNotEmpty() && url != blankPage)
        goToURL (url);
}

void DozazoBrowser::saveState (juce::XmlElement& parent) const
{
    auto* e = parent.createNewChildElement ("MARKETPLACE");

    if (lastUrl.isNotEmpty() && lastUrl != blankPage)
        e->setAttribute ("lastUrl", lastUrl);
}

juce::String DozazoBrowser::getCurrentURL() const
{
    return lastUrl.isNotEmpty() ? lastUrl : WebAccess::getMarketplaceAddress();
}

bool DozazoBrowser::goToURL (const juce::String& url)
{
    // A saved layout is outside input: only web pages, never files or scripts.
    if (! isWebPage (url))
        return false;

    lastUrl = url.trim();

    if (webView != nullptr)
        webView->update();

    return true;
}

void DozazoBrowser::deleteWebView()
{
    webView = nullptr;
    repaint();
}

void DozazoBrowser::createWebView()
{
    webView = std::make_unique<PagePanel> (*this);
    addAndMakeVisible (*webView);
    resized();
}

void DozazoBrowser::resized()
{
    if (webView != nullptr)
        webView->setBounds (getLocalBounds());
}

void DozazoBrowser::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);
}
