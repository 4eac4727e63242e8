#pragma once

#include "fervaline_AudioFileManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <limits>

namespace fervaline_engine
{

//==============================================================================
/**
    How playback and previews read audio files without waiting on the disk.

    Files in a memory-mappable format (WAV, AIFF, raw float) are mapped in blocks around the places
    where readers currently read; the "CacheMapper" thread keeps the needed blocks mapped and the
    "CacheRefresher" thread keeps the pages resident 48000 frames ahead of every reader, so that the
    audio thread reads memory. A new mapping is shown to readers only once its pages near them are
    in memory, and the 4096 frames just ahead of each reader, and ahead of the place it began or
    last jumped to (where a transport loop comes back), stay locked there (LockedPages): neither a
    fresh mapping nor pressure on the page cache makes a reader wait for the disk.
    Other formats are read through a buffering reader that the "Preview Buffer" thread fills.

    One per process, owned by the AudioFileManager, which tells it of released and changed files.
    Readers are made on the message thread; a Reader's reads run on the audio or a render thread and
    only try the locks they need (or spin for the caller's timeout); the mapping and purging run on
    the cache's own threads. Lock order: the file list, a file's mapping lock, then its readers or
    mapped-blocks lock.
*/
class AudioFileCache  : public AudioFileManager::Client
{
public:
    /** Reads the block size from the setting "cacheSizeSamples" and starts the worker threads. */
    AudioFileCache();
    ~AudioFileCache() override;

    class MappedFileRecord;

    //==============================================================================
    /**
        One reader of one file: a position that moves as it reads, and an optional loop.

        Made by createReader on the message thread and counted: the cache's file record holds one
        reference, so a reader that nobody else holds is idle and dropped by the next mapping pass.
        Reads and position changes run on one rendering thread at a time; the cache's threads read
        the position concurrently (atomics).
    */
    class Reader  : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Reader>;
        ~Reader() override;

        /** Without a loop the position itself; with one, wrapped into the loop (negative too). */
        void setReadPosition (juce::int64 position) noexcept;
        juce::int64 getReadPosition() const noexcept        { return readPosition.load (std::memory_order_relaxed); }

        /** Tells the cache where the reader will jump to soon (a transport loop's start as its
            end nears), so that the place is mapped and its pages in memory before the jump.
            Any thread that reads; wrapped into the reader's loop like a position. */
        void keepReadyForJumpTo (juce::int64 position) noexcept;

        /** A loop of end - start frames; a length of 0 means no loop. */
        void setLoopRange (juce::int64 start, juce::int64 end) noexcept;

        double getSampleRate() const noexcept;
        int getNumChannels() const noexcept;

        /** Reads numSamples frames at the read position into the buffer from destStart, choosing the
            file's channels as the flags say (a mono file fills both channels of a stereo buffer),
            and moves the position on. A read not served within timeoutMs (0: try once, negative:
            map on this thread; on a real-time thread a positive timeout tries once too) leaves
            zeros and returns false; without a loop it also marks a missed read. Frames before 0
            and past the end are zeros. */
        bool readSamples (int numSamples, juce::AudioBuffer<float>& dest, int destStart,
                          bool useLeft, bool useRight, int timeoutMs);

    private:
        friend class AudioFileCache;
        friend class MappedFileRecord;

        Reader (AudioFileCache&, MappedFileRecord*, juce::AudioFormatReader* fallbackReaderToOwn);

        juce::int64 wrapIntoLoop (juce::int64 position) const noexcept;
        bool readRaw (int* const* channels, int offset, int numSamples, int timeoutMs);
        bool readPiece (int* const* channels, int offset, int numSamples, int timeoutMs);

        AudioFileCache& cache;
        MappedFileRecord* const cachedFile;
        std::unique_ptr<juce::AudioFormatReader> fallbackReader;
        // Written by the reader's rendering thread, read by the cache's threads.
        std::atomic<juce::int64> readPosition { 0 }, loopStart { 0 }, loopLength { 0 };

        // Where the position was first set or last jumped to (the cache keeps that place ready
        // too), or noJump.
        static constexpr juce::int64 noJump = std::numeric_limits<juce::int64>::min();
        std::atomic<juce::int64> lastJumpTarget { noJump };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Reader)
    };

    //==============================================================================
    /** A new reader of the file, or null when no format can open it. Message thread. */
    Reader::Ptr createReader (const AudioFile&);

    /** Makes the reader when there is none yet (a playback node asks each block until the file
        opens); true when there is one. Message thread. */
    bool ensureReader (Reader::Ptr& reader, const AudioFile&);

    /** Waits until each reader can read where it stands without missing: the frame at its
        position mapped, and a refresh pass that began after the call ended (the pages near it in
        memory). A reader before or past its file, of a file that cannot be mapped, or read
        through a buffering reader counts as ready. Wakes the cache's threads; false when
        timeoutMs ran out first. Not for the audio threads: a playback graph waits here before it
        is swapped in, so that its first blocks, on the real-time thread, find their frames. */
    bool waitUntilReady (const juce::Array<Reader*>& readers, int timeoutMs);

    /** Sets the block length of the mappings, clamped to 48000 ... 2880000 frames, and stores it in
        the setting "cacheSizeSamples". A new size restarts the worker threads, deletes the records
        nobody reads and unmaps the others; the same size again does nothing. Message thread. */
    void setCacheSizeSamples (juce::int64 numSamples);
    juce::int64 getCacheSizeSamples() const noexcept    { return cacheSizeSamples.load(); }

    static constexpr juce::int64 minCacheSizeSamples = 48000, maxCacheSizeSamples = 2880000,
                                 defaultCacheSizeSamples = 288000;

    /** Drops the mappings of the file (readers stay and map again when they read). */
    void releaseFile (const AudioFile& file)            { releaseFile (file.getHash()); }

    /** Lets the next mapping pass retry a file whose whole-file mapping failed, without the wait. */
    void clearMappingFailure (const AudioFile&);

    /** Deletes the records without readers that nobody has read for 2000 ms. */
    void purgeOldFiles();

    /** Whether any file is held (with or without readers). */
    bool hasAnyFiles() const;

    /** True once since the last call when a read without a loop missed its deadline (the CPU meter). */
    bool getAndClearMissedRead() noexcept               { return hasMissedRead.exchange (false); }

    /** The smoothed time of one refresh pass in milliseconds. */
    double getRefresherLoadMs() const noexcept          { return refresherLoadMs.load (std::memory_order_relaxed); }

    /** How many refresh passes have ended (tests wait for the next ones). */
    int getNumRefreshPasses() const noexcept            { return numRefreshPasses.load(); }

    /** The bytes mapped over all files, as of the last refresh pass. */
    juce::int64 getTotalBytesMapped() const noexcept    { return totalBytesMapped.load (std::memory_order_relaxed); }

    /** How many files have records, and whether one has (for diagnostics and tests). */
    int getNumCachedFiles() const;
    bool isFileCached (const AudioFile&) const;

    /** True when a frame of the file is mapped right now (for diagnostics and tests). */
    bool isFrameMapped (const AudioFile&, juce::int64 frame) const;

    //==============================================================================
    /** AudioFileManager::Client: drops mappings; a changed file maps afresh. */
    void releaseFile (juce::int64 hash) override;

    /** Drops the mappings of the files that no playback node or preview holds a reader of (as
        the program goes to the background); a file being played keeps its mapping, or its
        readers would miss until it was mapped again. */
    void releaseAllFiles() override;
    void fileChanged (juce::int64 hash) override        { releaseFile (hash); }

    /** How long a whole-file mapping that failed waits before it is tried again: 4000 ms and up to
        2999 ms more at random, so that many failed files do not retry together. */
    static constexpr juce::uint32 mappingRetryMs = 4000, mappingRetryJitterMs = 3000;

    /** How long an unread record without readers lives. */
    static constexpr juce::uint32 purgeAfterMs = 2000;

private:
    //==============================================================================
    class MapperThread;
    class RefresherThread;

    void stopThreads();
    bool mapNextFile();
    void refreshAllFiles();
    void deleteUnusedFiles();
    MappedFileRecord* findFile (juce::int64 hash) const;

    std::atomic<juce::int64> cacheSizeSamples { 0 };    // written by the message thread while the threads are stopped
    std::atomic<juce::int64> totalBytesMapped { 0 };    // written by the mapper and refresher threads
    std::atomic<bool> hasMissedRead { false };          // set by a reader's rendering thread
    std::atomic<double> refresherLoadMs { 0.0 };        // written by the refresher thread
    std::atomic<int> numRefreshPasses { 0 };            // written by the refresher thread
    juce::WaitableEvent workDone;                       // a section mapped or a refresh pass ended: wakes waitUntilReady

    juce::OwnedArray<MappedFileRecord> files;
    int nextFileToMap = 0;
    juce::ReadWriteLock fileListLock;

    std::unique_ptr<MapperThread> mapperThread;
    std::unique_ptr<RefresherThread> refresherThread;
    juce::TimeSliceThread previewBufferThread { "Preview Buffer" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileCache)
};

} // namespace fervaline_engine
