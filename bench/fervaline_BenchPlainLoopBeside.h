#pragma once

// The machine's floor for the engine's slow blocks, measured at the same moments: a thread at the
// audio callback's priority, on the same cores, wakes once per block period and runs the plain
// loop of a fixed cost, timed like the engine's blocks (wall time, thread CPU time). Its work never
// changes, so every cycle over budget is the machine's; a cycle over budget in its own CPU time is
// time the machine took that the thread's clock still counted as its own (the kernel's clock counts
// guest interrupts and host stalls the host does not report as stolen), which the bench's sorting
// would have called the engine's. Each cycle's start is kept, so that the engine's slow blocks can
// be set beside the loop's cycles that ran meanwhile.

#include "fervaline_BenchPlainJackClient.h"

#include <fervaline_engine/utilities/fervaline_RealtimeScheduling.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <ctime>
#include <thread>
#include <vector>

namespace fervaline_bench
{

class PlainLoopBeside
{
public:
    /** A cycle of the loop: when it began (juce::Time::getMillisecondCounterHiRes), how long after
        its due time it woke, its wall and CPU time, in milliseconds, and whether it carried an
        injected stall. */
    struct Cycle
    {
        double startMs = 0, lateMs = 0, wallMs = 0, cpuMs = 0;
        bool injected = false;

        double endMs() const noexcept   { return startMs + wallMs; }
    };

    /** Room for maxCycles cycles in each of numTables tables (one per kind of engine run beside
        it), made now: the loop's thread never allocates. */
    PlainLoopBeside (double periodMilliseconds, int numTables, int maxCycles)
        : periodMs (periodMilliseconds), tables ((size_t) numTables, std::vector<Cycle> ((size_t) maxCycles)),
          counts ((size_t) numTables)
    {
    }

    ~PlainLoopBeside()     { stop(); }

    /** Starts the thread with that many rounds of the plain loop per cycle; with injectEvery > 0,
        one recorded cycle in that many also spends injectMs more of CPU time (the check that the
        loop counts its own slow cycles). */
    void start (int loopRounds, int injectEvery = 0, double injectMs = 0.0)
    {
        stop();
        rounds = loopRounds;
        injectInterval = injectEvery;
        injectedMs = injectMs;
        quit = false;
        thread = std::thread ([this] { run(); });
    }

    void stop()
    {
        quit = true;

        if (thread.joinable())
            thread.join();
    }

    /** Cycles from now on go into that table (-1: none recorded). */
    void recordInto (int table) noexcept    { recording.store (table); }

    std::vector<Cycle> getCycles (int table) const
    {
        const auto& t = tables[(size_t) table];
        return { t.begin(), t.begin() + counts[(size_t) table].load() };
    }

    bool wasRealtime() const noexcept        { return realtime.load(); }

private:
    static double millisecondsSince (const timespec& t) noexcept
    {
        timespec now {};
        ::clock_gettime (CLOCK_MONOTONIC, &now);
        return (double) (now.tv_sec - t.tv_sec) * 1000.0 + (double) (now.tv_nsec - t.tv_nsec) * 1.0e-6;
    }

    void run()
    {
        realtime = fervaline_engine::RealtimeScheduling::requestForCurrentThread (fervaline_engine::RealtimeScheduling::audioThreadPriority) == 0;
        float data[PlainJackClient::loopLength] {};
        const auto periodNs = (long) (periodMs * 1.0e6);
        timespec next {};
        ::clock_gettime (CLOCK_MONOTONIC, &next);
        int cyclesSinceInjection = 0;

        while (! quit.load())
        {
            next.tv_nsec += periodNs;

            while (next.tv_nsec >= 1000000000L)
            {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }

            while (::clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0)
            {}

            const auto table = recording.load();
            const bool inject = table >= 0 && injectInterval > 0 && ++cyclesSinceInjection >= injectInterval;

            if (inject)
                cyclesSinceInjection = 0;

            Cycle c;
            c.startMs = juce::Time::getMillisecondCounterHiRes();
            c.lateMs = millisecondsSince (next);
            const auto cpuStart = threadCpuMs();
            sink = PlainJackClient::plainLoop (data, rounds);

            if (inject)
                spendCpuMs (injectedMs);

            c.cpuMs = threadCpuMs() - cpuStart;
            c.wallMs = juce::Time::getMillisecondCounterHiRes() - c.startMs;
            c.injected = inject;

            // A cycle that ran past the next one's start: the next starts from now, as a device
            // after an xrun, rather than in a burst to catch up.
            if (millisecondsSince (next) > periodMs)
                ::clock_gettime (CLOCK_MONOTONIC, &next);

            if (table < 0)
                continue;

            auto& count = counts[(size_t) table];
            const auto i = count.load();

            if (i < (int) tables[(size_t) table].size())
            {
                tables[(size_t) table][(size_t) i] = c;
                count.store (i + 1);
            }
        }
    }

    const double periodMs;
    int rounds = 1, injectInterval = 0;
    double injectedMs = 0.0;
    std::vector<std::vector<Cycle>> tables;
    std::vector<std::atomic<int>> counts;
    std::atomic<int> recording { -1 };
    std::atomic<bool> quit { false }, realtime { false };
    volatile float sink = 0.0f;
    std::thread thread;
};

} // namespace fervaline_bench
