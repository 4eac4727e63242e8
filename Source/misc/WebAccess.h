#pragma once

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The one door to the maker's web services and web pages. Their addresses are engine settings,
    empty until set (the feature is then off and says so): "appRequestsHost" (the server of the
    application requests, "/api/apprequests.php"), "helpPageURL", "websiteAddress",
    "websiteDisplayName", "forumURL" and "marketplaceURL".

    Every address is vetted before it is fetched or opened: https, or plain http to 127.0.0.1
    only (a local test server); a host and nothing that names a user or password; no blanks,
    quotes, backslashes, angle brackets or control characters. A server setting is a host with
    an optional port (and an optional scheme), never a path.

    Static functions; any thread.
*/
class WebAccess
{
public:
    /** A server named by a setting. */
    struct Server
    {
        juce::String scheme;    // "https", or "http" for 127.0.0.1
        juce::String host;
        int port = 0;           // 0: the scheme's own

        /** "scheme://host[:port]" */
        juce::String getBaseAddress() const;
    };

    /** Reads "host", "host:port", "https://host[:port]" (or "http://127.0.0.1[:port]"), with or
        without a final "/"; fails, with the reason, for anything else. */
    static juce::Result parseServer (const juce::String& setting, Server& result);

    /** The application-request address on the "appRequestsHost" server; fails with a message
        for the user when the setting is empty or refused. */
    static juce::Result getAppRequestsURL (juce::URL& result);

    /** The path of the application requests on their server. */
    static constexpr const char* appRequestsPath = "/api/apprequests.php";

    /** Whether the address may be fetched or opened (see the class note); with a required host,
        only that host (ignoring case) passes. */
    static juce::Result vetURL (const juce::String& address, const juce::String& requiredHost = {});

    //==============================================================================
    /** The addresses of the settings, vetted: empty when a setting is empty or refused (a refusal
        is logged). The display name is plain text, not an address. */
    static juce::String getHelpPageAddress();
    static juce::String getWebsiteAddress();
    static juce::String getForumAddress();
    static juce::String getMarketplaceAddress();
    static juce::String getWebsiteDisplayName();

    /** Opens a vetted address in the user's browser (openWithSystemHandler); a bubble says why
        when there is none or it was refused. Message thread. */
    static bool openWebsite (const juce::String& address);

    /** What the user is told when a feature's server or page is not set. */
    static juce::String getNotSetMessage (const fervaline_engine::EngineSetting&);

private:
    static juce::String getVettedAddress (const fervaline_engine::EngineSetting&);
    static juce::Result checkCharacters (const juce::String&);
    /** Reads "host[:port]" after the scheme: no credentials, a port of 1 .. 65535, a host name,
        plain http only to 127.0.0.1. */
    static juce::Result readAuthority (const juce::String& scheme, const juce::String& authority, Server& result);
};
