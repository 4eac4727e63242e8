/*
 * Asks the marketplace service a fixed set of questions and keeps the answers by request index.
 * refresh() resets each slot to pending and starts one background job per request; handleReply()
 * stores the text and then the outcome in that slot. Callers check isAvailable() or getState()
 * before they read getUrl(). Addresses taken from replies pass WebAccess::vetURL before they are
 * kept. The connectivity probe is a separate path that touches none of this state.
 */
#include "Dozazo.h"
#include "MarketplaceAssetTypes.h"
#include "MarketplaceListings.h"
#include "MarketplaceSettingKeys.h"
#include "misc/AsyncURLCaller.h"
#include "misc/WebAccess.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // This table and the next are read with the same index, so their order must match each other
    // and the request constants. The null entries are the download marker and the login reply,
    // which handleReply() treats separately.
    const char* const requestNames[] = { "getMarketplaceUrl", "marketplaceDownloadString", "getSettingsUrl",
                                         "getEncryptPasswordUrl", "getMarketplaceLoginInfo", "getMarketplaceNewListingInfo" };

    /** The attribute of each address reply (the download marker is text, not an address). */
    const char* const addressAttributes[] = { "url", nullptr, "settingsUrl", "encryptPasswordUrl", nullptr, "newListingUrl" };

    constexpr int probeTimeoutMs = 2000;

    class ProbeJob  : public ThreadPoolJobWithProgress
    {
    public:
        explicit ProbeJob (std::function<void (bool)> cb)
            : ThreadPoolJobWithProgress (TRANS ("Checking the connection")), callback (std::move (cb)) {}

        JobStatus runJob() override
        {
            // The probe blocks on the network, which is why it runs in a job and not on the
            // message thread.
            const bool connected = Dozazo::canConnectToInternet();
            // The callback is copied into the message, so it does not depend on the job still
            // existing when the message is delivered.
            juce::MessageManager::callAsync ([cb = callback, connected] { if (cb != nullptr) cb (connected); });
            return jobHasFinished;
        }

    private:
        std::function<void (bool)> callback;
    };
}

//==============================================================================
Dozazo::Dozazo()
{
    if (GlobalFunctions::getUserSetting (MarketplaceSettingKeys::marketplaceFirstRun))
    {
        // The folder search is only posted here and runs later from the message loop; the flag is
        // cleared without waiting for it.
        doFirstRunAsync();
        GlobalFunctions::setUserSetting (MarketplaceSettingKeys::marketplaceFirstRun, "0");
    }

    refresh();
}

Dozazo::~Dozazo() = default;

juce::String Dozazo::getRequestName (int index)
{
    return juce::isPositiveAndBelow (index, (int) numRequests) ? juce::String (requestNames[index]) : juce::String();
}

juce::String Dozazo::getUrl (int index) const
{
    // An index out of range gives an empty string, as StringArray's operator[] does.
    return texts[index];
}

int Dozazo::getState (int index) const
{
    // An unknown index reads as pending, not as failed.
    return juce::isPositiveAndBelow (index, states.size()) ? states.getUnchecked (index) : (int) pending;
}

// Not a silent query: unless the request has succeeded, it shows the user a warning. Use
// getState() where no message is wanted.
bool Dozazo::isAvailable (int index) const
{
    const auto state = getState (index);

    if (state == succeeded)
        return true;

    if (state == failed)
        ApplicationServices::get().showWarningMessage (TRANS ("Unable To Connect To Marketplace"),
                                                       TRANS ("Please check you have a working Internet connection and try again"));
    else
        ApplicationServices::get().showWarningMessage (TRANS ("Marketplace Is Still Setting Up"),
                                                       TRANS ("This action is unable to be completed at the moment as Marketplace is still setting up. Please try again in a few moments"));

    return false;
}

juce::URL Dozazo::getCompleteListingUrl (const juce::ValueTree& listing) const
{
    // The page and its parameter names come from the new-listing reply, so an empty URL is
    // returned until that reply is in.
    if (states.size() <= (int) newListingInfo || getState (newListingInfo) != succeeded || listingTemplate == nullptr)
        return {};

    // The page is outside input like every address the service names.
    const auto page = keepVettedAddress (*listingTemplate, "completeListingUrl", newListingInfo);

    if (page.isEmpty())
        return {};

    juce::URL url (page);

    // Property numbers start at 1, so the upper bound is included.
    for (int i = 1; i <= MarketplaceListings::numListingProperties; ++i)
    {
        const auto property = MarketplaceListings::getListingPropertyName (i);
        url = addListingParameter (url, property, listing[property].toString());
    }

    return url;
}

juce::URL Dozazo::addListingParameter (const juce::URL& url, const juce::Identifier& property, const juce::String& value) const
{
    // The reply maps property names to parameter names. If its attribute for a property holds "t"
    // and the listing's value is "Echo", the URL gains t=Echo. A property without such an
    // attribute is left out.
    const auto parameter = listingTemplate != nullptr ? listingTemplate->getStringAttribute (property.toString()) : juce::String();
    return parameter.isNotEmpty() ? url.withParameter (parameter, value) : url;
}

void Dozazo::doFirstRunAsync()
{
    juce::MessageManager::callAsync ([] { MarketplaceAssetTypes::addMarketplacePluginFoldersToSearchPaths(); });
}

//==============================================================================
void Dozazo::refresh()
{
    states.clear();
    texts.clear();
    login = {};
    listingTemplate.reset();

    // All slots exist before the first job starts, because handleReply() ignores replies while the
    // slot count is wrong.
    for (int i = 0; i < numRequests; ++i)
    {
        states.add (pending);
        texts.add ({});
    }

    juce::URL serviceURL;

    if (auto found = WebAccess::getAppRequestsURL (serviceURL); found.failed())
    {
        // Nothing to ask: every request fails at once, and the tab says it cannot connect.
        juce::Logger::writeToLog ("Marketplace requests not sent: " + found.getErrorMessage());

        for (auto& state : states)
            state = failed;

        return;
    }

    for (int i = 0; i < numRequests; ++i)
        startRequest (i, serviceURL);
}

void Dozazo::startRequest (int index, const juce::URL& serviceURL)
{
    // A reply can arrive after this object is gone; the weak reference then turns the callback
    // into nothing.
    juce::WeakReference<Dozazo> self (this);

    auto* job = new AsyncURLCaller (serviceURL.withParameter ("request", requestNames[index]),
                                    [self, index] (void*, std::unique_ptr<juce::XmlElement> xml)
                                    {
                                        if (auto* d = self.get())
                                            d->handleReply (index, std::move (xml));
                                    },
                                    nullptr);

    BackgroundJobManager::getInstance()->addJob (job, true);
}

// Returns the trimmed address, or an empty string when it is missing or refused. Only a refusal is
// logged.
juce::String Dozazo::keepVettedAddress (const juce::XmlElement& reply, const char* attribute, int index) const
{
    const auto address = reply.getStringAttribute (attribute).trim();

    if (address.isEmpty())
        return {};

    if (auto vetted = WebAccess::vetURL (address); vetted.failed())
    {
        juce::Logger::writeToLog ("*** ERROR: The marketplace's " + getRequestName (index) + " reply named a refused address: "
                                  + vetted.getErrorMessage());
        return {};
    }

    return address;
}

void Dozazo::handleReply (int index, std::unique_ptr<juce::XmlElement> reply)
{
    if (! juce::isPositiveAndBelow (index, (int) numRequests) || states.size() != numRequests)
        return;

    // No reply marks the request failed and leaves its text as it was, which is empty after
    // refresh().
    if (reply == nullptr)
    {
        states.set (index, failed);
        return;
    }

    if (index == loginInfo)
    {
        // The service has no business sending a password: it is neither taken nor kept.
        reply->removeAttribute ("password");
        login.loginUrl = keepVettedAddress (*reply, "loginUrl", index);
        login.email = reply->getStringAttribute ("email");
        login.password = {};

        // The whole reply is kept as text here. The password attribute has to be removed before
        // this point, or it would be kept along with the rest.
        juce::XmlElement::TextFormat format;
        format.customEncoding = "UTF-8";
        texts.set (index, reply->toString (format));
    }
    else if (auto* attribute = addressAttributes[index])
    {
        // A refused address leaves an empty text, though the request still counts as succeeded:
        // that state means a reply came, not that it held a usable address.
        texts.set (index, keepVettedAddress (*reply, attribute, index));
    }
    else
    {
        texts.set (index, reply->getStringAttribute ("downloadString"));
    }

    // The move comes after the last read of the reply, which is null from here on.
    if (index == newListingInfo)
        listingTemplate = std::move (reply);

    // Set last, so the text and the template are in place once the state says succeeded.
    states.set (index, succeeded);
}

//==============================================================================
juce::Array<juce::URL> Dozazo::getProbeURLs()
{
    juce::Array<juce::URL> urls;
    const auto setting = GlobalFunctions::getSettingValue (MarketplaceSettingKeys::connectivityProbeURLs).toString();

    for (auto& address : juce::StringArray::fromTokens (setting, " ;\t\r\n", {}))
    {
        // A refused address is logged and skipped; the remaining ones are still used.
        if (auto vetted = WebAccess::vetURL (address); vetted.wasOk())
            urls.add (juce::URL (address));
        else
            juce::Logger::writeToLog ("*** ERROR: Connectivity probe address refused: " + vetted.getErrorMessage());
    }

    // Without a usable probe address the service's own address stands in. If that is missing too,
    // the list stays empty and canConnectToInternet() returns false.
    if (urls.isEmpty())
    {
        juce::URL service;

        if (WebAccess::getAppRequestsURL (service).wasOk())
            urls.add (service);
    }

    return urls;
}

bool Dozazo::isUrlReachable (const juce::URL& url)
{
    auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                             .withConnectionTimeoutMs (probeTimeoutMs)
                                             .withNumRedirectsToFollow (5));
    // Getting a stream is the whole test; nothing is read from it.
    return stream != nullptr;
}

bool Dozazo::canConnectToInternet()
{
    // Addresses are tried one after another and the first that answers ends the search. Each
    // silent one can cost its own connection timeout of 2000 ms, so three may take about 6
    // seconds.
    for (auto& url : getProbeURLs())
        if (isUrlReachable (url))
            return true;

    return false;
}

void Dozazo::probeConnectivityAsync (std::function<void (bool)> callback)
{
    // Returns at once; the callback gets its answer later on the message thread.
    BackgroundJobManager::getInstance()->addJob (new ProbeJob (std::move (callback)), true);
}
