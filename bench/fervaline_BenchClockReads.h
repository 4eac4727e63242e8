#pragma once

// The bench's own readings of CPU clocks are system calls that can wait: reading a running thread's
// clock takes its run queue's lock with interrupts off, and on a virtual machine a lock held by a
// virtual CPU that the host has stopped holds the reader for milliseconds, counted as the reader's
// own CPU time (scripts/slow-block-samples shows them: a callback's CPU that gave no samples for
// milliseconds, back in task_sched_runtime). Each thread keeps the wall time its readings took, so
// that a slow block can say how much of it went on the bench's own readings.

#include <ctime>

namespace fervaline_bench
{

struct ClockReads
{
    /** A CPU clock in milliseconds (-1 when it cannot be read), the call's wall time added to the
        calling thread's total. */
    static double readMs (clockid_t clock) noexcept
    {
        timespec before {}, after {}, t {};
        ::clock_gettime (CLOCK_MONOTONIC, &before);
        const bool read = ::clock_gettime (clock, &t) == 0;
        ::clock_gettime (CLOCK_MONOTONIC, &after);
        spentMs += (double) (after.tv_sec - before.tv_sec) * 1000.0 + (double) (after.tv_nsec - before.tv_nsec) * 1.0e-6;
        return read ? (double) t.tv_sec * 1000.0 + (double) t.tv_nsec * 1.0e-6 : -1.0;
    }

    /** The calling thread's CPU time, read as above. */
    static double ownThreadMs() noexcept     { return readMs (CLOCK_THREAD_CPUTIME_ID); }

    /** A reading of the calling thread's clock that spends that much CPU time first, as one held
        up for a lock would (the check that such blocks are told apart). */
    static double slowOwnThreadMs (double extraMs) noexcept
    {
        const auto spentBefore = spentMs;
        timespec before {}, after {};
        ::clock_gettime (CLOCK_MONOTONIC, &before);

        for (const auto end = ownThreadMs() + extraMs; ownThreadMs() < end;)
        {}

        const auto result = ownThreadMs();
        ::clock_gettime (CLOCK_MONOTONIC, &after);
        spentMs = spentBefore + (double) (after.tv_sec - before.tv_sec) * 1000.0 + (double) (after.tv_nsec - before.tv_nsec) * 1.0e-6;
        return result;
    }

    /** The wall time the calling thread's readings have taken so far. */
    static double spentSoFarMs() noexcept    { return spentMs; }

    /** A block whose readings took this long in all met a reading that waited. */
    static constexpr double slowMs = 0.5;

    static inline thread_local double spentMs = 0.0;
};

} // namespace fervaline_bench
