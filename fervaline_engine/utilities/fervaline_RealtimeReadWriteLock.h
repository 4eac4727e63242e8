#pragma once

#include "fervaline_WaitableWord.h"

#include <cstdint>

namespace fervaline_engine
{

//==============================================================================
/**
    A read-write lock whose readers on the audio threads never wait: tryEnterRead answers at once,
    false while a writer holds the lock or waits for it, and neither it nor exitRead takes a lock,
    allocates or spins. Writers (and readers that may block, enterRead) sleep until they get in.

    The toolkit's ReadWriteLock guards its bookkeeping with a spin lock that even tryEnterRead
    takes: a writer of ordinary priority that loses its core while holding it keeps a real-time
    reader spinning, and the spinning reader keeps it from its core (stalls of 20-800 ms were seen
    on a loaded machine).

    A waiting writer turns new readers away, so a stream of reads cannot keep it out. Not
    recursive: a thread holding the lock must not take it again. The whole state is one word: the
    number of readers, a bit for a waiting writer and one for the writer inside; sleepers wait on
    that word and are woken when a writer leaves, or when the last reader leaves a waiting writer.
*/
class RealtimeReadWriteLock
{
public:
    RealtimeReadWriteLock() = default;

    /** True when the caller may read; false at once when a writer holds the lock or waits for
        it. Any thread; lock-free. */
    bool tryEnterRead() noexcept;

    /** Waits until the caller may read (sleeping while a writer is inside or waiting). Not for
        the audio threads. */
    void enterRead() noexcept;

    /** Leaves a read taken by tryEnterRead or enterRead; wakes a waiting writer when this was the
        last reader (a system call only then). */
    void exitRead() noexcept;

    /** Waits until no writer and no reader is inside, turning new readers away meanwhile. Not for
        the audio threads. */
    void enterWrite() noexcept;

    void exitWrite() noexcept;

    /** The readers inside now (for tests). */
    int getNumReaders() const noexcept      { return (int) (word.value.load() & readerMask); }

    /** Holds the lock for reading while it lives; blocking, not for the audio threads. */
    struct ScopedRead
    {
        explicit ScopedRead (RealtimeReadWriteLock& l) noexcept  : lock (l)  { lock.enterRead(); }
        ~ScopedRead() noexcept                                               { lock.exitRead(); }
        RealtimeReadWriteLock& lock;
    };

    /** Holds the lock for writing while it lives. */
    struct ScopedWrite
    {
        explicit ScopedWrite (RealtimeReadWriteLock& l) noexcept  : lock (l)  { lock.enterWrite(); }
        ~ScopedWrite() noexcept                                               { lock.exitWrite(); }
        RealtimeReadWriteLock& lock;
    };

private:
    static constexpr std::uint32_t writerWaiting = 1u << 30, writerInside = 1u << 31,
                                   writerBits = writerWaiting | writerInside, readerMask = writerWaiting - 1;

    /** A sleeper looks again after this long whatever happens (a lost wake-up costs no more). */
    static constexpr long recheckMicroseconds = 10000;

    WaitableWord word;

    RealtimeReadWriteLock (const RealtimeReadWriteLock&) = delete;
    RealtimeReadWriteLock& operator= (const RealtimeReadWriteLock&) = delete;
};

} // namespace fervaline_engine
