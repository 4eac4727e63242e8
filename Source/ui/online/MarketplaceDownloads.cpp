#include "MarketplaceDownloads.h"
#include "DownloadSignature.h"
#include "SecretStore.h"
#include "misc/AsyncURLCaller.h"
#include "misc/WebAccess.h"
#include "projects/NotificationCentre.h"
#include "projects/PresetLibrary.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;
using namespace MarketplaceAssetTypes;

namespace
{
    constexpr int blockBytes = 65536;

    /** A download's stream may run long, but not forever. */
    constexpr int downloadTimeLimitMs = 2 * 60 * 60 * 1000;

    juce::String getHostOf (const juce::String& setting)
    {
        WebAccess::Server server;
        return WebAccess::parseServer (setting, server).wasOk() ? server.host : juce::String();
    }

    juce::String getHostOfAddress (const juce::String& address)
    {
        return juce::URL (address).getDomain().upToFirstOccurrenceOf (":", false, false);
    }
}

//==============================================================================
bool MarketplaceDownloadInfo::setFromFileName (const juce::String& name)
{
    const auto extensionText = name.fromLastOccurrenceOf (".", false, false);

    if (name.isEmpty() || ! name.containsChar ('.') || extensionText.isEmpty())
        return ok;

    displayName = name;
    filename = name;
    extension = extensionText;
    ok = getAssetTypeForExtension (extension) != unknown;
    return ok;
}

//==============================================================================
namespace MarketplaceDownloads
{

void startDownloadInfoTask (const juce::String& link)
{
    BackgroundJobManager::getInstance()->addJob (new FetchDownloadInfoTask (link), true);
}

juce::Result vetDownloadURL (const juce::URL& url)
{
    const auto address = url.toString (true);

    if (auto vetted = WebAccess::vetURL (address); vetted.failed())
        return vetted;

    const auto host = getHostOfAddress (address);
    const juce::String allowed[] = { getHostOf (GlobalFunctions::getSettingValue (SettingKeys::appRequestsHost).toString().trim()),
                                     getHostOfAddress (WebAccess::getMarketplaceAddress()) };

    for (auto& a : allowed)
        if (a.isNotEmpty() && host.equalsIgnoreCase (a))
            return juce::Result::ok();

    return juce::Result::fail ("the address is not on the marketplace's hosts");
}

juce::String makeSafeFileName (const juce::String& name)
{
    auto last = name.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
    last = juce::File::createLegalFileName (last).trimCharactersAtStart (". ").trim();
    return last;
}

juce::int64 parseSize (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 18)
        return 0;

    return trimmed.getLargeIntValue();
}

} // namespace MarketplaceDownloads

//==============================================================================
FetchDownloadInfoTask::FetchDownloadInfoTask (const juce::String& l)
    : ThreadPoolJobWithProgress (TRANS ("Marketplace Download")), link (l.trim())
{
}

FetchDownloadInfoTask::~FetchDownloadInfoTask()
{
    removeFromManager();
}

juce::ThreadPoolJob::JobStatus FetchDownloadInfoTask::runJob()
{
    if (shouldExit())
        return jobHasFinished;

    progress = 0.5f;

    if (link.endsWith (".zip") || matchesAnyWildcard (link, "*.exe;*.msi"))
        downloadDirectly();
    else
        requestDownloadInfo();

    progress = 1.0f;
    return jobHasFinished;
}

void FetchDownloadInfoTask::showFailure (const juce::String& message)
{
    // Returns at once from any thread: the box itself opens on the message thread.
    ApplicationServices::get().showWarningMessage (TRANS ("Marketplace Download Failed"), message);
}

void FetchDownloadInfoTask::downloadDirectly()
{
    MarketplaceDownloadInfo info;
    info.url = juce::URL (link);

    // The name is the link's last part as the user would read it, not its escaped form.
    if (info.setFromFileName (juce::URL::removeEscapeChars (link).fromLastOccurrenceOf ("/", false, false)))
        startDownload (info);
    else
        showFailure (TRANS ("Unable to download the marketplace item"));
}

void FetchDownloadInfoTask::requestDownloadInfo()
{
    auto& secrets = SecretStore::get();
    const auto key = secrets.lookup (SecretStore::marketplaceApiKey);

    if (key.isEmpty())
        return showFailure (TRANS ("The marketplace's access key is not set up on this computer, so nothing can be downloaded."));

    WebAccess::Server server;

    if (auto parsed = WebAccess::parseServer (GlobalFunctions::getSettingValue (SettingKeys::appRequestsHost).toString().trim(), server);
        parsed.failed())
        return showFailure (WebAccess::getNotSetMessage (SettingKeys::appRequestsHost));

    const auto request = juce::URL (server.getBaseAddress() + MarketplaceDownloads::downloadInfoPath)
                             .withParameter ("request", "download")
                             .withParameter ("url", link)
                             .withParameter ("email", secrets.lookup (SecretStore::marketplaceEmail))
                             .withParameter ("os", juce::SystemStats::getOperatingSystemName())
                             .withParameter ("key", key);

    juce::String whyNot;
    AsyncURLCaller::Limits limits;
    limits.maxReplyBytes = 256 * 1024;
    auto reply = AsyncURLCaller::fetchXml (request, false, limits, whyNot, [this] { return shouldExit(); });

    if (reply == nullptr)
    {
        // The address without its query: the key and the e-mail stay out of the log.
        juce::Logger::writeToLog ("Marketplace download information from " + request.toString (false) + " gave nothing: " + whyNot);
        return;
    }

    const auto downloadUrl = reply->getStringAttribute ("downloadUrl");

    if (downloadUrl.startsWith ("ERROR"))
        return showFailure (TRANS ("The download has failed with the following error message") + ":\n\n\"" + downloadUrl + "\"\n\n"
                              + TRANS ("Please try again and contact support if the problem persists"));

    MarketplaceDownloadInfo info;
    info.url = juce::URL (downloadUrl);
    info.displayName = reply->getStringAttribute ("displayName");
    info.filename = reply->getStringAttribute ("filename");
    info.extension = reply->getStringAttribute ("extension");
    info.description = reply->getStringAttribute ("description");
    info.assetType = reply->getStringAttribute ("assetType");
    info.size = MarketplaceDownloads::parseSize (reply->getStringAttribute ("size"));
    info.ok = getAssetTypeForExtension (info.extension) != unknown;

    if (! info.ok && ! info.setFromFileName (reply->getStringAttribute ("name"))
                  && ! info.setFromFileName (downloadUrl.fromLastOccurrenceOf ("/", false, false)))
        return showFailure (TRANS ("Unable to download the marketplace item"));

    startDownload (info);
}

void FetchDownloadInfoTask::startDownload (const MarketplaceDownloadInfo& info)
{
    if (auto vetted = MarketplaceDownloads::vetDownloadURL (info.url); vetted.failed())
    {
        juce::Logger::writeToLog ("*** ERROR: Marketplace download refused (" + vetted.getErrorMessage() + "): " + info.url.toString (false));
        return showFailure (TRANS ("Unable to download the marketplace item"));
    }

    auto task = std::make_unique<GenericDownloadTask> (info);

    if (onDownloadStarted != nullptr)
        onDownloadStarted (std::move (task));
    else
        BackgroundJobManager::getInstance()->addJob (task.release(), true);
}

//==============================================================================
struct DozazoDownloadTask::Streams
{
    std::unique_ptr<juce::WebInputStream> input;
    std::unique_ptr<juce::OutputStream> output;
    std::function<bool()> shouldStop;
    std::unique_ptr<StreamWatchdog> watchdog;
    juce::int64 announcedLength = -1, received = 0;

    ~Streams()
    {
        watchdog.reset();   // before the stream it watches
        input.reset();
    }
};

DozazoDownloadTask::DozazoDownloadTask (const MarketplaceDownloadInfo& i, const juce::String& jobName)
    : ThreadPoolJobWithProgress (jobName), info (i)
{
}

DozazoDownloadTask::~DozazoDownloadTask()
{
    removeFromManager();
    streams.reset();
}

juce::Result DozazoDownloadTask::openStreams()
{
    streams = std::make_unique<Streams>();
    streams->shouldStop = [this] { return shouldExit(); };
    auto url = info.url;

    // Redirects are followed here, each to an address that is vetted like the first.
    for (int hop = 0;; ++hop)
    {
        if (auto vetted = MarketplaceDownloads::vetDownloadURL (url); vetted.failed())
            return vetted;

        streams->watchdog.reset();
        streams->input = std::make_unique<juce::WebInputStream> (url, false);
        streams->input->withNumRedirectsToFollow (0);
        streams->watchdog = std::make_unique<StreamWatchdog> (*streams->input, downloadTimeLimitMs, streams->shouldStop);

        if (! streams->input->connect (nullptr))
            return juce::Result::fail ("no connection");

        const auto status = streams->input->getStatusCode();

        if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)
        {
            if (hop >= MarketplaceDownloads::maxRedirects)
                return juce::Result::fail ("more than " + juce::String (MarketplaceDownloads::maxRedirects) + " redirects");

            const auto location = streams->input->getResponseHeaders()["Location"].trim();

            if (location.startsWithChar ('/'))
                url = juce::URL (url.getScheme() + "://" + url.getDomain()
                                 + (url.getPort() > 0 ? ":" + juce::String (url.getPort()) : juce::String()) + location);
            else
                url = juce::URL (location);

            continue;
        }

        if (status < 200 || status >= 300)
            return juce::Result::fail ("status " + juce::String (status));

        break;
    }

    streams->announcedLength = streams->input->getTotalLength();
    streams->output.reset (createOutputStream());

    if (streams->output == nullptr)
        return juce::Result::fail ("the download cannot be written");

    return juce::Result::ok();
}

DozazoDownloadTask::Step DozazoDownloadTask::readNextBlock()
{
    auto& s = *streams;

    if (s.input->isExhausted())
    {
        if (s.input->isError() || (s.announcedLength >= 0 && s.received != s.announcedLength)
             || s.watchdog->getOutcome() != StreamWatchdog::Outcome::running)
            broke = true;

        return Step::done;
    }

    juce::HeapBlock<char> buffer (blockBytes);
    const auto numRead = s.input->read (buffer, blockBytes);

    if (numRead < 0 || s.input->isError())
    {
        broke = true;
        return Step::done;
    }

    if (numRead > 0 && ! s.output->write (buffer, (size_t) numRead))
    {
        broke = true;
        return Step::done;
    }

    s.received += numRead;

    if (s.received > getMaxBytes())
    {
        broke = true;
        return Step::done;
    }

    const auto position = (double) s.output->getPosition();

    if (info.size >= 1)
    {
        const auto x = position / (double) info.size * 0.9 + 0.05;
        progress = x > 0 ? (float) juce::jmin (0.86, x * 0.8 + 0.1) : 0.1f;
    }
    else
    {
        progress = 0.1f;
    }

    if (numRead == 0 && ! s.input->isExhausted())
    {
        // A read of nothing that is not the end: the stream was cancelled or broke.
        broke = true;
        return Step::done;
    }

    return Step::again;
}

juce::ThreadPoolJob::JobStatus DozazoDownloadTask::runJob()
{
    if (info.url.isEmpty())
        return jobHasFinished;

    if (streams == nullptr)
    {
        if (auto opened = openStreams(); opened.failed())
        {
            if (! shouldExit())
            {
                juce::Logger::writeToLog ("*** ERROR: Marketplace download of " + info.url.toString (false) + " failed: " + opened.getErrorMessage());
                downloadFailed (TRANS ("The download could not be fetched") + " (" + opened.getErrorMessage() + ")");
            }

            streams.reset();
            return jobHasFinished;
        }

        progress = 0.1f;
    }

    if (shouldExit())
    {
        streams.reset();
        return jobHasFinished;
    }

    if (readNextBlock() == Step::again)
        return jobNeedsRunningAgain;

    if (shouldExit() || broke)
    {
        if (broke && ! shouldExit())
        {
            juce::Logger::writeToLog ("*** ERROR: Marketplace download of " + info.url.toString (false) + " broke off");
            streams.reset();
            downloadFailed (TRANS ("The download did not complete"));
        }

        streams.reset();
        return jobHasFinished;
    }

    progress = 0.95f;
    streams.reset();
    downloadFinished();
    progress = 1.0f;
    return jobHasFinished;
}

//==============================================================================
juce::String GenericDownloadTask::makeJobName (const MarketplaceDownloadInfo& info)
{
    return info.displayName.isEmpty() ? TRANS ("Marketplace Download")
                                      : TRANS ("Marketplace Download") + ": " + info.displayName;
}

GenericDownloadTask::GenericDownloadTask (const MarketplaceDownloadInfo& i)
    : DozazoDownloadTask (i, makeJobName (i)),
      type (i.assetType == "presetPack" ? (int) presetPack : getAssetTypeForExtension (i.extension))
{
    const auto dest = getStagingFolder (type);

    if (dest != juce::File())
    {
        auto extension = MarketplaceDownloads::makeSafeFileName (info.extension.trimCharactersAtStart ("."));
        const auto suffix = extension.isEmpty() ? juce::String() : "." + extension;
        auto name = MarketplaceDownloads::makeSafeFileName (info.filename);

        // A name that already ends in its suffix ("loop.wav" with "wav") keeps just the one.
        if (suffix.isNotEmpty() && name.endsWithIgnoreCase (suffix))
            name = name.dropLastCharacters (suffix.length());

        if (name.isEmpty())
            name = "download";

        if (dest.isDirectory() || dest.createDirectory().wasOk())
        {
            const auto target = dest.getNonexistentChildFile (name, suffix, true);

            if (target.isAChildOf (dest))
                temporaryFile = std::make_unique<juce::TemporaryFile> (target);
        }
    }

    MarketplaceInstallers::getSeams().showNotification (createNotification (TRANS ("Marketplace Download Started"), info.displayName, {}, {}));
}

GenericDownloadTask::~GenericDownloadTask()
{
    removeFromManager();

    if (isStaged() && temporaryFile != nullptr)
    {
        temporaryFile->getTargetFile().deleteFile();
        DownloadSignature::getSignatureFile (temporaryFile->getTargetFile()).deleteFile();
    }

    data.reset();
    temporaryFile.reset();
}

bool GenericDownloadTask::isStaged() const noexcept
{
    return type == zip || type == plugin;
}

juce::File GenericDownloadTask::getStagingFolder (int assetType)
{
    // A plug-in waits in the temporary folder until its signature is checked: nothing unchecked
    // ever lies in a folder that plug-in scans look into.
    return assetType == plugin ? juce::File::getSpecialLocation (juce::File::tempDirectory)
                               : getDownloadDestination (assetType);
}

juce::File GenericDownloadTask::getTarget() const
{
    return temporaryFile != nullptr ? temporaryFile->getTargetFile() : juce::File();
}

juce::int64 GenericDownloadTask::getMaxBytes() const
{
    // What stays in memory is a preset, read as XML afterwards.
    return temporaryFile != nullptr ? maxBytes : PresetLibrary::maxFileBytes;
}

juce::OutputStream* GenericDownloadTask::createOutputStream()
{
    if (temporaryFile != nullptr)
    {
        auto out = std::make_unique<juce::FileOutputStream> (temporaryFile->getFile(), 16384);
        return out->openedOk() ? out.release() : nullptr;
    }

    if (getStagingFolder (type) != juce::File() || type == unknown)
        return nullptr;    // a place was due but could not be made

    return new juce::MemoryOutputStream (data, true);
}

void GenericDownloadTask::fetchSignatureFor (const juce::File& file)
{
    // The signature lies beside the item on the server: its whole address followed by ".sig".
    const juce::URL address (info.url.toString (true) + ".sig");

    if (MarketplaceDownloads::vetDownloadURL (address).failed())
        return;

    juce::WebInputStream stream (address, false);
    stream.withNumRedirectsToFollow (0).withConnectionTimeout (15000);
    const std::function<bool()> stop = [this] { return shouldExit(); };
    StreamWatchdog watchdog (stream, 15000, stop);

    if (! stream.connect (nullptr) || stream.getStatusCode() != 200)
        return;

    juce::MemoryBlock signature;
    stream.readIntoMemoryBlock (signature, 4096);

    if (! stream.isError() && signature.getSize() > 0 && signature.getSize() < 4096)
        DownloadSignature::getSignatureFile (file).replaceWithData (signature.getData(), signature.getSize());
}

juce::String GenericDownloadTask::getNameForUser() const
{
    return info.displayName.isNotEmpty() ? info.displayName : info.filename;
}

void GenericDownloadTask::downloadFailed (const juce::String& reason)
{
    MarketplaceInstallers::getSeams().showNotification (createNotification (getNameForUser(), reason, {}, {}));
}

void GenericDownloadTask::downloadFinished()
{
    using namespace MarketplaceInstallers;

    juce::File file;
    const juce::MemoryBlock* bytes = nullptr;

    if (temporaryFile != nullptr && temporaryFile->getFile().existsAsFile()
         && temporaryFile->overwriteTargetFileWithTemporary())
        file = temporaryFile->getTargetFile();
    else if (! data.isEmpty())
        bytes = &data;

    if (type == plugin && file.existsAsFile())
        fetchSignatureFor (file);

    Results results;
    auto outcome = installDownloadedItem (file, bytes, this, results, type);

    if (results.isEmpty() && type == zip)
    {
        outcome = copyDownloadToDownloadsFolder (file, bytes, results);

        if (temporaryFile != nullptr)
            temporaryFile->getTargetFile().deleteFile();
    }

    if (outcome.failed())
    {
        getSeams().showNotification (createNotification (getNameForUser(), outcome.getErrorMessage(), {}, {}));
        return;
    }

    showDownloadSummary (type, info.displayName, results);

    for (auto& record : results)
    {
        auto notification = createNotification (record.name, record.message, getAssetTypeName (record.type), {});

        if (record.file.isNotEmpty())
            notification.setProperty (NotificationIDs::file, record.file, nullptr);

        getSeams().keepNotification (notification);
    }
}
