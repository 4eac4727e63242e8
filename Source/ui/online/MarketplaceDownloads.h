#pragma once

#include "MarketplaceInstallers.h"
#include "misc/StreamWatchdog.h"

#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

//==============================================================================
/** What is to be downloaded: the item's address and names as the store or its
    download-information service gave them (outside input, made safe before use). */
struct MarketplaceDownloadInfo
{
    bool ok = false;
    bool usePost = false;
    juce::URL url;
    juce::String displayName, filename, extension, description, assetType;
    juce::int64 size = 0;

    /** Takes the names from a file name with an extension; ok when its type is known. */
    bool setFromFileName (const juce::String& name);
};

//==============================================================================
/**
    Following a store link: starts a FetchDownloadInfoTask, which turns the link into a
    MarketplaceDownloadInfo (directly for zips and installers, else through the maker's
    download-information service) and starts a GenericDownloadTask for it.

    Every address fetched must be https to the configured service or store host (plain http
    only to 127.0.0.1); redirects are followed only to such addresses, five at most. The API key
    and the user's e-mail come from the SecretStore and appear in no log line.
*/
namespace MarketplaceDownloads
{
    void startDownloadInfoTask (const juce::String& link);

    /** Ok when the address may be downloaded from. */
    juce::Result vetDownloadURL (const juce::URL&);

    /** The path of the download-information service on the request server. */
    inline constexpr const char* downloadInfoPath = "/api/marketplace-download-info.php";

    /** One file-name component made of a name from outside: no folders, nothing hidden, legal. */
    juce::String makeSafeFileName (const juce::String& name);

    /** "size" as the service sends it: a count of bytes, 0 when missing, negative or not a number. */
    juce::int64 parseSize (const juce::String&);

    constexpr int maxRedirects = 5;
}

//==============================================================================
/** Turns a clicked store link into a download. Job name "Marketplace Download". */
class FetchDownloadInfoTask  : public fervaline_engine::ThreadPoolJobWithProgress
{
public:
    explicit FetchDownloadInfoTask (const juce::String& link);
    ~FetchDownloadInfoTask() override;

    JobStatus runJob() override;
    float getProgress() override        { return progress; }
    bool canCancel() override           { return true; }

    /** The two ways of making the description; each starts a download or reports failure. The
        started download is handed back to the caller when one is given, else to the job manager. */
    void downloadDirectly();
    void requestDownloadInfo();

    /** Where a started download goes (tests take it; null: the background job manager). */
    std::function<void (std::unique_ptr<class GenericDownloadTask>)> onDownloadStarted;

private:
    const juce::String link;
    std::atomic<float> progress { 0.0f };

    void startDownload (const MarketplaceDownloadInfo&);
    static void showFailure (const juce::String& message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FetchDownloadInfoTask)
};

//==============================================================================
/**
    Streams an item in 64 KB steps (one per run of the job, so that a stop is seen between
    them) into the stream createOutputStream gives, then calls downloadFinished. A download
    that breaks off, or comes short of its announced length, installs nothing.
*/
class DozazoDownloadTask  : public fervaline_engine::ThreadPoolJobWithProgress
{
public:
    DozazoDownloadTask (const MarketplaceDownloadInfo&, const juce::String& jobName);
    ~DozazoDownloadTask() override;

    JobStatus runJob() override;
    float getProgress() override        { return progress; }
    bool canCancel() override           { return true; }

    const MarketplaceDownloadInfo& getInfo() const noexcept     { return info; }

    /** Bodies larger than this are cut off and nothing is installed. */
    static constexpr juce::int64 maxBytes = (juce::int64) 4 * 1024 * 1024 * 1024;

protected:
    virtual juce::OutputStream* createOutputStream() = 0;
    virtual void downloadFinished() = 0;

    /** Called when the download stopped short (a broken connection, a refused address). */
    virtual void downloadFailed (const juce::String& reason)    { juce::ignoreUnused (reason); }

    /** The largest body this download takes. */
    virtual juce::int64 getMaxBytes() const                     { return maxBytes; }

    MarketplaceDownloadInfo info;
    std::atomic<float> progress { 0.0f };

private:
    struct Streams;
    std::unique_ptr<Streams> streams;
    bool broke = false;

    juce::Result openStreams();
    enum class Step { again, done };
    Step readNextBlock();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DozazoDownloadTask)
};

//==============================================================================
/**
    A download of any asset type: into a temporary file beside its place (whose name is made
    safe and kept inside the destination folder), or into memory for presets; then installed
    (MarketplaceInstallers) and reported through notifications. Plug-ins are written to the
    temporary folder with their signature ("<address>.sig") and reach the plug-in folder only
    once it verifies.
*/
class GenericDownloadTask  : public DozazoDownloadTask
{
public:
    explicit GenericDownloadTask (const MarketplaceDownloadInfo&);
    ~GenericDownloadTask() override;

    int getType() const noexcept                        { return type; }

    /** The file the item is to become; the empty file for a download into memory. */
    juce::File getTarget() const;

    static juce::String makeJobName (const MarketplaceDownloadInfo&);

protected:
    juce::OutputStream* createOutputStream() override;
    void downloadFinished() override;
    void downloadFailed (const juce::String& reason) override;
    juce::int64 getMaxBytes() const override;

private:
    int type;
    std::unique_ptr<juce::TemporaryFile> temporaryFile;

    /** The display name, else the file name: a notice always says what it is about. */
    juce::String getNameForUser() const;

    /** Where the item is written before it is installed: its destination, or the temporary
        folder for plug-ins, which wait there until their signature has been checked. */
    static juce::File getStagingFolder (int type);

    /** Archives and plug-ins are installed from a copy that goes with the job. */
    bool isStaged() const noexcept;

    /** Fetches "<address>.sig" beside the downloaded plug-in, when the server has one. */
    void fetchSignatureFor (const juce::File&);
    juce::MemoryBlock data;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericDownloadTask)
};
