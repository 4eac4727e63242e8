#include <fervaline_engine/utilities/fervaline_RealtimeReadWriteLock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

using fervaline_engine::RealtimeReadWriteLock;

namespace
{
    /** Waits until the condition holds, looking every millisecond; false when it still does not
        after 30 s (a broken lock, not a slow machine: it holds within milliseconds). */
    template <typename Condition>
    [[nodiscard]] bool waitUntil (Condition&& condition)
    {
        for (int i = 0; i < 30000; ++i)
        {
            if (condition())
                return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return false;
    }

    /** A try from another thread: the caller's own read, if it holds one, must not count. */
    bool triesInFromAnotherThread (RealtimeReadWriteLock& lock)
    {
        bool in = false;
        std::thread t ([&] { in = lock.tryEnterRead(); if (in) lock.exitRead(); });
        t.join();
        return in;
    }
}

TEST (RealtimeReadWriteLockTest, ATryIsTurnedAwayWhileAWriterIsInsideOrWaitsAndLetInOnceItLeaves)
{
    RealtimeReadWriteLock lock;
    std::atomic<bool> writerIn { false }, writerMayLeave { false };

    // The writer inside: every try fails at once, a blocking reader waits for it.
    {
        std::thread writer ([&] { lock.enterWrite(); writerIn = true; (void) waitUntil ([&] { return writerMayLeave.load(); }); lock.exitWrite(); });
        ASSERT_TRUE (waitUntil ([&] { return writerIn.load(); }));

        EXPECT_FALSE (lock.tryEnterRead());
        EXPECT_FALSE (triesInFromAnotherThread (lock));

        std::atomic<bool> blockingReaderIn { false };
        std::thread blockingReader ([&] { lock.enterRead(); blockingReaderIn = true; lock.exitRead(); });
        EXPECT_FALSE (blockingReaderIn.load());

        writerMayLeave = true;
        writer.join();
        blockingReader.join();
        EXPECT_TRUE (blockingReaderIn.load());
    }

    // A writer waiting for a reader that is inside: new tries fail (the writer is not starved),
    // the writer gets in only when the reader leaves, and tries succeed again after it.
    ASSERT_TRUE (lock.tryEnterRead());
    writerIn = false;
    writerMayLeave = false;
    std::thread writer ([&] { lock.enterWrite(); writerIn = true; (void) waitUntil ([&] { return writerMayLeave.load(); }); lock.exitWrite(); });

    EXPECT_TRUE (waitUntil ([&] { return ! triesInFromAnotherThread (lock); }));
    EXPECT_FALSE (writerIn.load());
    EXPECT_EQ (1, lock.getNumReaders());

    lock.exitRead();
    EXPECT_TRUE (waitUntil ([&] { return writerIn.load(); }));
    EXPECT_FALSE (lock.tryEnterRead());

    writerMayLeave = true;
    writer.join();
    EXPECT_TRUE (triesInFromAnotherThread (lock));
    EXPECT_EQ (0, lock.getNumReaders());
}

TEST (RealtimeReadWriteLockTest, ReadersShareTheLockAndNoneIsInsideWithAWriter)
{
    RealtimeReadWriteLock lock;

    // Two readers at once.
    ASSERT_TRUE (lock.tryEnterRead());
    EXPECT_TRUE (triesInFromAnotherThread (lock));
    lock.exitRead();

    // The writer changes a pair in two steps with work between; a reader inside must always find
    // both halves equal, and the writers must never meet each other.
    std::atomic<int> first { 0 }, second { 0 }, writersInside { 0 };
    std::atomic<long> torn { 0 }, readsIn { 0 }, writersMet { 0 };
    std::atomic<bool> stop { false };
    constexpr int rounds = 20000;

    auto write = [&] (int from)
    {
        for (int i = 0; i < rounds; ++i)
        {
            lock.enterWrite();

            if (writersInside.fetch_add (1) != 0)
                ++writersMet;

            first.store (from + i, std::memory_order_relaxed);

            for (volatile int spin = 0; spin < 50; ++spin)
            {}

            second.store (from + i, std::memory_order_relaxed);
            writersInside.fetch_sub (1);
            lock.exitWrite();
        }
    };

    auto read = [&] (bool blocking)
    {
        while (! stop.load())
        {
            if (blocking)
                lock.enterRead();
            else if (! lock.tryEnterRead())
                continue;

            const auto a = first.load (std::memory_order_relaxed);

            for (volatile int spin = 0; spin < 20; ++spin)
            {}

            if (second.load (std::memory_order_relaxed) != a)
                ++torn;

            ++readsIn;
            lock.exitRead();
        }
    };

    std::vector<std::thread> readers;

    for (int i = 0; i < 3; ++i)
        readers.emplace_back (read, i == 0);

    std::thread writerA (write, 0), writerB (write, 1000000);
    writerA.join();
    writerB.join();
    stop = true;

    for (auto& r : readers)
        r.join();

    EXPECT_EQ (0, torn.load());
    EXPECT_EQ (0, writersMet.load());
    EXPECT_GT (readsIn.load(), 0);
    EXPECT_EQ (0, lock.getNumReaders());
    EXPECT_TRUE (lock.tryEnterRead());
    lock.exitRead();
}

namespace
{
    double monotonicMs() noexcept
    {
        timespec t {};
        ::clock_gettime (CLOCK_MONOTONIC, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec * 1.0e-6;
    }

    void pinToCpu (int cpu) noexcept
    {
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (cpu, &one);
        ::sched_setaffinity (0, sizeof (one), &one);
    }
}

// The fault this lock mends: a writer of ordinary priority that shares a core with a real-time
// reader. Whenever the reader's try found the writer inside the toolkit lock's own bookkeeping,
// it spun there, and the writer could not get the core back to finish (until the kernel's
// real-time limit let it in, most of a second later).
TEST (RealtimeReadWriteLockTest, ARealtimeReaderOnTheWritersCoreIsNeverHeldUp)
{
    RealtimeReadWriteLock lock;
    const int cpu = ::sched_getcpu();
    std::atomic<bool> stop { false }, readerRealtime { false }, readerDone { false };
    std::atomic<long> writes { 0 };
    double slowestTryMs = 0.0;
    int readsIn = 0;

    std::thread writer ([&]
    {
        pinToCpu (cpu);

        while (! stop.load())
        {
            lock.enterWrite();
            ++writes;
            lock.exitWrite();
        }
    });

    std::thread reader ([&]
    {
        pinToCpu (cpu);
        sched_param p {};
        p.sched_priority = 10;

        if (::pthread_setschedparam (::pthread_self(), SCHED_FIFO, &p) != 0)
        {
            readerDone = true;
            return;
        }

        readerRealtime = true;

        // Wakes every millisecond, as an audio thread would, and tries once.
        for (int i = 0; i < 1000; ++i)
        {
            const timespec oneMs { 0, 1000000 };
            ::clock_nanosleep (CLOCK_MONOTONIC, 0, &oneMs, nullptr);

            const auto start = monotonicMs();

            if (lock.tryEnterRead())
            {
                ++readsIn;
                lock.exitRead();
            }

            slowestTryMs = std::max (slowestTryMs, monotonicMs() - start);
        }

        readerDone = true;
    });

    // A reader held up for good (no real-time limit in the kernel) shows as a failure, not a hang.
    for (int i = 0; i < 60000 && ! readerDone.load(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    const bool finished = readerDone.load();
    stop = true;
    writer.join();

    if (! finished)
    {
        reader.detach();
        FAIL() << "the real-time reader was still held up after 60 s";
    }

    reader.join();

    if (! readerRealtime.load())
        GTEST_SKIP() << "real-time scheduling is refused here";

    // A try is a few compare-and-swaps; 100 ms leaves room for a loaded or virtual machine, and
    // the fault held the reader for most of a second.
    EXPECT_LT (slowestTryMs, 100.0);
    EXPECT_GT (writes.load(), 0);
    EXPECT_GT (readsIn, 0);
}
