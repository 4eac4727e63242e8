#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

//==============================================================================
/**
    What the program learns from the maker's request service about its content store: the
    store's home page, the text that marks download links, the account-settings page, the
    password-enciphering page, the login details and the template of new listings. Six requests
    go out when it is made, each once; their states and answers stay for its life.

    The answers are outside input: addresses among them are kept only when WebAccess accepts
    them (https, or http to 127.0.0.1), and a password in the login reply is never taken.

    Shared through juce::SharedResourcePointer<Dozazo>; the window manager's close-down object
    holds one while the marketplace is on. Message thread only (the requests run as background
    jobs and answer on the message thread).
*/
class Dozazo
{
public:
    Dozazo();
    ~Dozazo();

    enum RequestState
    {
        pending = 0,
        succeeded = 1,
        failed = 2
    };

    enum RequestIndex
    {
        marketplaceUrl = 0,
        downloadString,
        settingsUrl,
        encryptPasswordUrl,
        loginInfo,
        newListingInfo,
        numRequests
    };

    /** The value of the query key "request" for each index. */
    static juce::String getRequestName (int index);

    /** The stored answer; empty while pending, after a failure and for an index out of range. */
    juce::String getUrl (int index) const;

    /** A request's state; an index without an entry counts as pending. */
    int getState (int index) const;

    /** True when the request succeeded; otherwise a warning box says why ("still setting up" or
        "unable to connect") and the answer is false. */
    bool isAvailable (int index) const;

    struct LoginInfo
    {
        juce::String loginUrl, email, password;     // password: never filled from a reply
    };

    const LoginInfo& getLoginInfo() const noexcept              { return login; }

    /** The reply to the new-listing request, or null. */
    const juce::XmlElement* getListingTemplate() const noexcept { return listingTemplate.get(); }

    /** The store's complete-listing page for a LISTING tree, each property the template names
        added as a query parameter (escaped when written out); empty while the new-listing
        request has not succeeded or its template names no page. */
    juce::URL getCompleteListingUrl (const juce::ValueTree& listing) const;

    /** The url with the template's parameter for the property added; unchanged when the
        template names none. */
    juce::URL addListingParameter (const juce::URL&, const juce::Identifier& property, const juce::String& value) const;

    /** Posts the one-time first-run step (adding the plug-in download folders to the scan
        paths) to the message thread. */
    static void doFirstRunAsync();

    //==============================================================================
    /** The connectivity probe: true when one of the probe addresses (the setting
        "connectivityProbeURLs", else the request service) answers. Blocks for up to 2 s per
        address: call it from a background job (probeConnectivityAsync). Any thread. */
    static bool canConnectToInternet();

    /** Whether a stream to the address opens within 2 s (up to 5 redirects). Any thread. */
    static bool isUrlReachable (const juce::URL&);

    /** The vetted probe addresses, in order. */
    static juce::Array<juce::URL> getProbeURLs();

    /** Runs canConnectToInternet as a background job and hands the answer to the callback on
        the message thread. */
    static void probeConnectivityAsync (std::function<void (bool connected)>);

private:
    juce::Array<int> states;
    juce::StringArray texts;
    LoginInfo login;
    std::unique_ptr<juce::XmlElement> listingTemplate;

    void refresh();
    void startRequest (int index, const juce::URL& serviceURL);
    void handleReply (int index, std::unique_ptr<juce::XmlElement>);
    juce::String keepVettedAddress (const juce::XmlElement&, const char* attribute, int index) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Dozazo)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dozazo)
};
