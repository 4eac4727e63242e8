/*
 * Turns text from engine settings or callers into web addresses that may be used, or a reason for
 * refusal. Two routes meet in readAuthority, which holds the host, port and plain-http rules:
 * parseServer for a server setting, where the scheme may be left out, and vetURL for a whole
 * address, where it may not. Both run checkCharacters before they take the text apart. The
 * functions keep no state and read the setting afresh on each call, so a changed setting counts
 * from the next call.
 */
#include "WebAccess.h"
#include "OpenWithSystemHandler.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace GlobalFunctions = fervaline_engine::GlobalFunctions;
namespace SettingKeys = fervaline_engine::SettingKeys;

namespace
{
    constexpr const char* localHost = "127.0.0.1";

    /** Splits "scheme://rest" (no scheme: https); false for a scheme other than http(s). */
    bool splitScheme (const juce::String& text, juce::String& scheme, juce::String& rest)
    {
        // Without "://" the whole text is the rest, so "host:8080" is read as a host and port
        // under https and not as a scheme called "host".
        auto separator = text.indexOf ("://");

        if (separator < 0)
        {
            scheme = "https";
            rest = text;
            return true;
        }

        scheme = text.substring (0, separator).toLowerCase();
        rest = text.substring (separator + 3);
        return scheme == "https" || scheme == "http";
    }

    /** Reads "host[:port]"; false for a port that is not 1 .. 65535. */
    bool splitPort (const juce::String& authority, juce::String& host, int& port)
    {
        // A text without a colon gives port 0, which getBaseAddress leaves out of the address. A
        // written port must be 1 or more, so "host:0" and "host:" both fail and 0 can only mean
        // that none was given.
        auto colon = authority.lastIndexOfChar (':');

        if (colon < 0)
        {
            host = authority;
            port = 0;
            return true;
        }

        auto portText = authority.substring (colon + 1);
        host = authority.substring (0, colon);
        port = portText.getIntValue();
        // The digits test is needed because getIntValue stops at the first character it can't use:
        // "80x" would pass as 80. The limit of five digits keeps a long number from overflowing
        // the int before the range test.
        return portText.containsOnly ("0123456789") && portText.length() <= 5 && port >= 1 && port <= 65535;
    }
}

//==============================================================================
juce::String WebAccess::Server::getBaseAddress() const
{
    return scheme + "://" + host + (port > 0 ? ":" + juce::String (port) : juce::String());
}

juce::Result WebAccess::checkCharacters (const juce::String& text)
{
    for (auto c : text)
    {
        // Covers the blank, the control characters below it, delete and the second control range
        // 0x80 to 0x9f. Characters from 0xa0 up pass here and may stand in a path or query, but
        // the host name test in readAuthority refuses them.
        if (c <= ' ' || c == 0x7f || (c >= 0x80 && c < 0xa0))
            return juce::Result::fail ("it holds a blank or a control character");

        if (juce::String ("\"'`\\<>").containsChar (c))
            return juce::Result::fail ("it holds a quote, a backslash or an angle bracket");
    }

    return juce::Result::ok();
}

juce::Result WebAccess::readAuthority (const juce::String& scheme, const juce::String& authority, Server& result)
{
    // Comes before the port is split off, since "user:word@host" also holds a colon and would
    // otherwise be reported as a bad port.
    if (authority.containsChar ('@'))
        return juce::Result::fail ("it holds a user name or password");

    juce::String host;
    int port = 0;

    if (! splitPort (authority, host, port))
        return juce::Result::fail ("its port is not a number from 1 to 65535");

    if (host.isEmpty())
        return juce::Result::fail ("it names no host");

    // Only ASCII letters, digits, dots and hyphens pass, so a bracketed IPv6 address is refused,
    // and so is a host that still holds a colon, as in "a:b:80".
    if (! host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-")
         || host.startsWithChar ('.') || host.startsWithChar ('-'))
        return juce::Result::fail ("its host is not a host name");

    if (scheme == "http" && host != localHost)
        return juce::Result::fail ("plain http is only for 127.0.0.1: use https");

    // Written only when each test has passed, so a failed call leaves the caller's Server as it
    // was.
    result = { scheme, host.toLowerCase(), port };
    return juce::Result::ok();
}

juce::Result WebAccess::parseServer (const juce::String& setting, Server& result)
{
    auto text = setting.trim();

    if (auto chars = checkCharacters (text); chars.failed())
        return chars;

    juce::String scheme, authority;

    if (! splitScheme (text, scheme, authority))
        return juce::Result::fail ("it is not an http or https server");

    // One final slash is dropped before the path test: "host:8080/" gives https, "host" and 8080,
    // while "host//" still holds a slash and is refused.
    if (authority.endsWithChar ('/'))
        authority = authority.dropLastCharacters (1);

    if (authority.containsAnyOf ("/?#"))
        return juce::Result::fail ("it holds a path: give the server alone");

    return readAuthority (scheme, authority, result);
}

juce::Result WebAccess::vetURL (const juce::String& address, const juce::String& requiredHost)
{
    if (auto chars = checkCharacters (address); chars.failed())
        return chars;

    auto separator = address.indexOf ("://");

    // Unlike a server setting, an address without a scheme is refused and not taken as https.
    if (separator < 0)
        return juce::Result::fail ("it is not a web address");

    auto scheme = address.substring (0, separator).toLowerCase();

    if (scheme != "https" && scheme != "http")
        return juce::Result::fail ("it is not an http or https address");

    auto rest = address.substring (separator + 3);
    auto authority = rest.upToFirstOccurrenceOf ("/", false, false)
                         .upToFirstOccurrenceOf ("?", false, false)
                         .upToFirstOccurrenceOf ("#", false, false);

    Server server;

    if (auto read = readAuthority (scheme, authority, server); read.failed())
        return read;

    // Compares the whole host name, so a subdomain of the required host does not pass. The port is
    // not compared.
    if (requiredHost.isNotEmpty() && ! server.host.equalsIgnoreCase (requiredHost))
        return juce::Result::fail ("it is not on " + requiredHost);

    return juce::Result::ok();
}

juce::Result WebAccess::getAppRequestsURL (juce::URL& result)
{
    auto setting = GlobalFunctions::getSettingValue (SettingKeys::appRequestsHost).toString().trim();

    if (setting.isEmpty())
        return juce::Result::fail (getNotSetMessage (SettingKeys::appRequestsHost));

    Server server;

    if (auto parsed = parseServer (setting, server); parsed.failed())
        return juce::Result::fail (TRANS ("The server in the setting \"XZZX\" was refused").replace ("XZZX", SettingKeys::appRequestsHost.name)
                                     + ": " + parsed.getErrorMessage());

    // The base address ends without a slash and the path starts with one, so the two join
    // directly.
    result = juce::URL (server.getBaseAddress() + appRequestsPath);
    return juce::Result::ok();
}

juce::String WebAccess::getNotSetMessage (const fervaline_engine::EngineSetting& key)
{
    return TRANS ("This needs a web address that is not set (the setting \"XZZX\"), so it is off.").replace ("XZZX", key.name);
}

//==============================================================================
juce::String WebAccess::getVettedAddress (const fervaline_engine::EngineSetting& key)
{
    auto address = GlobalFunctions::getSettingValue (key).toString().trim();

    if (address.isEmpty())
        return {};

    // A refused setting comes back as empty, just like one that is not set; only the log tells
    // them apart.
    if (auto vetted = vetURL (address); vetted.failed())
    {
        fervaline_engine::logError ("The address in the setting \"" + key.name + "\" was refused: " + vetted.getErrorMessage());
        return {};
    }

    return address;
}

juce::String WebAccess::getHelpPageAddress()       { return getVettedAddress (SettingKeys::helpPageURL); }
juce::String WebAccess::getWebsiteAddress()        { return getVettedAddress (SettingKeys::websiteAddress); }
juce::String WebAccess::getForumAddress()          { return getVettedAddress (SettingKeys::forumURL); }
juce::String WebAccess::getMarketplaceAddress()    { return getVettedAddress (SettingKeys::marketplaceURL); }

juce::String WebAccess::getWebsiteDisplayName()
{
    return GlobalFunctions::getSettingValue (SettingKeys::websiteDisplayName).toString().trim();
}

bool WebAccess::openWebsite (const juce::String& address)
{
    if (address.trim().isEmpty())
    {
        GlobalFunctions::showBubbleMessage (TRANS ("No web address is set for this"));
        return false;
    }

    // Vetted here too because the text may come from any caller, not just the getters above. A
    // getter's refused address arrives empty and gets the "not set" bubble instead.
    if (auto vetted = vetURL (address.trim()); vetted.failed())
    {
        GlobalFunctions::showBubbleMessage (TRANS ("This web address was refused") + ": " + vetted.getErrorMessage());
        return false;
    }

    return openWithSystemHandler (juce::URL (address.trim()));
}
