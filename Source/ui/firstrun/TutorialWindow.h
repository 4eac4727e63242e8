#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The "Fervaline Tutorial" window: asks the maker's server where the tutorial video is, then
    offers it as a link that opens in the user's browser (there is no web view in this program).

    The request is a POST of "request=getTutorialVideo" to the application-request address, made
    in the background with a time limit, so a slow or silent server never holds the interface.
    Only a "TUTORIAL" reply whose "url" is an https address on the server's own host is shown;
    anything else shows nothing (a refused address is logged). Without a server setting the user
    is told so.

    The window is 660 x 390 and owns its content. Message thread.
*/
class TutorialWindow  : public juce::Component
{
public:
    explicit TutorialWindow (const juce::URL& video);
    ~TutorialWindow() override;

    /** Sends the request; the window follows when a usable reply arrives. */
    static void requestAndShow();

    /** The video's address in a reply, or empty when the reply is missing, not a "TUTORIAL"
        element, has no "url", or names anything but an https address on the server's host. */
    static juce::String getVideoAddress (const juce::XmlElement* reply, const juce::String& serverHost);

    /** Opens the window for the address (launched asynchronously, centred on the active window). */
    static void show (const juce::URL& video);

    /** How long the request may take as a whole. */
    static constexpr int requestTimeoutMs = 10000;

    juce::HyperlinkButton& getLink() noexcept           { return link; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class RequestJob;

    juce::Label caption;
    juce::HyperlinkButton link;
    const juce::URL video;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TutorialWindow)
};
