// Counts heap allocations while scratch buffers are borrowed and returned in steady state.
// This program replaces the global operator new for its own process only; it prints
// "steady allocations: N" for the warmed loop, then two control steps that must allocate (a
// ninth simultaneous borrow; a request larger than any buffer), so that a zero is a real zero.

#include <fervaline_engine/utilities/fervaline_AudioScratchBuffer.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <optional>

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
    std::atomic<bool> counting { false };
    std::atomic<long> allocations { 0 };

    inline void countOne() noexcept
    {
        if (counting.load (std::memory_order_relaxed))
            allocations.fetch_add (1, std::memory_order_relaxed);
    }
}

// The toolkit's buffers take their memory from malloc, everything else from operator new:
// both roads are counted.
extern "C"
{
    void* malloc (std::size_t size)                 { countOne(); return __libc_malloc (size); }
    void* calloc (std::size_t n, std::size_t size)  { countOne(); return __libc_calloc (n, size); }
    void* realloc (void* p, std::size_t size)       { countOne(); return __libc_realloc (p, size); }
    void* memalign (std::size_t a, std::size_t size)        { countOne(); return __libc_memalign (a, size); }
    void* aligned_alloc (std::size_t a, std::size_t size)   { countOne(); return __libc_memalign (a, size); }

    int posix_memalign (void** result, std::size_t a, std::size_t size)
    {
        countOne();
        *result = __libc_memalign (a, size);
        return *result != nullptr ? 0 : 12;
    }

    void free (void* p)                             { __libc_free (p); }
}

static void* allocate (std::size_t size)
{
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
    {
        countOne();
        return p;
    }

    throw std::bad_alloc();
}

void* operator new (std::size_t size)                                       { return allocate (size); }
void* operator new[] (std::size_t size)                                     { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept       { countOne(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept     { countOne(); return __libc_malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept                                     { __libc_free (p); }
void operator delete[] (void* p) noexcept                                   { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept                        { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept                      { __libc_free (p); }

using fervaline_engine::AudioScratchBuffer;

static void borrowLikeARenderCallback (const juce::AudioBuffer<float>& input)
{
    AudioScratchBuffer stereo (2, 512);
    AudioScratchBuffer surround (6, 128);
    AudioScratchBuffer copy (input);
    AudioScratchBuffer mono (1, 4096);

    stereo.buffer.clear();
    surround.buffer.applyGain (0.5f);
    copy.buffer.addFrom (0, 0, stereo.buffer, 0, 0, 512);
    mono.buffer.setSample (0, 0, copy.buffer.getSample (0, 0));
}

int main()
{
    juce::AudioBuffer<float> input (2, 512);
    input.clear();
    input.setSample (1, 100, 0.5f);

    // Warm: the pool exists, each entry has been sized once, the tracer has its stack.
    {
        std::optional<AudioScratchBuffer> all[AudioScratchBuffer::BufferList::initialNumBuffers];

        for (auto& b : all)
            b.emplace (6, 4096);
    }

    borrowLikeARenderCallback (input);

    counting = true;

    for (int i = 0; i < 20000; ++i)
        borrowLikeARenderCallback (input);

    counting = false;
    auto steady = allocations.exchange (0);

    // Control: nine at once must grow the pool, which the counter has to see.
    counting = true;
    {
        std::optional<AudioScratchBuffer> nine[AudioScratchBuffer::BufferList::initialNumBuffers + 1];

        for (auto& b : nine)
            b.emplace (2, 512);
    }
    counting = false;
    auto growth = allocations.exchange (0);

    // Control: a request beyond every buffer's allocation must reallocate (through malloc).
    counting = true;
    {
        AudioScratchBuffer huge (8, 100000);
    }
    counting = false;
    auto resize = allocations.exchange (0);

    std::printf ("steady allocations: %ld\ngrowth allocations: %ld\nresize allocations: %ld\n", steady, growth, resize);
    std::fflush (stdout);

    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
