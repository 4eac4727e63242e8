/*
 * Speaks to the mastering service: it builds the request addresses from settings, secrets and
 * earlier replies, fetches JSON answers, and moves the audio up and down. Each reply feeds the
 * next address, from ticket to upload request to master to page, and the ticket id is the thread
 * through them. An address that can't be built is an empty URL, which the fetch answers with null,
 * so one missing piece ends the chain without special handling. Transfers run on a thread behind a
 * progress window and leave their outcome in a result that is read once the thread has ended.
 */
#include "OnlineMasteringService.h"
#include "SecretStore.h"
#include "misc/WebAccess.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <curl/curl.h>

using namespace fervaline_engine;

namespace OnlineMastering
{

namespace
{
    constexpr int maxRedirects = 5;
    // Caps what is kept of a reply, at 1 << 20 = 1048576 bytes, so that an endless answer can't
    // fill the memory.
    constexpr int replyLimitBytes = 1 << 20;
    constexpr int downloadBlockBytes = 65536;
    // How long a progress window waits for its thread to stop after Cancel before it is stopped by
    // force.
    constexpr int threadStopTimeoutMs = 10000;

    bool isSuccess (int status)     { return status >= 200 && status < 300; }

    // A null object and a reply without the property both give an empty id, which the address
    // builders treat as a reason to give up.
    juce::String getTicketId (const juce::DynamicObject::Ptr& object)
    {
        if (object == nullptr || ! object->hasProperty ("ticketId"))
            return {};

        return object->getProperty ("ticketId").toString();
    }

    // The reversal happens in createParameters(); an empty address stays an empty URL and doesn't
    // turn into one made of parameters alone.
    juce::URL withReversedParameters (const juce::String& address, const juce::DynamicObject::Ptr& request)
    {
        if (address.isEmpty())
            return {};

        return juce::URL (address).withParameters (createParameters (request));
    }

    //==============================================================================
    /** The PUT of a file, read from disk block by block (libcurl), behind a progress window. */
    class UploadThread  : public juce::ThreadWithProgressWindow
    {
    public:
        UploadThread (const juce::String& address, const juce::File& f, const juce::String& fileType)
            : juce::ThreadWithProgressWindow ({}, true, true, threadStopTimeoutMs),
              url (address), file (f), contentType ("audio/" + fileType) {}

        // Runs on the worker thread, so failures are stored in the result and not shown from here.
        void run() override
        {
            setStatusMessage (TRANS ("Uploading File"));
            // Opened before anything of curl's is created, so the early return has nothing to
            // release.
            juce::FileInputStream in (file);

            if (! in.openedOk())
            {
                result = juce::Result::fail (TRANS ("Unable to read the file"));
                return;
            }

            auto* curl = curl_easy_init();

            if (curl == nullptr)
            {
                result = juce::Result::fail (TRANS ("The upload could not start"));
                return;
            }

            // Exactly these two headers; "Expect:" keeps curl from waiting for a go-ahead.
            curl_slist* headers = nullptr;
            // curl copies each string into its list, so the temporary strings may die at the end
            // of the statement.
            headers = curl_slist_append (headers, ("Content-Type:" + contentType).toRawUTF8());
            headers = curl_slist_append (headers, ("Content-Length:" + juce::String (in.getTotalLength())).toRawUTF8());
            headers = curl_slist_append (headers, "Expect:");

            curl_easy_setopt (curl, CURLOPT_URL, url.toRawUTF8());
            curl_easy_setopt (curl, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt (curl, CURLOPT_CUSTOMREQUEST, "PUT");
            curl_easy_setopt (curl, CURLOPT_HTTPHEADER, headers);
            // Tells curl the body length in advance, from the same stream that the Content-Length
            // header was taken from.
            curl_easy_setopt (curl, CURLOPT_INFILESIZE_LARGE, (curl_off_t) in.getTotalLength());
            curl_easy_setopt (curl, CURLOPT_READFUNCTION, readBody);
            // curl keeps only the pointer, so the stream has to outlive curl_easy_perform().
            curl_easy_setopt (curl, CURLOPT_READDATA, &in);
            curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, keepReply);
            curl_easy_setopt (curl, CURLOPT_WRITEDATA, &reply);
            // Progress calls are off by default in curl. Without this line the bar would stand
            // still and Cancel would go unnoticed during the transfer.
            curl_easy_setopt (curl, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt (curl, CURLOPT_XFERINFOFUNCTION, progress);
            curl_easy_setopt (curl, CURLOPT_XFERINFODATA, this);
            // Keeps curl from using signals for its timeouts, which don't suit a program with
            // several threads.
            curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
            // Limits the transfer to web addresses, whatever scheme the address from the reply
            // names.
            curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, "http,https");
            // Bounds the connecting only, in seconds. No limit is set for the whole transfer, so a
            // large file on a slow line isn't cut off.
            curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT, 30L);

            const auto code = curl_easy_perform (curl);
            // Stays 0 when no response came. Redirects are not followed, so a 3xx answer ends up
            // as a failed status below.
            long status = 0;
            curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &status);
            // The handle refers to this list during the transfer, so it is freed only afterwards.
            curl_slist_free_all (headers);
            curl_easy_cleanup (curl);

            // Cancel is tested first because it works by making curl abort, which comes back as an
            // error code and would otherwise be reported as a failed upload.
            if (threadShouldExit())
                result = juce::Result::fail (TRANS ("Cancelled"));
            else if (code != CURLE_OK)
                result = juce::Result::fail (TRANS ("The upload failed") + ": " + curl_easy_strerror (code));
            else if (! isSuccess ((int) status))
                result = juce::Result::fail (TRANS ("The upload failed") + " (" + juce::String ((int) status) + ")");
        }

        juce::Result result = juce::Result::ok();

    private:
        // Returning 0 tells curl that the body has ended, so a read error must be turned into an
        // abort. The cap of 1 << 20 bytes a call keeps the size within an int.
        static size_t readBody (char* buffer, size_t size, size_t count, void* data)
        {
            auto* in = static_cast<juce::FileInputStream*> (data);
            const auto n = in->read (buffer, (int) juce::jmin ((size_t) (1 << 20), size * count));
            return n < 0 ? CURL_READFUNC_ABORT : (size_t) n;
        }

        // The full size is returned even when the data is dropped, since curl takes a smaller
        // number as a write error. The limit is tested before writing, so the kept text can pass
        // it by part of one block.
        static size_t keepReply (char* buffer, size_t size, size_t count, void* data)
        {
            auto* reply = static_cast<juce::MemoryOutputStream*> (data);

            if (reply->getDataSize() < (size_t) replyLimitBytes)
                reply->write (buffer, size * count);

            return size * count;
        }

        static int progress (void* data, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent)
        {
            auto* self = static_cast<UploadThread*> (data);

            // The total is 0 until curl knows it. With 262144 of 1048576 bytes sent the bar stands
            // at 0.25.
            if (total > 0)
                self->setProgress ((double) sent / (double) total);

            // Any value other than 0 makes curl stop the transfer, which is how Cancel reaches it.
            return self->threadShouldExit() ? 1 : 0;
        }

        const juce::String url;
        const juce::File file;
        const juce::String contentType;
        juce::MemoryOutputStream reply { 256 };
    };

    //==============================================================================
    /** The download of the mastered file into a temporary file beside the target. */
    class DownloadThread  : public juce::ThreadWithProgressWindow
    {
    public:
        DownloadThread (const juce::URL& u, const juce::File& t)
            : juce::ThreadWithProgressWindow (TRANS ("Downloading Master"), true, true, threadStopTimeoutMs),
              url (u), target (t) {}

        void run() override
        {
            // A folder that already exists counts as success, so only a folder that can't be made
            // stops the download.
            if (! target.getParentDirectory().createDirectory())
            {
                result = juce::Result::fail (TRANS ("Unable to create file"));
                return;
            }

            int status = 0;
            auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                     .withNumRedirectsToFollow (maxRedirects)
                                                     .withStatusCode (&status)
                                                     .withProgressCallback ([this] (int, int) { return ! threadShouldExit(); }));

            // Tested before the stream, because an opening that was cancelled may leave no stream
            // and would then be reported as a download error.
            if (threadShouldExit())
            {
                result = juce::Result::fail (TRANS ("Cancelled"));
                return;
            }

            if (stream == nullptr || ! isSuccess (status))
            {
                result = juce::Result::fail (TRANS ("The mastered file could not be downloaded")
                                               + (status != 0 ? " (" + juce::String (status) + ")" : juce::String()));
                return;
            }

            // The temporary file lies beside the target and is deleted with this object. Each
            // early return below therefore leaves a file already at the target as it was.
            juce::TemporaryFile temp (target);
            // Negative when the server doesn't state a length.
            const auto total = stream->getTotalLength();

            {
                // The inner block closes this stream before the target is replaced; an open file
                // can't be moved on every platform.
                juce::FileOutputStream out (temp.getFile(), 32768);

                if (! out.openedOk())
                {
                    result = juce::Result::fail (TRANS ("Unable to create file"));
                    return;
                }

                // Cancel is looked at between blocks of at most 65536 bytes, so it takes effect
                // without waiting for the whole file.
                while (! threadShouldExit() && ! stream->isExhausted())
                {
                    if (out.writeFromInputStream (*stream, downloadBlockBytes) < 0)
                        break;

                    // With an unknown length, -1 lies outside the bar's range of 0 to 1 and makes
                    // it show activity in place of a share.
                    setProgress (total > 0 ? (double) out.getPosition() / (double) total : -1.0);
                }

                // Writes out what is still buffered, so that a full disk shows up in the status
                // tested below.
                out.flush();

                if (threadShouldExit())
                {
                    result = juce::Result::fail (TRANS ("Cancelled"));
                    return;
                }

                // A body that broke off is no master.
                if (out.getStatus().failed() || (total >= 0 && out.getPosition() != total) || out.getPosition() == 0)
                {
                    // Example: 990 bytes of an announced 1000 are refused. Without an announced
                    // length any size passes except 0.
                    result = juce::Result::fail (TRANS ("The download did not complete"));
                    return;
                }
            }

            // The target changes only here, after the whole body has been written and checked.
            if (! temp.overwriteTargetFileWithTemporary())
                result = juce::Result::fail (TRANS ("Unable to create file"));
        }

        juce::Result result = juce::Result::ok();

    private:
        const juce::URL url;
        const juce::File target;
    };
}

//==============================================================================
juce::String getBaseAddress (const EngineSetting& host)
{
    // An empty setting and a refused one both give an empty address, which callers read as not
    // configured; only the refused one is logged.
    const auto setting = GlobalFunctions::getSettingValue (host).toString().trim();

    if (setting.isEmpty())
        return {};

    WebAccess::Server server;

    if (auto parsed = WebAccess::parseServer (setting, server); parsed.failed())
    {
        juce::Logger::writeToLog ("*** ERROR: The mastering host setting was refused: " + parsed.getErrorMessage());
        return {};
    }

    // Built from the parsed parts and not from the raw text, so the callers can append their paths
    // to it.
    return server.getBaseAddress();
}

// Needs the user's switch and both hosts, because the requests and the page are served from
// separate settings.
bool isOnlineMasteringEnabled()
{
    return (bool) GlobalFunctions::getUserSetting (SettingKeys::cloudBounceEnabled)
        && getBaseAddress (apiHost).isNotEmpty()
        && getBaseAddress (widgetHost).isNotEmpty();
}

juce::String getApiKey()    { return SecretStore::get().lookup (apiKeySecretName); }
juce::String getSecret()    { return SecretStore::get().lookup (secretSecretName); }

juce::StringPairArray createParameters (juce::DynamicObject::Ptr object)
{
    juce::StringPairArray parameters;     // names ignore case; a name met again replaces

    if (object == nullptr)
        return parameters;

    auto& properties = object->getProperties();

    // Walks backwards, so properties set as apikey, secret, songId come out as songId, secret,
    // apikey. When names differ only in case, the one set first wins: "Id" = 1 followed by "id" =
    // 2 gives one parameter with the value 1.
    for (int i = properties.size(); --i >= 0;)
        parameters.set (properties.getName (i).toString(), properties.getValueAt (i).toString());

    return parameters;
}

juce::URL getTicketURL (const juce::String& songId)
{
    const auto base = getBaseAddress (apiHost);

    if (base.isEmpty())
        return {};

    juce::DynamicObject::Ptr request (new juce::DynamicObject());
    request->setProperty ("apikey", getApiKey());
    request->setProperty ("secret", getSecret());

    // Left out altogether when empty, as it is when the mastering window asks for its ticket.
    if (songId.isNotEmpty())
        request->setProperty ("songId", songId);

    return withReversedParameters (base + "/api/ticket", request);
}

juce::URL getUploadURL (juce::DynamicObject::Ptr ticket, const juce::File& file)
{
    const auto base = getBaseAddress (apiHost);
    const auto ticketId = getTicketId (ticket);

    // The file has to exist at this point, since its size goes into the request.
    if (base.isEmpty() || ticketId.isEmpty() || file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return {};

    // For "Mix.wav" this gives the type "wav" and below it "audio/wav". The upload derives its
    // Content-Type header in the same way, so the two must be changed together.
    const auto fileType = file.getFileExtension().trimCharactersAtStart (".");
    juce::DynamicObject::Ptr request (new juce::DynamicObject());
    request->setProperty ("ticketId", ticketId);
    request->setProperty ("fileName", file.getFileName());
    request->setProperty ("fileType", fileType);
    request->setProperty ("mimeType", "audio/" + fileType);
    request->setProperty ("fileSize", file.getSize());
    return withReversedParameters (base + "/api/upload", request);
}

// Sends the key and the secret again beside the ticket id, whereas the upload request carries the
// id alone.
juce::URL getMasterURL (juce::DynamicObject::Ptr ticket)
{
    const auto base = getBaseAddress (apiHost);
    const auto ticketId = getTicketId (ticket);

    if (base.isEmpty() || ticketId.isEmpty())
        return {};

    juce::DynamicObject::Ptr request (new juce::DynamicObject());
    request->setProperty ("apikey", getApiKey());
    request->setProperty ("secret", getSecret());
    request->setProperty ("ticketId", ticketId);
    return withReversedParameters (base + "/api/master", request);
}

juce::URL getWidgetRootURL()
{
    const auto base = getBaseAddress (widgetHost);
    // The closing slash is needed: getWidgetURL() appends the id directly to this address.
    return base.isEmpty() ? juce::URL() : juce::URL (base + "/widgets/daw/");
}

juce::URL getWidgetURL (juce::DynamicObject::Ptr masterReply)
{
    const auto root = getWidgetRootURL();
    // The id comes from the reply to the master request, not from the ticket held by the window.
    // Escaped, an id such as "a/b" becomes "a%2Fb" and stays one component.
    const auto ticketId = getTicketId (masterReply);

    if (root.isEmpty() || ticketId.isEmpty())
        return {};

    // The id is outside input: it may add one path component, nothing else.
    juce::URL url (root.toString (false) + juce::URL::addEscapeChars (ticketId, false));
    const auto affiliate = GlobalFunctions::getSettingValue (affiliateId).toString().trim();
    return affiliate.isEmpty() ? url : url.withParameter ("aff", affiliate);
}

// Leaves the parameters out, because the ticket and master requests carry the key and the secret
// there and those must not reach the log.
juce::String describeForLog (const juce::URL& url)
{
    return url.toString (false);
}

// Blocks until the service answers, so it belongs on a worker. Null covers every kind of failure;
// an empty URL returns it without a log entry, as no request was made.
juce::DynamicObject::Ptr fetchJSONObject (const juce::URL& url)
{
    if (url.isEmpty())
        return {};

    int status = 0;
    auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                             .withNumRedirectsToFollow (maxRedirects)
                                             .withConnectionTimeoutMs (30000)
                                             .withStatusCode (&status));

    if (stream == nullptr || ! isSuccess (status))
    {
        juce::Logger::writeToLog ("*** ERROR: The mastering service did not answer " + describeForLog (url)
                                  + (status != 0 ? " (status " + juce::String (status) + ")" : juce::String()));
        return {};
    }

    juce::MemoryOutputStream text;
    // An object longer than the limit is cut off here, can't be parsed and is then reported as not
    // being JSON.
    text.writeFromInputStream (*stream, replyLimitBytes);
    const auto parsed = juce::JSON::parse (text.toString());

    // The returned pointer takes its reference before the parsed value is destroyed, so the object
    // survives the function.
    if (auto* object = parsed.getDynamicObject(); object != nullptr && ! parsed.isArray())
        return object;

    juce::Logger::writeToLog ("*** ERROR: The mastering service's answer to " + describeForLog (url) + " is not a JSON object");
    return {};
}

juce::Result uploadFile (juce::DynamicObject::Ptr uploadReply, const juce::File& file)
{
    if (uploadReply == nullptr)
        return juce::Result::fail (TRANS ("Invalid upload request"));

    const auto address = uploadReply->getProperty ("signedUrl").toString().trim();

    // The address comes from the service's reply, so it is checked before a thread is started or
    // the file is opened.
    if (auto vetted = WebAccess::vetURL (address); vetted.failed())
        return juce::Result::fail (TRANS ("Invalid upload request") + ": " + vetted.getErrorMessage());

    UploadThread upload (address, file, file.getFileExtension().trimCharactersAtStart ("."));

    // Runs a modal loop on the message thread and returns false when the user cancelled. The
    // result is read only after the thread has ended, so it needs no lock.
    if (! upload.runThread())
        return juce::Result::fail (TRANS ("Cancelled"));

    return upload.result;
}

juce::Result downloadMaster (const juce::URL& url, const juce::File& target)
{
    // The check sees the address without its parameters, while the download below uses the URL
    // complete with them.
    if (auto vetted = WebAccess::vetURL (url.toString (false)); vetted.failed())
        return juce::Result::fail (vetted.getErrorMessage());

    DownloadThread download (url, target);

    if (! download.runThread())
        return juce::Result::fail (TRANS ("Cancelled"));

    return download.result;
}

// The first occurrence of the id decides, and case counts. With the ticket id "T42", an address
// ending in "/T42/mastered/Song.wav" matches and one ending in "/T42/preview" doesn't. Without an
// id nothing matches.
bool isMasteredFileURL (const juce::String& url, juce::DynamicObject::Ptr ticket)
{
    const auto ticketId = getTicketId (ticket);

    if (ticketId.isEmpty() || ! url.contains (ticketId))
        return false;

    return url.fromFirstOccurrenceOf (ticketId, false, false).startsWith ("/mastered/");
}

juce::String getMasteredFileName (const juce::String& url)
{
    // A text without the marker is returned whole, so the caller may get more than a file name.
    if (! url.contains ("/mastered/"))
        return url;

    // Cuts on the left only: "/T42/mastered/Song.wav" gives "Song.wav", and anything that follows
    // the name in the link stays attached.
    return url.fromLastOccurrenceOf ("/mastered/", false, false);
}

} // namespace OnlineMastering
