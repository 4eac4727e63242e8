// What a thread's CPU clock (CLOCK_THREAD_CPUTIME_ID, the clock the playback bench sorts its slow
// blocks by) counts while the thread does not run. One thread per allowed CPU, pinned there at the
// audio callback's priority, reads the monotonic clock and its CPU clock in a tight loop; a gap of
// more than 0.1 ms between two reads is time the loop did not run. A gap is "charged" when the CPU
// clock went on through it (more than half of it): the kernel counted it as the thread's work (a
// guest's interrupts, a stall of the host's it does not report as stolen); otherwise it is
// "uncharged" (time the host reported as stolen, which the kernel takes off the thread's clock when
// it accounts steal). The steal the guest's /proc/stat shows for those CPUs meanwhile is set beside.
// spin: the loop runs 8 ms in every 9 (below the kernel's real-time throttling at 95 %).
// periodic: the loop runs `work` CPU time once per 5.33 ms block period (the engine's pattern: the
// virtual CPU idles between blocks), and also counts the cycles over the period in wall and CPU time.
// FERVALINE_BENCH_SECONDS sets the length (20 s). Run it on the bench cores alone.

#include <benchmark/benchmark.h>
#include <fervaline_engine/utilities/fervaline_RealtimeScheduling.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
    constexpr double periodMs = 1000.0 * 256 / 48000.0, gapMs = 0.1;

    double clockMs (clockid_t c) noexcept
    {
        timespec t {};
        ::clock_gettime (c, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec * 1.0e-6;
    }

    /** The steal /proc/stat shows for those CPUs together, in milliseconds. */
    double stealMs (const std::vector<int>& cpus)
    {
        std::ifstream stat ("/proc/stat");
        const auto ticksPerMs = (double) ::sysconf (_SC_CLK_TCK) / 1000.0;
        double total = 0;

        for (std::string line; std::getline (stat, line);)
        {
            std::istringstream in (line);
            std::string name;
            in >> name;

            if (name.rfind ("cpu", 0) != 0 || name == "cpu" || std::find (cpus.begin(), cpus.end(), std::stoi (name.substr (3))) == cpus.end())
                continue;

            long v[8] {};

            for (auto& x : v)
                in >> x;

            total += (double) v[7] / ticksPerMs;
        }

        return total;
    }

    std::vector<int> allowedCpus()
    {
        cpu_set_t set;
        CPU_ZERO (&set);
        ::sched_getaffinity (0, sizeof (set), &set);
        std::vector<int> cpus;

        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET (i, &set))
                cpus.push_back (i);

        return cpus;
    }

    struct Gaps
    {
        int charged = 0, uncharged = 0, cycles = 0, cyclesOverWall = 0, cyclesOverCpu = 0;
        double chargedMs = 0, unchargedMs = 0, chargedMaxMs = 0, unchargedMaxMs = 0, cycleCpuMaxMs = 0;
        bool realtime = false;

        void add (double gap, double cpu) noexcept
        {
            if (cpu > 0.5 * gap)
            {
                ++charged;
                chargedMs += gap;
                chargedMaxMs = std::max (chargedMaxMs, gap);
            }
            else
            {
                ++uncharged;
                unchargedMs += gap;
                unchargedMaxMs = std::max (unchargedMaxMs, gap);
            }
        }

        void addAll (const Gaps& g) noexcept
        {
            charged += g.charged;
            uncharged += g.uncharged;
            cycles += g.cycles;
            cyclesOverWall += g.cyclesOverWall;
            cyclesOverCpu += g.cyclesOverCpu;
            chargedMs += g.chargedMs;
            unchargedMs += g.unchargedMs;
            chargedMaxMs = std::max (chargedMaxMs, g.chargedMaxMs);
            unchargedMaxMs = std::max (unchargedMaxMs, g.unchargedMaxMs);
            cycleCpuMaxMs = std::max (cycleCpuMaxMs, g.cycleCpuMaxMs);
            realtime = realtime || g.realtime;
        }
    };

    /** Reads both clocks until the thread's CPU clock has gone on by cpuMs or the wall clock
        passed wallEndMs, adding the gaps; the wall and CPU time it took. */
    std::pair<double, double> readClocks (Gaps& gaps, double cpuMs, double wallEndMs) noexcept
    {
        const auto wallStart = clockMs (CLOCK_MONOTONIC), cpuStart = clockMs (CLOCK_THREAD_CPUTIME_ID);
        auto wall = wallStart, cpu = cpuStart;

        while (cpu - cpuStart < cpuMs && wall < wallEndMs)
        {
            const auto w = clockMs (CLOCK_MONOTONIC), c = clockMs (CLOCK_THREAD_CPUTIME_ID);

            if (w - wall > gapMs)
                gaps.add (w - wall, c - cpu);

            wall = w;
            cpu = c;
        }

        return { wall - wallStart, cpu - cpuStart };
    }

    void sleepUntil (timespec& next, double afterMs) noexcept
    {
        next.tv_nsec += (long) (afterMs * 1.0e6);

        while (next.tv_nsec >= 1000000000L)
        {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }

        while (::clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0)
        {}
    }

    /** One pinned real-time thread per allowed CPU runs the pattern for that long. */
    Gaps runOnEachCpu (const std::vector<int>& cpus, double seconds, double workMs)
    {
        std::vector<Gaps> perCpu (cpus.size());
        std::vector<std::thread> threads;

        for (size_t i = 0; i < cpus.size(); ++i)
        {
            threads.emplace_back ([&gaps = perCpu[i], cpu = cpus[i], seconds, workMs]
            {
                cpu_set_t one;
                CPU_ZERO (&one);
                CPU_SET (cpu, &one);
                ::sched_setaffinity (0, sizeof (one), &one);
                gaps.realtime = fervaline_engine::RealtimeScheduling::requestForCurrentThread (fervaline_engine::RealtimeScheduling::audioThreadPriority) == 0;

                const auto end = clockMs (CLOCK_MONOTONIC) + seconds * 1000.0;
                timespec next {};
                ::clock_gettime (CLOCK_MONOTONIC, &next);

                while (clockMs (CLOCK_MONOTONIC) < end)
                {
                    if (workMs <= 0.0)
                    {
                        readClocks (gaps, 1.0e9, clockMs (CLOCK_MONOTONIC) + 8.0);
                        const timespec rest { 0, 1000000 };
                        ::nanosleep (&rest, nullptr);
                        continue;
                    }

                    sleepUntil (next, periodMs);
                    const auto [wall, cpuTime] = readClocks (gaps, workMs, end + 1000.0);
                    ++gaps.cycles;
                    gaps.cyclesOverWall += wall > periodMs ? 1 : 0;
                    gaps.cyclesOverCpu += cpuTime > periodMs ? 1 : 0;
                    gaps.cycleCpuMaxMs = std::max (gaps.cycleCpuMaxMs, cpuTime);

                    timespec now {};
                    ::clock_gettime (CLOCK_MONOTONIC, &now);

                    if ((double) (now.tv_sec - next.tv_sec) * 1000.0 + (double) (now.tv_nsec - next.tv_nsec) * 1.0e-6 > periodMs)
                        next = now;
                }
            });
        }

        for (auto& t : threads)
            t.join();

        Gaps all;

        for (auto& g : perCpu)
            all.addAll (g);

        return all;
    }

    void threadClockGaps (benchmark::State& state)
    {
        const auto workMs = (double) state.range (0) / 1000.0;
        const auto seconds = juce::jmax (1.0, juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_SECONDS", "20").getDoubleValue());
        const auto cpus = allowedCpus();
        Gaps gaps;
        double steal = 0;

        for (auto _ : state)
        {
            const auto stealBefore = stealMs (cpus);
            gaps = runOnEachCpu (cpus, seconds, workMs);
            steal = stealMs (cpus) - stealBefore;
        }

        state.counters["cpus"] = (double) cpus.size();
        state.counters["realtime"] = gaps.realtime ? 1.0 : 0.0;
        state.counters["gaps_charged"] = gaps.charged;
        state.counters["gaps_charged_ms"] = gaps.chargedMs;
        state.counters["gaps_charged_max_ms"] = gaps.chargedMaxMs;
        state.counters["gaps_uncharged"] = gaps.uncharged;
        state.counters["gaps_uncharged_ms"] = gaps.unchargedMs;
        state.counters["gaps_uncharged_max_ms"] = gaps.unchargedMaxMs;
        state.counters["proc_stat_steal_ms"] = steal;

        if (workMs > 0.0)
        {
            state.counters["cycles"] = gaps.cycles;
            state.counters["cycles_over_budget"] = gaps.cyclesOverWall;
            state.counters["cycles_cpu_over_budget"] = gaps.cyclesOverCpu;
            state.counters["cycle_cpu_max_pct"] = 100.0 * gaps.cycleCpuMaxMs / periodMs;
        }

        state.SetLabel (workMs > 0.0 ? "periodic, work in us per 5.33 ms" : "spin 8 ms in 9");
    }
}

// 0: spinning; else the work per block period in microseconds.
BENCHMARK (threadClockGaps)->Arg (0)->Arg (500)->ArgName ("work_us")->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
