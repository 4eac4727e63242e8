#include "fervaline_AudioFileCache.h"
#include "fervaline_AudioFileFormatManager.h"
#include "fervaline_AudioFileUtils.h"
#include "fervaline_LockedPages.h"
#include <fervaline_engine/playback/fervaline_PlayingTransportToken.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_RealtimeReadWriteLock.h>
#include <fervaline_engine/utilities/fervaline_RealtimeScheduling.h>
#include <fervaline_engine/utilities/fervaline_ThreadPriority.h>

#include <cstring>
#include <thread>
#include <unistd.h>
#include <immintrin.h>

namespace fervaline_engine
{

namespace
{
    using MappedReader = juce::MemoryMappedAudioFormatReader;

    constexpr juce::int64 framesBehind = 256, framesAhead = 48000;

    /** How far ahead of each reader the pages are locked in memory, not only touched: the time
        the refresher may be kept from its core before a reader could meet a page that pressure
        took; the same ahead of the place a reader began or last jumped to, until its own window
        takes over there. 64 stereo 24-bit readers lock 4-5 MB, float 5-6 MB. */
    constexpr juce::int64 framesLockedAhead = 4096, framesLockedAtJump = 4096;

    juce::uint32 now() noexcept     { return juce::Time::getMillisecondCounter(); }

    /** Milliseconds since a counter value; the counter wraps after 49 days. */
    juce::uint32 msSince (juce::uint32 time) noexcept   { return now() - time; }

    /** How long a read may wait on this thread: the caller's timeout, but never on a real-time
        thread (the audio callback, a mixer thread) whose block is due, where a wait only makes the
        block late: 64 readers each spinning for a few ms would lose it anyway, and the mapper, of
        a lower priority, gets no sooner to the block while they spin. A mixer thread's input of
        an offline render waits as the render's own thread does: skipped, it would leave a
        silent gap in the file. Asked only when a read misses. */
    int getTimeoutOnThisThread (int timeoutMs) noexcept
    {
        return timeoutMs > 0 && RealtimeScheduling::isWorkOnThisThreadDue() ? 0 : timeoutMs;
    }

    void zeroChannels (int* const* channels, int offset, int numSamples) noexcept
    {
        if (numSamples > 0)
            for (int c = 0; c < 2; ++c)
                if (channels[c] != nullptr)
                    juce::zeromem (channels[c] + offset, sizeof (int) * (size_t) numSamples);
    }

    /** The frames the file really holds: the mapped end of the whole file, which stops where the
        file stops even when its header promises more. Maps address space only, reads nothing. */
    juce::int64 getHeldLength (MappedReader& reader)
    {
        if (reader.mapEntireFile())
            return juce::jmin (reader.lengthInSamples, reader.getMappedSection().getEnd());

        return 0;
    }

    /** Where a mapped reader's frames lie in memory (the reader keeps its mapping to itself). */
    struct MappedMemory  : public MappedReader
    {
        static const char* getStart (const MappedReader& r) noexcept
        {
            auto& map = r.*(&MappedMemory::map);
            return map != nullptr ? static_cast<const char*> (map->getData()) : nullptr;
        }

        /** The byte offset of a frame from getStart, for frames inside the mapped section. */
        static size_t getOffset (const MappedReader& r, juce::int64 frame) noexcept
        {
            return (size_t) (static_cast<const char*> ((r.*(&MappedMemory::sampleToPointer)) (frame)) - getStart (r));
        }
    };

    /** Stereo 24-bit frames four at a time, each sample into the top 24 bits of an int (the low
        byte zero), as the one-at-a-time loops below give them; returns the frames done, a
        multiple of four. Two 16-byte loads cover the four frames' 24 bytes and no byte past them. */
    __attribute__ ((target ("ssse3")))
    int unpackStereo24 (const juce::uint8* frames, int* left, int* right, int numFrames) noexcept
    {
        constexpr char z = (char) 0x80;   // a zero byte
        const auto leftFromA  = _mm_setr_epi8 (z, 0, 1, 2,    z, 6, 7, 8,    z, 12, 13, 14, z, z, z, z);
        const auto leftFromB  = _mm_setr_epi8 (z, z, z, z,    z, z, z, z,    z, z, z, z,    z, 10, 11, 12);
        const auto rightFromA = _mm_setr_epi8 (z, 3, 4, 5,    z, 9, 10, 11,  z, z, z, z,    z, z, z, z);
        const auto rightFromB = _mm_setr_epi8 (z, z, z, z,    z, z, z, z,    z, 7, 8, 9,    z, 13, 14, 15);
        int i = 0;

        for (; i + 4 <= numFrames; i += 4, frames += 24)
        {
            const auto a = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (frames));
            const auto b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (frames + 8));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (left + i), _mm_or_si128 (_mm_shuffle_epi8 (a, leftFromA), _mm_shuffle_epi8 (b, leftFromB)));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (right + i), _mm_or_si128 (_mm_shuffle_epi8 (a, rightFromA), _mm_shuffle_epi8 (b, rightFromB)));
        }

        return i;
    }

    bool canUnpackFourAtATime() noexcept
    {
        static const bool supported = __builtin_cpu_supports ("ssse3");
        return supported;
    }

    /** The frames of a mapped 24-bit integer WAV (isWav: the reader's format is the WAV format),
        read as the reader reads them (each sample in the top 24 bits of an int, channels past the
        file's own zeroed) but with one load per sample instead of the toolkit's generic
        per-sample converter. False for any other file (the reader reads those). The frames from
        start must lie in the reader's mapped section. */
    bool readPacked24BitWav (const MappedReader& reader, bool isWav, int* const* channels, int offset, juce::int64 start, int numSamples) noexcept
    {
        if (! isWav || reader.bitsPerSample != 24 || reader.usesFloatingPointData || reader.numChannels < 1)
            return false;

        const auto* base = MappedMemory::getStart (reader);

        if (base == nullptr)
            return false;

        const auto* frames = reinterpret_cast<const juce::uint8*> (base + MappedMemory::getOffset (reader, start));
        const auto stride = (size_t) reader.numChannels * 3;

        if (reader.numChannels == 2 && channels[0] != nullptr && channels[1] != nullptr
             && canUnpackFourAtATime())
        {
            const auto done = unpackStereo24 (frames, channels[0] + offset, channels[1] + offset, numSamples);
            frames += (size_t) done * stride;
            offset += done;
            numSamples -= done;
        }

        // One 32-bit load per sample, kept within the frame: a later channel's sample is the top
        // three bytes of the word that ends with it, the first channel's the low three of the
        // word it starts (the last frame's first channel read byte by byte: its word would run
        // past the frame, and perhaps past the mapping).
        auto word = [] (const juce::uint8* b) noexcept
        {
            juce::uint32 w;
            std::memcpy (&w, b, sizeof (w));
            return juce::ByteOrder::swapIfBigEndian (w);
        };

        for (int c = 0; c < 2; ++c)
        {
            auto* dest = channels[c];

            if (dest == nullptr)
                continue;

            dest += offset;

            if (c >= (int) reader.numChannels)
            {
                juce::zeromem (dest, sizeof (int) * (size_t) numSamples);
                continue;
            }

            if (c > 0)
            {
                const auto* src = frames + 3 * (size_t) c - 1;

                for (int i = 0; i < numSamples; ++i, src += stride)
                    dest[i] = (int) (word (src) & 0xffffff00u);

                continue;
            }

            const auto* src = frames;

            for (int i = 0; i < numSamples - 1; ++i, src += stride)
                dest[i] = (int) (word (src) << 8);

            if (numSamples > 0)
                dest[numSamples - 1] = (int) ((juce::uint32) src[0] << 8 | (juce::uint32) src[1] << 16 | (juce::uint32) src[2] << 24);
        }

        return true;
    }
}

//==============================================================================
/**
    The cache's state for one file: its mapped blocks (or the whole file) and the readers that read
    it. Owned by the cache; see the cache's comment for threads and lock order.
*/
class AudioFileCache::MappedFileRecord
{
public:
    MappedFileRecord (AudioFileCache& c, const AudioFile& f, const AudioFileInfo& i, juce::int64 heldLength)
        : owner (c), file (f), info (i),
          mapWholeFile (juce::jmin (i.lengthInSamples, heldLength) <= c.getCacheSizeSamples())
    {
        lengthInSamples = juce::jmin (i.lengthInSamples, heldLength);
        sampleRate = i.sampleRate;
        numChannels = i.numChannels;
        isFloatingPoint = i.isFloatingPoint;
        lastReadTime = now();
    }

    ~MappedFileRecord()
    {
        releaseMappings();
    }

    //==============================================================================
    bool read (juce::int64 start, int* const* channels, int offset, int numSamples, int timeoutMs)
    {
        bool ok = true;

        while (numSamples > 0)
        {
            auto length = lengthInSamples.load (std::memory_order_relaxed);

            if (start >= length)
            {
                zeroChannels (channels, offset, numSamples);
                break;
            }

            auto* reader = obtainCoveringReader (start, timeoutMs);

            if (reader == nullptr)
            {
                zeroChannels (channels, offset, numSamples);
                ok = false;
                break;
            }

            auto end = juce::jmin (reader->getMappedSection().getEnd(), length);
            auto num = (int) juce::jmin ((juce::int64) numSamples, end - start);

            if (! readPacked24BitWav (*reader, isWav.load (std::memory_order_relaxed), channels, offset, start, num))
                reader->readSamples (channels, 2, offset, start, num);

            prefetchNextRead (*reader, start + num, juce::jmin (end, start + 2 * (juce::int64) num));

            mappedLock.exitRead();

            start += num;
            offset += num;
            numSamples -= num;
        }

        lastReadTime = now();
        return ok;
    }

    //==============================================================================
    /** One mapping pass; true when the mapping changed (or a whole-file mapping was tried). */
    bool mapNextSection()
    {
        const juce::ScopedLock sl (mapLock);

        if (mapWholeFile)
        {
            if (! mappedReaders.isEmpty())
                return false;

            if (mappingFailed && msSince (failTime) < retryDelay)
                return false;

            if (auto* reader = mapSection ({}, true))
            {
                auto pages = prepareSection (*reader);
                const RealtimeReadWriteLock::ScopedWrite wl (mappedLock);
                mappedReaders.add (reader);
                lockedPages.add (pages.release());
                mappedBlocks.add (0);
            }
            else
            {
                mappingFailed = true;
                lastMappingFailed = true;
                failTime = now();
                retryDelay = mappingRetryMs + (juce::uint32) random.nextInt ((int) mappingRetryJitterMs);
            }

            return true;
        }

        auto needed = findNeededBlocks();
        bool changed = false;

        if (needed != mappedBlocks)
        {
            auto blockSize = owner.getCacheSizeSamples();
            juce::Array<int> newBlocks;
            juce::Array<MappedReader*> newReaders;
            juce::Array<LockedPages*> newPages;

            for (auto index : needed)
            {
                auto old = mappedBlocks.indexOf (index);

                if (old >= 0)
                {
                    newBlocks.add (index);
                    newReaders.add (mappedReaders.getUnchecked (old));
                    newPages.add (lockedPages.getUnchecked (old));
                }
                else if (auto* reader = mapSection ({ index * blockSize, index * blockSize + blockSize }, false))
                {
                    newBlocks.add (index);
                    newReaders.add (reader);
                    newPages.add (prepareSection (*reader).release());
                }
            }

            // A block that cannot be mapped (the file went away) is retried next pass; only a real
            // change counts as work, so that the mapper does not spin on such a file.
            changed = newBlocks != mappedBlocks;
            lastMappingFailed = newBlocks.size() < needed.size();

            {
                const RealtimeReadWriteLock::ScopedWrite wl (mappedLock);
                mappedBlocks.swapWith (newBlocks);
                mappedReaders.swapWith (newReaders);
                lockedPages.swapWith (newPages);
            }

            // The old lists are in newReaders and newPages now.
            for (int i = 0; i < newReaders.size(); ++i)
                if (! mappedReaders.contains (newReaders.getUnchecked (i)))
                    deleteSection (newReaders.getUnchecked (i), newPages.getUnchecked (i));
        }

        if (hasIdleReaders)
            dropIdleReaders();

        return changed;
    }

    /** Touches the mapped pages nearest the readers first, one byte every 64 frames, and keeps
        the pages just ahead of them locked in memory; returns this file's mapped bytes.
        Refresher thread. */
    juce::int64 refresh()
    {
        collectWindows (touchPositions, lockWindows);

        // The lock is taken per range: a page that has to come from disk must not keep the
        // mapper's swap (and behind it every reader's try) waiting for the whole pass.
        auto touchAll = [this] (juce::int64 from, juce::int64 to)
        {
            const RealtimeReadWriteLock::ScopedRead ml (mappedLock);

            for (auto p : touchPositions)
                for (auto* reader : mappedReaders)
                    touchRange (*reader, p + from, p + to);
        };

        touchAll (0, 128);
        touchAll (128, 4096);
        touchAll (4096, 12288);

        // Locked once touched, so that the lock does not wait for the disk under the mapped lock;
        // pages no reader needs any more are unlocked here too.
        for (auto w : lockWindows)
        {
            const RealtimeReadWriteLock::ScopedRead ml (mappedLock);

            for (auto* reader : mappedReaders)
                touchRange (*reader, w.getStart(), w.getEnd());
        }

        lockNearReaders();

        for (juce::int64 o = 12288; o < framesAhead; o += 8192)
            touchAll (o, o + 8192);

        return totalBytesMapped.load();
    }

    void releaseMappings()
    {
        const juce::ScopedLock sl (mapLock);
        juce::Array<MappedReader*> old;
        juce::Array<LockedPages*> oldPages;

        {
            const RealtimeReadWriteLock::ScopedWrite wl (mappedLock);
            old.swapWith (mappedReaders);
            oldPages.swapWith (lockedPages);
            mappedBlocks.clear();
        }

        for (int i = 0; i < old.size(); ++i)
            deleteSection (old.getUnchecked (i), oldPages.getUnchecked (i));
    }

    void clearMappingFailure()
    {
        const juce::ScopedLock sl (mapLock);
        mappingFailed = false;
    }

    void addReader (Reader* r)
    {
        const juce::ScopedWriteLock wl (readersLock);
        readers.add (r);
    }

    void dropIdleReaders()
    {
        juce::ReferenceCountedArray<Reader> dropped;   // released outside the lock

        {
            const juce::ScopedWriteLock wl (readersLock);

            for (int i = readers.size(); --i >= 0;)
                if (readers.getObjectPointerUnchecked (i)->getReferenceCount() <= 1)
                    dropped.add (readers.removeAndReturn (i));

            hasIdleReaders = false;
        }
    }

    /** Whether a read at the position would be served now: mapped there, or nothing to map
        (before the mapper's reach, past the end, or a file that failed to map). */
    bool isReadyAt (juce::int64 position) const
    {
        if (position >= lengthInSamples.load() || position < -framesAhead || lastMappingFailed.load())
            return true;

        return isFrameMapped (juce::jmax ((juce::int64) 0, position));
    }

    bool isFrameMapped (juce::int64 frame) const
    {
        const RealtimeReadWriteLock::ScopedRead rl (mappedLock);

        for (auto* r : mappedReaders)
            if (r->getMappedSection().contains (frame))
                return true;

        return false;
    }

    bool hasReaders() const
    {
        const juce::ScopedReadLock rl (readersLock);
        return ! readers.isEmpty();
    }

    /** Whether someone besides this record holds a reader: a playback node or a preview that
        may read at any moment. */
    bool hasHeldReaders() const
    {
        const juce::ScopedReadLock rl (readersLock);

        for (auto* r : readers)
            if (r->getReferenceCount() > 1)
                return true;

        return false;
    }

    //==============================================================================
    AudioFileCache& owner;
    const AudioFile file;
    const AudioFileInfo info;   // as the file manager knew it when the record was made

    // What readers need of the file, taken from the latest mapped reader.
    std::atomic<juce::int64> lengthInSamples { 0 };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> numChannels { 0 };
    std::atomic<bool> isFloatingPoint { false };

    std::atomic<juce::uint32> lastReadTime { 0 };
    std::atomic<juce::int64> totalBytesMapped { 0 };

private:
    //==============================================================================
    /** The block indexes that registered readers need, in the order found (mapLock held). */
    juce::Array<int> findNeededBlocks()
    {
        juce::Array<int> needed;
        auto blockSize = owner.getCacheSizeSamples();
        auto lastBlock = (int) (juce::jmax ((juce::int64) 0, lengthInSamples.load() - 1) / blockSize);

        auto addRange = [&] (juce::int64 from, juce::int64 to)
        {
            auto first = (int) juce::jmax ((juce::int64) 0, from / blockSize);
            auto last = (int) juce::jmin ((juce::int64) lastBlock, to / blockSize);

            for (int b = first; b <= last; ++b)
                needed.addIfNotAlreadyThere (b);
        };

        const juce::ScopedReadLock rl (readersLock);

        for (auto* r : readers)
        {
            if (r->getReferenceCount() <= 1)
            {
                hasIdleReaders = true;
                continue;
            }

            auto position = r->getReadPosition();
            auto loopLength = r->loopLength.load (std::memory_order_relaxed);
            auto loopStart = r->loopStart.load (std::memory_order_relaxed);
            auto jump = r->lastJumpTarget.load (std::memory_order_relaxed);

            if (jump != Reader::noJump)
                addRange (jump - framesBehind, jump + framesLockedAtJump);

            if (loopLength == 0)
            {
                addRange (position - framesBehind, position + framesAhead);
            }
            else
            {
                auto loopEnd = loopStart + loopLength;
                addRange (juce::jmax (loopStart, position - framesBehind), juce::jmin (position + framesAhead, loopEnd));

                if (position + framesAhead > loopEnd)
                    addRange (loopStart, loopStart);
            }
        }

        return needed;
    }

    /** A new mapped reader over a section (or the whole file), or null (mapLock held). */
    MappedReader* mapSection (juce::Range<juce::int64> section, bool wholeFile)
    {
        FERVALINE_CRASH_TRACER
        juce::AudioFormat* format = nullptr;
        std::unique_ptr<MappedReader> reader (AudioFileUtils::createMemoryMappedReader (file.getFile(), format));

        if (reader == nullptr)
            return nullptr;

        // Before any reader of the file is published (under the mapped lock's write).
        isWav.store (dynamic_cast<juce::WavAudioFormat*> (format) != nullptr, std::memory_order_relaxed);
        auto heldLength = getHeldLength (*reader);

        if (! wholeFile && ! reader->mapSectionOfFile (section))
            return nullptr;

        if (reader->getMappedSection().isEmpty())
            return nullptr;

        totalBytesMapped += (juce::int64) reader->getNumBytesUsed();
        mappingFailed = false;
        lastMappingFailed = false;

        lengthInSamples = juce::jmin (reader->lengthInSamples, heldLength);
        sampleRate = reader->sampleRate;
        numChannels = (int) reader->numChannels;
        isFloatingPoint = reader->usesFloatingPointData;
        return reader.release();
    }

    /** Unlocks a section's pages, then unmaps it (mapLock held, the section out of the lists). */
    void deleteSection (MappedReader* r, LockedPages* pages)
    {
        delete pages;
        totalBytesMapped -= (juce::int64) r->getNumBytesUsed();
        delete r;
    }

    /** The positions that the refresher touches ahead of (each reader's, clamped to 0, and a
        loop's start near its end) and the frame ranges it keeps locked: from 256 frames behind a
        reader to framesLockedAhead ahead, continued at the loop's start when the loop ends
        within that. */
    void collectWindows (juce::Array<juce::int64>& positions, juce::Array<juce::Range<juce::int64>>& windows) const
    {
        positions.clearQuick();
        windows.clearQuick();
        const juce::ScopedReadLock rl (readersLock);

        for (auto* r : readers)
        {
            auto position = r->getReadPosition();

            if (r->getReferenceCount() <= 1 || position <= -framesAhead)
                continue;

            positions.add (juce::jmax ((juce::int64) 0, position));

            auto loopLength = r->loopLength.load (std::memory_order_relaxed);
            auto loopStart = r->loopStart.load (std::memory_order_relaxed);
            auto loopEnd = loopStart + loopLength;

            if (loopLength > 0 && loopEnd < position + framesAhead)
                positions.add (loopStart);

            if (loopLength > 0 && loopEnd < position + framesLockedAhead)
            {
                windows.add ({ position - framesBehind, loopEnd });
                windows.add ({ loopStart, loopStart + position + framesLockedAhead - loopEnd });
            }
            else
            {
                windows.add ({ position - framesBehind, position + framesLockedAhead });
            }

            auto jump = r->lastJumpTarget.load (std::memory_order_relaxed);

            if (jump != Reader::noJump && (jump < position - framesBehind || jump >= position + framesLockedAhead))
                windows.add ({ jump - framesBehind, jump + framesLockedAtJump });
        }
    }

    /** Makes a new section's pages near the readers resident before any reader can see it, so
        that a real-time reader's first read of it does not wait for the disk; returns its locked
        pages (mapLock held). */
    std::unique_ptr<LockedPages> prepareSection (MappedReader& reader)
    {
        juce::Array<juce::int64> positions;
        juce::Array<juce::Range<juce::int64>> windows;
        collectWindows (positions, windows);

        for (auto w : windows)
            touchRange (reader, w.getStart(), w.getEnd());

        return std::make_unique<LockedPages> (MappedMemory::getStart (reader), reader.getNumBytesUsed());
    }

    /** Locks the pages of every mapped section within lockWindows, unlocks the others. */
    void lockNearReaders()
    {
        const RealtimeReadWriteLock::ScopedRead ml (mappedLock);

        for (int i = 0; i < mappedReaders.size(); ++i)
        {
            auto& reader = *mappedReaders.getUnchecked (i);
            auto& pages = *lockedPages.getUnchecked (i);

            for (auto w : lockWindows)
            {
                auto frames = reader.getMappedSection().getIntersectionWith (w);

                // The last frame's chunk is reached by its first byte plus the widest frame.
                if (! frames.isEmpty())
                    pages.want (MappedMemory::getOffset (reader, frames.getStart()),
                                MappedMemory::getOffset (reader, frames.getEnd() - 1) + 64);
            }

            pages.update();
        }
    }

    /** The mapped reader covering the frame, with mappedLock held for reading; null without it. */
    MappedReader* obtainCoveringReader (juce::int64 start, int timeoutMs)
    {
        if (auto* r = tryCoveringReader (start))
            return r;

        timeoutMs = getTimeoutOnThisThread (timeoutMs);

        if (timeoutMs == 0)
            return nullptr;

        if (timeoutMs < 0)
        {
            mapNextSection();
            return tryCoveringReader (start);
        }

        auto startTime = juce::Time::getMillisecondCounterHiRes();

        // A yield lets in only threads of the waiter's own priority: a real-time waiter sleeps,
        // so that the mapper can have this core.
        const bool sleepBetweenLooks = RealtimeScheduling::isRealtime ((int) ::gettid());

        for (;;)
        {
            if (sleepBetweenLooks)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            else
                std::this_thread::yield();

            if (auto* r = tryCoveringReader (start))
                return r;

            if (juce::Time::getMillisecondCounterHiRes() - startTime >= timeoutMs)
                return nullptr;
        }
    }

    MappedReader* tryCoveringReader (juce::int64 start)
    {
        if (! mappedLock.tryEnterRead())
            return nullptr;

        for (auto* r : mappedReaders)
            if (r->getMappedSection().contains (start))
                return r;

        mappedLock.exitRead();
        return nullptr;
    }

    /** Asks for the frames [from, to) of the section ahead of the read that will want them: a
        reader's next block comes after every other track's, and its lines, fetched now, arrive
        meanwhile instead of stalling that read line by line (the hardware's own prefetch stops
        at each page's end, and a block of a stereo 24-bit file is most of a page). */
    static void prefetchNextRead (const MappedReader& reader, juce::int64 from, juce::int64 to) noexcept
    {
        if (to <= from)
            return;

        const auto* base = MappedMemory::getStart (reader);

        if (base == nullptr)
            return;

        const auto* last = base + MappedMemory::getOffset (reader, to - 1);

        for (const auto* line = base + MappedMemory::getOffset (reader, from); line <= last; line += 64)
            __builtin_prefetch (line);
    }

    static void touchRange (MappedReader& reader, juce::int64 from, juce::int64 to) noexcept
    {
        auto range = reader.getMappedSection().getIntersectionWith ({ from, juce::jmax (from, to) });

        for (auto s = range.getStart(); s < range.getEnd(); s += 64)
            reader.touchSample (s);
    }

    //==============================================================================
    juce::CriticalSection mapLock;
    juce::Array<int> mappedBlocks;              // written under mappedLock, with mapLock held
    juce::Array<MappedReader*> mappedReaders;   // owned; parallel to mappedBlocks
    juce::Array<LockedPages*> lockedPages;      // owned; parallel to mappedReaders, used by the refresher
    // The audio threads' reads only try it: a writer of ordinary priority never holds them up.
    mutable RealtimeReadWriteLock mappedLock;

    bool mappingFailed = false;
    std::atomic<bool> lastMappingFailed { false };   // the latest pass could not map what was needed
    juce::uint32 failTime = 0, retryDelay = 0;
    juce::Random random;

    juce::ReferenceCountedArray<Reader> readers;
    juce::ReadWriteLock readersLock;
    std::atomic<bool> hasIdleReaders { false };

    juce::Array<juce::int64> touchPositions;    // refresher thread only
    juce::Array<juce::Range<juce::int64>> lockWindows;

    const bool mapWholeFile;
    std::atomic<bool> isWav { false };      // its mapped readers' format is the WAV format

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappedFileRecord)
};

//==============================================================================
class AudioFileCache::MapperThread  : public juce::Thread
{
public:
    explicit MapperThread (AudioFileCache& c) : juce::Thread ("CacheMapper"), cache (c) {}
    ~MapperThread() override    { stopThread (15000); }

    void run() override
    {
        auto lastPurge = now();

        while (! threadShouldExit())
        {
            if (cache.mapNextFile())
            {
                cache.workDone.signal();
                continue;
            }

            if (msSince (lastPurge) > purgeAfterMs)
            {
                cache.purgeOldFiles();
                lastPurge = now();
            }
            else
            {
                // With no file there is nothing to map until a reader comes, and createReader
                // wakes the thread then: an idle program need not wake a thousand times a second.
                wait (cache.hasAnyFiles() ? 1 : (int) purgeAfterMs);
            }
        }
    }

private:
    AudioFileCache& cache;
};

//==============================================================================
class AudioFileCache::RefresherThread  : public juce::Thread
{
public:
    explicit RefresherThread (AudioFileCache& c) : juce::Thread ("CacheRefresher"), cache (c) {}
    ~RefresherThread() override     { stopThread (15000); }

    void run() override
    {
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (true);

        while (! threadShouldExit())
        {
            auto start = juce::Time::getMillisecondCounterHiRes();
            cache.refreshAllFiles();
            auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

            ++cache.numRefreshPasses;
            cache.workDone.signal();
            auto load = cache.refresherLoadMs.load (std::memory_order_relaxed);
            cache.refresherLoadMs.store (load + (elapsed - load) * 0.2, std::memory_order_relaxed);

            wait (PlayingTransportToken::getNumPlayingTransports() > 0 ? 1 : 50);
        }
    }

private:
    AudioFileCache& cache;
};

//==============================================================================
AudioFileCache::AudioFileCache()
{
    auto stored = GlobalFunctions::getSettingValue (SettingKeys::cacheSizeSamples, defaultCacheSizeSamples);
    setCacheSizeSamples ((juce::int64) stored.toString().getLargeIntValue());
}

AudioFileCache::~AudioFileCache()
{
    stopThreads();

    {
        const juce::ScopedWriteLock sl (fileListLock);
        deleteUnusedFiles();
        files.clear();
    }

    previewBufferThread.stopThread (2000);
}

void AudioFileCache::stopThreads()
{
    if (mapperThread != nullptr)
        mapperThread->signalThreadShouldExit();

    if (refresherThread != nullptr)
        refresherThread->signalThreadShouldExit();

    mapperThread.reset();
    refresherThread.reset();
}

//==============================================================================
AudioFileCache::MappedFileRecord* AudioFileCache::findFile (juce::int64 hash) const
{
    for (auto* f : files)
        if (f->file.getHash() == hash)
            return f;

    return nullptr;
}

bool AudioFileCache::ensureReader (Reader::Ptr& reader, const AudioFile& file)
{
    if (reader == nullptr)
        reader = createReader (file);

    return reader != nullptr;
}

AudioFileCache::Reader::Ptr AudioFileCache::createReader (const AudioFile& file)
{
    FERVALINE_CRASH_TRACER

    if (file.isNull())
        return {};

    bool known;

    {
        const juce::ScopedReadLock sl (fileListLock);
        known = findFile (file.getHash()) != nullptr;
    }

    // Opened before the list lock: the file manager's lock is never taken inside it.
    juce::int64 heldLength = 0;
    AudioFileInfo info;

    if (! known)
    {
        juce::AudioFormat* format = nullptr;
        std::unique_ptr<MappedReader> probe (AudioFileUtils::createMemoryMappedReader (file.getFile(), format));

        if (probe != nullptr)
        {
            heldLength = getHeldLength (*probe);
            info = file.getInfo();
            known = true;
        }
    }

    if (known)
    {
        const juce::ScopedWriteLock sl (fileListLock);
        auto* record = findFile (file.getHash());

        if (record == nullptr)
            record = files.add (new MappedFileRecord (*this, file, info, heldLength));

        Reader::Ptr reader (new Reader (*this, record, nullptr));
        record->addReader (reader.get());

        if (mapperThread != nullptr)
            mapperThread->notify();

        return reader;
    }

    juce::AudioFormat* format = nullptr;
    std::unique_ptr<juce::AudioFormatReader> source (AudioFileUtils::createReaderFor (file.getFile(), format));

    if (source == nullptr)
        return {};

    if (! previewBufferThread.isThreadRunning())
        previewBufferThread.startThread (getThreadPriority (4));

    // Two seconds ahead at the file's rate, at least three of the buffering reader's blocks.
    auto samplesToBuffer = juce::jmax (3 * 32768, (int) juce::jmin (source->sampleRate * 2.0, 1.0e6));
    return new Reader (*this, nullptr, new juce::BufferingAudioReader (source.release(), previewBufferThread,
                                                                       samplesToBuffer));
}

bool AudioFileCache::waitUntilReady (const juce::Array<Reader*>& readers, int timeoutMs)
{
    FERVALINE_CRASH_TRACER

    if (readers.isEmpty())
        return true;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    const auto passesNeeded = numRefreshPasses.load() + 2;   // the pass running now may have begun before

    for (;;)
    {
        // Woken each time round: the refresher sleeps 50 ms while no transport plays. Once its
        // passes are in, it is left to its own pace, or the two would wake each other flat out.
        if (mapperThread != nullptr)
            mapperThread->notify();

        bool ready = numRefreshPasses.load() >= passesNeeded;

        if (! ready && refresherThread != nullptr)
            refresherThread->notify();

        for (int i = 0; ready && i < readers.size(); ++i)
            if (auto* r = readers.getUnchecked (i); r != nullptr && r->cachedFile != nullptr)
                ready = r->cachedFile->isReadyAt (r->getReadPosition());

        if (ready)
            return true;

        const auto msLeft = deadline - juce::Time::getMillisecondCounterHiRes();

        if (msLeft <= 0)
            return false;

        workDone.wait (juce::jmax (1, (int) msLeft));
    }
}

void AudioFileCache::setCacheSizeSamples (juce::int64 numSamples)
{
    FERVALINE_CRASH_TRACER
    numSamples = juce::jlimit (minCacheSizeSamples, maxCacheSizeSamples, numSamples);

    if (numSamples == cacheSizeSamples.load())
        return;

    stopThreads();
    cacheSizeSamples = numSamples;

    if (GlobalFunctions::getSettingValue (SettingKeys::cacheSizeSamples).toString() != juce::String (numSamples))
        GlobalFunctions::setSettingValue (SettingKeys::cacheSizeSamples, juce::String (numSamples));

    {
        const juce::ScopedWriteLock sl (fileListLock);
        deleteUnusedFiles();

        for (auto* f : files)
            f->releaseMappings();
    }

    mapperThread = std::make_unique<MapperThread> (*this);
    mapperThread->startThread (getThreadPriority (5));
    refresherThread = std::make_unique<RefresherThread> (*this);
    refresherThread->startThread (getThreadPriority (6));
}

void AudioFileCache::deleteUnusedFiles()
{
    for (int i = files.size(); --i >= 0;)
    {
        auto* f = files.getUnchecked (i);
        f->dropIdleReaders();

        if (! f->hasReaders())
            files.remove (i);
    }
}

bool AudioFileCache::hasAnyFiles() const
{
    const juce::ScopedReadLock sl (fileListLock);
    return ! files.isEmpty();
}

void AudioFileCache::releaseFile (juce::int64 hash)
{
    const juce::ScopedReadLock sl (fileListLock);

    for (auto* f : files)
        if (f->file.getHash() == hash)
            f->releaseMappings();
}

void AudioFileCache::releaseAllFiles()
{
    const juce::ScopedReadLock sl (fileListLock);

    // A file someone reads keeps its mapping: its readers would miss until the mapper had
    // mapped it again, and a real-time reader does not wait for that.
    for (auto* f : files)
        if (! f->hasHeldReaders())
            f->releaseMappings();
}

void AudioFileCache::clearMappingFailure (const AudioFile& file)
{
    const juce::ScopedReadLock sl (fileListLock);

    for (auto* f : files)
        if (f->file.getHash() == file.getHash())
            f->clearMappingFailure();
}

void AudioFileCache::purgeOldFiles()
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedWriteLock sl (fileListLock);

    for (auto* f : files)
        f->dropIdleReaders();

    for (int i = files.size(); --i >= 0;)
    {
        auto* f = files.getUnchecked (i);

        if (! f->hasReaders() && msSince (f->lastReadTime.load()) > purgeAfterMs)
            files.remove (i);
    }
}

int AudioFileCache::getNumCachedFiles() const
{
    const juce::ScopedReadLock sl (fileListLock);
    return files.size();
}

bool AudioFileCache::isFileCached (const AudioFile& file) const
{
    const juce::ScopedReadLock sl (fileListLock);
    return findFile (file.getHash()) != nullptr;
}

bool AudioFileCache::isFrameMapped (const AudioFile& file, juce::int64 frame) const
{
    const juce::ScopedReadLock sl (fileListLock);
    auto* f = findFile (file.getHash());
    return f != nullptr && f->isFrameMapped (frame);
}

bool AudioFileCache::mapNextFile()
{
    const juce::ScopedReadLock sl (fileListLock);
    auto num = files.size();

    for (int i = 1; i <= num; ++i)
    {
        auto index = (nextFileToMap + i) % num;

        if (files.getUnchecked (index)->mapNextSection())
        {
            nextFileToMap = index;
            return true;
        }
    }

    return false;
}

void AudioFileCache::refreshAllFiles()
{
    const juce::ScopedReadLock sl (fileListLock);
    juce::int64 total = 0;

    for (auto* f : files)
        total += f->refresh();

    totalBytesMapped = total;
}

//==============================================================================
AudioFileCache::Reader::Reader (AudioFileCache& c, MappedFileRecord* record, juce::AudioFormatReader* fallback)
    : cache (c), cachedFile (record), fallbackReader (fallback)
{
}

AudioFileCache::Reader::~Reader() = default;

juce::int64 AudioFileCache::Reader::wrapIntoLoop (juce::int64 position) const noexcept
{
    auto length = loopLength.load (std::memory_order_relaxed);

    if (length <= 0)
        return position;

    auto start = loopStart.load (std::memory_order_relaxed);
    auto offset = (position - start) % length;
    return start + (offset < 0 ? offset + length : offset);
}

void AudioFileCache::Reader::keepReadyForJumpTo (juce::int64 position) noexcept
{
    lastJumpTarget.store (wrapIntoLoop (position), std::memory_order_relaxed);
}

void AudioFileCache::Reader::setReadPosition (juce::int64 position) noexcept
{
    position = wrapIntoLoop (position);

    // The first position, or a jump (not the small steps back of an interpolating reader): a
    // transport loop or a replay from the same place comes back here, after its pages have been
    // idle the longest.
    auto old = readPosition.load (std::memory_order_relaxed);

    if (lastJumpTarget.load (std::memory_order_relaxed) == noJump
         || position < old - framesBehind || position >= old + framesLockedAhead)
        lastJumpTarget.store (position, std::memory_order_relaxed);

    readPosition.store (position, std::memory_order_relaxed);
}

void AudioFileCache::Reader::setLoopRange (juce::int64 start, juce::int64 end) noexcept
{
    loopStart.store (start, std::memory_order_relaxed);
    loopLength.store (end - start, std::memory_order_relaxed);
}

double AudioFileCache::Reader::getSampleRate() const noexcept
{
    return cachedFile != nullptr ? cachedFile->sampleRate.load (std::memory_order_relaxed)
                                 : fallbackReader->sampleRate;
}

int AudioFileCache::Reader::getNumChannels() const noexcept
{
    return cachedFile != nullptr ? cachedFile->numChannels.load (std::memory_order_relaxed)
                                 : (int) fallbackReader->numChannels;
}

bool AudioFileCache::Reader::readPiece (int* const* channels, int offset, int numSamples, int timeoutMs)
{
    auto position = readPosition.load (std::memory_order_relaxed);

    if (cachedFile != nullptr)
        return cachedFile->read (position, channels, offset, numSamples, timeoutMs);

    auto& buffering = static_cast<juce::BufferingAudioReader&> (*fallbackReader);
    buffering.setReadTimeout (getTimeoutOnThisThread (timeoutMs));

    int* dest[2] = { channels[0] != nullptr ? channels[0] + offset : nullptr,
                     channels[1] != nullptr ? channels[1] + offset : nullptr };
    return buffering.read (dest, 2, position, numSamples, false);
}

bool AudioFileCache::Reader::readRaw (int* const* channels, int offset, int numSamples, int timeoutMs)
{
    auto position = readPosition.load (std::memory_order_relaxed);

    if (position < 0)
    {
        auto silence = (int) juce::jmin ((juce::int64) numSamples, -position);
        zeroChannels (channels, offset, silence);
        readPosition.store (position + silence, std::memory_order_relaxed);
        offset += silence;
        numSamples -= silence;

        if (numSamples <= 0)
            return true;
    }

    auto length = loopLength.load (std::memory_order_relaxed);

    if (length != 0)
    {
        if (length < 2)
        {
            zeroChannels (channels, offset, numSamples);
            return true;
        }

        auto start = loopStart.load (std::memory_order_relaxed);
        bool ok = true;

        while (numSamples > 0)
        {
            position = readPosition.load (std::memory_order_relaxed);

            if (position >= start + length || position < start)
            {
                setReadPosition (position);   // a loop set after the position: wrap into it
                continue;
            }

            auto piece = (int) juce::jmin ((juce::int64) numSamples, start + length - position);

            // A failed piece inside a loop does not count as a missed read.
            ok = readPiece (channels, offset, piece, timeoutMs) && ok;

            position += piece;

            if (position >= start + length)
                position -= length;

            readPosition.store (position, std::memory_order_relaxed);
            offset += piece;
            numSamples -= piece;
        }

        return ok;
    }

    auto ok = readPiece (channels, offset, numSamples, timeoutMs);
    readPosition.store (readPosition.load (std::memory_order_relaxed) + numSamples, std::memory_order_relaxed);

    if (! ok)
        cache.hasMissedRead = true;

    return ok;
}

bool AudioFileCache::Reader::readSamples (int numSamples, juce::AudioBuffer<float>& dest, int destStart,
                                          bool useLeft, bool useRight, int timeoutMs)
{
    auto numDestChannels = dest.getNumChannels();

    if (numSamples <= 0 || numDestChannels <= 0)
        return true;

    jassert (destStart + numSamples <= dest.getNumSamples());

    auto asInts = [&] (int channel)    { return reinterpret_cast<int*> (dest.getWritePointer (channel, destStart)); };
    int* channels[2] = {};
    int copyFrom = -1, copyTo = -1;
    auto fileIsMono = getNumChannels() < 2;

    if (numDestChannels == 1)
    {
        channels[useLeft || fileIsMono ? 0 : 1] = asInts (0);
    }
    else if (! useLeft)
    {
        channels[1] = asInts (1);
        copyFrom = 1; copyTo = 0;
    }
    else if (useRight)
    {
        channels[0] = asInts (0);
        channels[1] = asInts (1);

        if (fileIsMono)
        {
            copyFrom = 0; copyTo = 1;
        }
    }
    else
    {
        channels[0] = asInts (0);
        copyFrom = 0; copyTo = 1;
    }

    if (! readRaw (channels, 0, numSamples, timeoutMs))
        return false;

    auto isFloat = cachedFile != nullptr ? cachedFile->isFloatingPoint.load (std::memory_order_relaxed)
                                         : fallbackReader->usesFloatingPointData;

    if (! isFloat)
        for (auto* c : channels)
            if (c != nullptr)
                juce::FloatVectorOperations::convertFixedToFloat (reinterpret_cast<float*> (c), c,
                                                                  1.0f / 2147483648.0f, numSamples);

    if (copyFrom >= 0)
        dest.copyFrom (copyTo, destStart, dest, copyFrom, destStart, numSamples);

    return true;
}

} // namespace fervaline_engine
