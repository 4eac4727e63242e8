// Counts heap allocations made by the time-stretch adapter's processing calls once it has been
// created. It replaces operator new/delete and the C allocation functions of this process only,
// so the libraries it links (the stretch library included) are counted too. Prints one line per
// mode and exits with 0 when none of the calls made after creation allocated anything.

#include <fervaline_engine/timestretch/fervaline_TimeStretcher.h>

#include <cstdio>

#if defined (__SANITIZE_ADDRESS__)
 // The sanitizer owns malloc and operator new, so they cannot be counted here.
 int main()
 {
     // A skipped run also exits with 0, so only this text tells it from a pass.
     std::printf ("skipped: sanitizer build\n");
     return 0;
 }
#else

#include <atomic>
#include <cstdlib>
#include <new>

extern "C"
{
    // glibc's own entry points. The replacements below must forward to these, since calling malloc
    // from inside malloc would recurse without end.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void  __libc_free (void*);
}

namespace
{
    // Both atomics are initialised at compile time, so allocations made before main already find
    // them valid and counting off.
    std::atomic<bool> counting { false };
    std::atomic<int> allocationCount { 0 };

    // Runs inside every replaced allocation function, so it must not allocate itself. Relaxed
    // order is enough for a plain tally.
    inline void noteAllocation() noexcept
    {
        if (counting.load (std::memory_order_relaxed))
            allocationCount.fetch_add (1, std::memory_order_relaxed);
    }

    // Zeroes the tally before switching on, so each phase gets a figure of its own.
    void startCounting()    { allocationCount = 0; counting = true; }
    int stopCounting()      { counting = false; return allocationCount.load(); }
}

extern "C"
{
    // The call is noted before it is forwarded, so a request that fails counts as well.
    void* malloc (size_t size)                  { noteAllocation(); return __libc_malloc (size); }
    void* calloc (size_t n, size_t size)        { noteAllocation(); return __libc_calloc (n, size); }
    // Counts every call, even one that could resize the block in place.
    void* realloc (void* p, size_t size)        { noteAllocation(); return __libc_realloc (p, size); }
    void free (void* p)                         { __libc_free (p); }
    void* memalign (size_t a, size_t size)      { noteAllocation(); return __libc_memalign (a, size); }
    void* aligned_alloc (size_t a, size_t size) { noteAllocation(); return __libc_memalign (a, size); }

    // Failure is reported through the return value, not by a null result alone.
    int posix_memalign (void** result, size_t a, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (a, size);
        return *result != nullptr ? 0 : 12; // ENOMEM
    }
}

// Goes straight to __libc_malloc rather than through the malloc above, so one new counts once and
// not twice. glibc returns a non-null pointer for size 0, so an empty request does not throw.
void* operator new (size_t size)                                    { noteAllocation(); if (auto p = __libc_malloc (size)) return p; throw std::bad_alloc(); }
void* operator new[] (size_t size)                                  { noteAllocation(); if (auto p = __libc_malloc (size)) return p; throw std::bad_alloc(); }
void* operator new (size_t size, const std::nothrow_t&) noexcept    { noteAllocation(); return __libc_malloc (size); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept  { noteAllocation(); return __libc_malloc (size); }
// Over-aligned types come through here; without these two forms their allocations would not be
// tallied directly.
void* operator new (size_t size, std::align_val_t a)                { noteAllocation(); if (auto p = __libc_memalign ((size_t) a, size)) return p; throw std::bad_alloc(); }
void* operator new[] (size_t size, std::align_val_t a)              { noteAllocation(); if (auto p = __libc_memalign ((size_t) a, size)) return p; throw std::bad_alloc(); }
// All blocks, aligned ones included, come from the __libc family, so every form of delete can
// ignore size and alignment and use the one free.
void operator delete (void* p) noexcept                             { __libc_free (p); }
void operator delete[] (void* p) noexcept                           { __libc_free (p); }
void operator delete (void* p, size_t) noexcept                     { __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept                   { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept           { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept         { __libc_free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept   { __libc_free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { __libc_free (p); }

namespace
{
    using fervaline_engine::TimeStretcher;

    /** A preallocated single-threaded FIFO with the read/write shape the adapter's FIFO form uses. */
    struct ProbeFifo
    {
        // The only allocation the FIFO makes; it has to be built before counting starts.
        ProbeFifo (int channels, int capacity) : buffer (channels, capacity)   { buffer.clear(); }

        // All or nothing: with fewer than n frames queued it copies none and returns false. With a
        // capacity of 2048 and readPos 2000, reading 100 takes 2000 to 2047, then 0 to 51, and
        // leaves readPos at 52.
        bool read (juce::AudioBuffer<float>& dest, int start, int n)
        {
            if (n > count)
                return false;

            // Destination channels beyond the FIFO's own repeat its last channel.
            for (int c = 0; c < dest.getNumChannels(); ++c)
                for (int i = 0; i < n; ++i)
                    dest.setSample (c, start + i, buffer.getSample (juce::jmin (c, buffer.getNumChannels() - 1),
                                                                    (readPos + i) % buffer.getNumSamples()));
            readPos = (readPos + n) % buffer.getNumSamples();
            count -= n;
            return true;
        }

        // Refuses the whole block when the free space is too small. Channels the source lacks are
        // filled with silence, so no old samples remain in them.
        bool write (const juce::AudioBuffer<float>& source, int start, int n)
        {
            if (n > buffer.getNumSamples() - count)
                return false;

            // The write position is derived, not stored: readPos 2000 with 100 queued gives 52.
            auto writePos = (readPos + count) % buffer.getNumSamples();

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, (writePos + i) % buffer.getNumSamples(),
                                      c < source.getNumChannels() ? source.getSample (c, start + i) : 0.0f);
            count += n;
            return true;
        }

        juce::AudioBuffer<float> buffer;
        // An empty and a full FIFO have equal read and write positions; count (0 or the capacity)
        // tells them apart.
        int readPos = 0, count = 0;
    };

    // Channel 0 advances 0.0627 radians a sample, about 440 Hz at 44100 Hz, and channel 1 twice
    // that, so the channels differ.
    void fillWithTone (juce::AudioBuffer<float>& b, int phaseOffset)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, 0.5f * std::sin ((float) (i + phaseOffset) * 0.0627f * (float) (c + 1)));
    }
}

int main()
{
    constexpr int blockSize = 512, numChannels = 2, numBlocks = 300;
    // Once false it stays false, but the remaining modes are still measured and printed.
    bool processingWasClean = true;

    for (auto mode : { TimeStretcher::elastiquePro, TimeStretcher::elastiqueEfficient,
                       TimeStretcher::elastiqueMobile, TimeStretcher::elastiqueMonophonic })
    {
        TimeStretcher::ElastiqueProOptions options;
        options.preserveFormants = (mode == TimeStretcher::elastiquePro);

        TimeStretcher stretcher;
        stretcher.initialise (blockSize, numChannels, mode, true, 44100.0, options);

        // Creation and the first setting happen before any counting. A mode that fails here ends
        // the run with 2, and later modes are not tried.
        if (! stretcher.isInitialised() || ! stretcher.setSpeedAndPitch (0.8f, 3.0f))
        {
            std::printf ("mode %d: not created\n", (int) mode);
            return 2;
        }

        // Sized for the largest request the stretcher reports, so one buffer serves every call
        // below.
        juce::AudioBuffer<float> input (numChannels, stretcher.getMaxFramesNeeded()), output (numChannels, blockSize);
        fillWithTone (input, 0);
        ProbeFifo inputFifo (numChannels, 2 * stretcher.getMaxFramesNeeded()), outputFifo (numChannels, 4 * blockSize);

        auto processBlocks = [&] (int count)
        {
            for (int i = 0; i < count; ++i)
            {
                // The number of frames needed may vary from call to call, so it is asked for
                // before each block.
                auto needed = stretcher.getFramesNeeded();
                stretcher.processData (input.getArrayOfReadPointers(), needed, output.getArrayOfWritePointers());
            }
        };

        // There is no warm-up: the very first processing call after creation is counted too.
        startCounting();
        processBlocks (numBlocks);
        auto processAllocations = stopCounting();

        startCounting();
        for (int i = 0; i < 50; ++i)
        {
            auto needed = stretcher.getFramesNeeded();
            inputFifo.write (input, 0, needed);
            stretcher.processData (inputFifo, needed, outputFifo);
            // Drops the output without reading it, so all 2048 frames are free again for the next
            // round.
            outputFifo.count = outputFifo.readPos = 0;
        }
        auto fifoAllocations = stopCounting();

        startCounting();
        // The setter is counted along with the 40 blocks after it. The list itself needs no heap
        // memory.
        for (auto speedAndPitch : { std::pair { 1.25f, -5.0f }, { 0.5f, 7.0f }, { 1.0f, 0.0f }, { 2.0f, 12.0f } })
        {
            stretcher.setSpeedAndPitch (speedAndPitch.first, speedAndPitch.second);
            processBlocks (40);
        }
        auto changeAllocations = stopCounting();

        // The previous phase ended at 2.0 and 12.0, so the first settings are restored after the
        // reset, inside the counted stretch.
        startCounting();
        stretcher.reset();
        stretcher.setSpeedAndPitch (0.8f, 3.0f);
        processBlocks (40);
        auto resetAllocations = stopCounting();

        startCounting();
        // Repeated calls with no new input between them; their results are not used.
        for (int i = 0; i < 4; ++i)
            stretcher.flush (output.getArrayOfWritePointers());
        auto flushAllocations = stopCounting();

        // Printing may allocate stdout's buffer, so it waits until counting is off.
        std::printf ("mode %d: process %d fifo %d speed-changes %d reset %d flush %d\n", (int) mode,
                     processAllocations, fifoAllocations, changeAllocations, resetAllocations, flushAllocations);

        if (processAllocations + fifoAllocations + changeAllocations + resetAllocations + flushAllocations != 0)
            processingWasClean = false;
    }

    std::fflush (stdout);
    return processingWasClean ? 0 : 1;
}

#endif
