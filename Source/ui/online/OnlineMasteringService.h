#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

//==============================================================================
/**
    The client side of the online mastering service's web interface: GET requests whose
    parameters travel in the query and answer JSON objects (ticket, upload request, master),
    the audio file PUT to the signed address the service hands out, and the mastered file
    fetched back by an ordinary download.

    Hosts are settings ("masteringApiHost", "masteringWidgetHost": https, or http to 127.0.0.1
    for tests), empty by default: mastering is then not offered. The API key and the secret
    come from the SecretStore ("masteringApiKey", "masteringSecret"); an address holding them
    is never logged. Every reply's status is checked: only a 2xx answer counts, and a download
    is kept only when its whole stated body arrived.

    Transfers run on worker threads behind modal progress windows (message thread callers).
*/
namespace OnlineMastering
{
    inline const fervaline_engine::EngineSetting apiHost { "masteringApiHost", juce::String() };
    inline const fervaline_engine::EngineSetting widgetHost { "masteringWidgetHost", juce::String() };
    inline const fervaline_engine::EngineSetting affiliateId { "masteringAffiliateId", juce::String() };
    /** Where the mastering window was last closed (OwnedDialogWindow's "x y"). */
    constexpr const char* windowPositionSetting = "masteringWindowPos";

    constexpr const char* apiKeySecretName = "masteringApiKey";
    constexpr const char* secretSecretName = "masteringSecret";

    /** The user's setting and a usable API host: the Master command is offered. */
    bool isOnlineMasteringEnabled();

    /** "scheme://host[:port]" of a host setting; empty when unset or refused. */
    juce::String getBaseAddress (const fervaline_engine::EngineSetting& host);

    juce::String getApiKey();
    juce::String getSecret();

    //==============================================================================
    juce::URL getTicketURL (const juce::String& songId);
    juce::URL getUploadURL (juce::DynamicObject::Ptr ticket, const juce::File&);
    juce::URL getMasterURL (juce::DynamicObject::Ptr ticket);
    juce::URL getWidgetURL (juce::DynamicObject::Ptr masterReply);
    juce::URL getWidgetRootURL();

    /** The object's properties as query parameters, last set first (names ignoring case). */
    juce::StringPairArray createParameters (juce::DynamicObject::Ptr);

    /** GET, 2xx and a JSON object; null otherwise. Blocks: call it from a job. */
    juce::DynamicObject::Ptr fetchJSONObject (const juce::URL&);

    /** PUTs the file, streamed from disk, to the reply's "signedUrl" behind a progress window;
        fails for a null reply, a cancel ("Cancelled") or a status other than 2xx. */
    juce::Result uploadFile (juce::DynamicObject::Ptr uploadReply, const juce::File&);

    /** Downloads into the target behind a progress window; on any failure nothing is left
        there (an older file of that name is replaced only by a complete download). */
    juce::Result downloadMaster (const juce::URL&, const juce::File& target);

    /** Whether the link's text after the ticket id begins with "/mastered/". */
    bool isMasteredFileURL (const juce::String& url, juce::DynamicObject::Ptr ticket);

    /** The text after the last "/mastered/" (the whole link without one). */
    juce::String getMasteredFileName (const juce::String& url);

    /** The address without its query, for the log. */
    juce::String describeForLog (const juce::URL&);
}
