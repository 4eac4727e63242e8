#pragma once

#include "fervaline_AudioFileInfo.h"
#include "fervaline_AudioProxyGenerator.h"
#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>
#include <juce_events/juce_events.h>

namespace fervaline_engine
{

class AudioFileCache;
class FervalineThumbnailCache;

//==============================================================================
/**
    The process-wide keeper of what the engine knows per audio file: the information of every file
    asked about, read once and kept until the file changes on disk. It notices changes (by
    modification time), tells the caches and thumbnails, and releases files before they are
    rewritten or deleted.

    Created on first use, deleted at shut-down. getInfo and the change checks may be called from any
    thread and hold the manager's lock (a file asked about for the first time is read under it);
    the asynchronous checks run on the message thread. The playback cache, proxy generator and
    thumbnails attach as Clients, which are told outside the lock except in forceFileUpdate.
    Locks, both taken on any thread: the manager's lock (the known files and pending checks)
    before clientLock (the client list, held while the clients are told); a client's own locks
    come after both.
*/
class AudioFileManager  : private juce::DeletedAtShutdown,
                          private juce::AsyncUpdater
{
public:
    static AudioFileManager& getInstance();

    /** The instance if it exists (null during shut-down); never creates one. */
    static AudioFileManager* getInstanceWithoutCreating() noexcept  { return singletonHolder.getWithoutCreating(); }

    //==============================================================================
    /** What keeps per-file state (the playback cache, thumbnails) implements this. */
    struct Client
    {
        virtual ~Client() = default;

        /** Drop every reader and mapping of the file. */
        virtual void releaseFile (juce::int64 hash) = 0;

        /** Drop everything of every file. */
        virtual void releaseAllFiles() = 0;

        /** The file's content changed on disk: drop stored results (thumbnails) and reload. */
        virtual void fileChanged (juce::int64 hash) = 0;
    };

    void addClient (Client*);
    void removeClient (Client*);

    //==============================================================================
    /** A copy of the file's information, reading it on the first question. */
    AudioFileInfo getInfo (const AudioFile&);

    /** Re-reads a known file whose modification time changed, then releases it and announces the
        change. Unknown files are ignored. */
    void checkFileForChanges (const AudioFile&);

    /** Queues a change check (each file once) for the message thread. */
    void checkFileForChangesAsync (const AudioFile&);

    /** Re-reads a known file whatever its time (after the engine wrote it), releases it and
        announces the change. */
    void forceFileUpdate (const AudioFile&);

    /** Re-reads every known file whose time changed and announces each. */
    void flushPendingFileChanges();

    void releaseFile (const AudioFile&);
    void notifyFileChanged (const AudioFile&);
    void releaseAllFiles();

    /** Forgets every file. */
    void clearFiles();

    bool isKnown (const AudioFile&) const;

    /** The playback cache: memory-mapped readers of the files that clips play. */
    AudioFileCache& getCache() noexcept     { return *cache; }

    /** Runs the proxy writes: one job per proxy file. */
    AudioProxyGenerator& getAudioProxyGenerator() noexcept     { return proxyGenerator; }

    /** Stores the waveform summaries as files; its thread builds them. */
    FervalineThumbnailCache& getThumbnailCache() noexcept   { return *thumbnailCache; }
    int getNumPendingChecks() const;

    ~AudioFileManager() override;

private:
    //==============================================================================
    struct FileInfoEntry
    {
        AudioFile file;
        AudioFileInfo info;
    };

    AudioFileManager();
    void handleAsyncUpdate() override;
    bool rereadIfChanged (FileInfoEntry&);

    std::unordered_map<juce::int64, std::unique_ptr<FileInfoEntry>> knownFiles;
    juce::CriticalSection lock;
    juce::Array<AudioFile> pendingChecks;

    juce::CriticalSection clientLock;
    juce::Array<Client*> clients;

    std::unique_ptr<AudioFileCache> cache;   // made and registered as a client by the constructor
    AudioProxyGenerator proxyGenerator;
    std::unique_ptr<FervalineThumbnailCache> thumbnailCache;   // a client too; the smart thumbnails register after it

    // Re-creatable: tests and a restarted engine get a fresh, empty manager.
    static inline SingletonHolder<AudioFileManager, SingletonPolicy::recreatable> singletonHolder;
    friend class SingletonHolder<AudioFileManager, SingletonPolicy::recreatable>;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileManager)
};

} // namespace fervaline_engine
