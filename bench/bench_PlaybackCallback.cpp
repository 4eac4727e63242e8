// The audio callback of an Edit's playback context on a dummy JACK server (48 kHz, 256 frames):
// 64 stereo tracks, each playing one 24-bit wave clip through the tracks' own chains; then the
// same with the equaliser (four bands on) and the compressor on every track. Each case plays on
// one mixer thread and on 4, side by side in one run, taking turns in slices of about 10 s (60 s
// each in all; FERVALINE_BENCH_SECONDS sets another length), and reports per thread count the callback time per block as a share of
// the 5.33 ms budget (p50, p99, max), the blocks over budget, the server's xruns and the cache's
// missed reads; then the ratio of the 4-thread median to the one-thread median, and of the
// one-thread median to a plain loop: summing 64 ready stereo blocks, and for the effects runs
// also the same biquads and detector written inline over a ready block per track
// (fervaline_MixEffectsLimit.h), 1000 blocks of it after every round of slices so that the limit
// meets the same load as the engine. The effects also play at 128 and 256 tracks, each round then
// also playing the 64 tracks on one thread: p50_1t_over_reference_tracks is the cost's growth
// with the tracks (linear: 2 and 4). Each block is also timed in the calling thread's CPU time
// ("cpu_" figures, the limits timed the same way): on a shared machine a block that waits for a
// core swings the wall time, not the work the callback did on one thread. The root mixer reports
// where its part of each block goes (MixObserver): the medians of the time outside it, of its own
// time, of its inputs' work on the callback's thread and on the mixer threads, and, when it
// handed blocks to the threads, how long after the mix began the first and the last mixer thread
// started an input, how many were asleep then, and how long the mix took after its last input
// was done. FERVALINE_BENCH_ALWAYS_HAND_OFF=1 hands every block to the threads (the threads' path
// alone, whatever the hand-off decision would choose).
// A block over budget counts as the engine's (engine_over_budget_*) when its own work took longer
// than the block: the callback thread's CPU time plus the most one mixer thread spent on the
// block's inputs; otherwise as the machine's (preempted_over_budget_*: the work fitted, the rest
// was time without a core, in the guest's scheduler or the host's). The raw counts stay beside
// them. After each round of slices a plain JACK client of the bench's plays a slice on the same
// server with a loop costing about the one-thread blocks' CPU time (control_*): the xruns and late
// cycles that the machine alone gives. FERVALINE_BENCH_INJECT=work or =preempt puts 6 ms of work
// into one input, or a real-time thread onto the callback's core for 6 ms, in one block of every
// 500, to show that the sorting tells them apart. The slowest blocks, and those in which the
// callback waited for a page from the disk, are printed to stderr; a block open for
// FERVALINE_BENCH_STALL_MS (20 ms; 0 for none) has the rendering threads print their stacks;
// so has a block in which the callback's thread spent FERVALINE_BENCH_STALL_CPU_MS of CPU time
// (0, the default: not watched), up to FERVALINE_BENCH_STALL_REPORTS (6) blocks.
// FERVALINE_BENCH_DROP_PAGES_MS=<ms> drops the files' pages from memory that often while playing.
// FERVALINE_BENCH_MIXER_CLOCKS=0 leaves the mixer threads' CPU clocks unread (what the reading
// itself costs the 4-thread blocks): their share of a block's work is then their wall time.
// What is timed: a block's wall time runs from just after the callback's CPU clock is read to
// just before it is read again, around the engine's block and the bench's per-block hooks that
// both thread counts pay alike (the observer's stamps of each input, job and item on the thread
// that ran it, each thread on a cache line of its own); the mixer threads read their own CPU
// clocks, once at their first input of a block and after an input late in it, so that the
// callback reads no other thread's clock inside a block.
// While the engine plays, a plain loop beside it (fervaline_BenchPlainLoopBeside.h; FERVALINE_BENCH_BESIDE=0
// for none) runs at the callback's priority on the same cores, once per block period, costing the
// engine's one-thread median block CPU time (from a 3-s play first), timed with the same clocks:
// beside_* figures per thread count, beside_cpu_over_budget_* being the machine's floor for the
// engine's count (cycles whose CPU clock passed the budget though the loop's work never changes).
// The engine's slow blocks are printed with the loop's cycles that ran meanwhile;
// engine_over_budget_beside_held_up_* counts the engine's blocks during which the loop was held up
// too (it woke over 1 ms late or ran over 1 ms beyond its usual cost), beside_held_up_per_mille_*
// how often that happens to its cycles at all (the chance of meeting it by luck).
// FERVALINE_BENCH_INJECT=beside puts 6 ms of work into one of the loop's cycles in every 500.
// The bench's own CPU-clock readings on the callback and on each mixer thread are timed
// (fervaline_BenchClockReads.h): engine_over_budget_slow_bench_reads_* counts the engine's blocks
// in which one thread's took 0.5 ms or more (a reading that waited for a run queue's lock), left
// in the engine's count;
// FERVALINE_BENCH_INJECT=read spends 6 ms inside one reading in one block of every 500.
// FERVALINE_BENCH_BLOCK_TIMES=<file> appends every block's start, wall and CPU time and way to that file.

#include "fervaline_BenchMain.h"

#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include "fervaline_MixEffectsLimit.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <numeric>
#include "fervaline_BenchCallbackPlace.h"
#include "fervaline_BenchClockReads.h"
#include "fervaline_BenchJackServer.h"
#include "fervaline_BenchPlainJackClient.h"
#include "fervaline_BenchPlainLoopBeside.h"
#include "fervaline_BenchStallWatch.h"
#include "../tests/helpers/fervaline_FilePageDrop.h"

#include <csignal>
#include <ctime>
#include <sys/resource.h>
#include <tuple>

using namespace fervaline_engine;

namespace
{
    constexpr int blockSize = 256;

    /** The tracks of the Edit being measured (the bench's second argument; 64 unless it says).
        Files, plain loops and the inline limit follow it. */
    int numTracks = 64;

    /** The track count the others' one-thread blocks are compared with, for cost linear in tracks. */
    constexpr int referenceTracks = 64;
    constexpr double sampleRate = 48000.0, fileSeconds = 4.0, budgetMs = 1000.0 * blockSize / sampleRate;

    // The callback's and the mixer threads' clocks, each reading's own wall time kept (ClockReads).
    inline double threadCpuMs() noexcept    { return fervaline_bench::ClockReads::ownThreadMs(); }

    /** The calling thread's context switches and page faults so far. */
    struct ThreadUsage
    {
        long waits = 0, preemptions = 0, minorFaults = 0, majorFaults = 0;

        static ThreadUsage now() noexcept
        {
            rusage u {};
            ::getrusage (RUSAGE_THREAD, &u);
            return { u.ru_nvcsw, u.ru_nivcsw, u.ru_minflt, u.ru_majflt };
        }

        ThreadUsage since (const ThreadUsage& before) const noexcept
        {
            return { waits - before.waits, preemptions - before.preemptions,
                     minorFaults - before.minorFaults, majorFaults - before.majorFaults };
        }
    };

    /** What the bench puts into some blocks to show that its sorting of slow blocks works:
        6 ms of CPU time spent inside the mix ("work", the engine's own), or a real-time thread
        that takes the callback's core for 6 ms ("preempt", the machine's). FERVALINE_BENCH_INJECT
        chooses; one block in every injectionInterval. */
    enum class Injection { none, work, preempt, beside, read };
    constexpr int injectionInterval = 500;
    constexpr double injectedMs = 6.0;

    Injection getInjection()
    {
        auto text = juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_INJECT", {});
        return text == "work" ? Injection::work : text == "preempt" ? Injection::preempt
             : text == "beside" ? Injection::beside : text == "read" ? Injection::read : Injection::none;
    }

    /** Each mixer thread's number in the splits' tables. */
    constexpr int maxMixerThreads = 16;

    int mixerThreadIndex() noexcept
    {
        static std::atomic<int> threadsSeen { 0 };
        thread_local const int index = threadsSeen.fetch_add (1) % maxMixerThreads;
        return index;
    }

    /** A block's wall time and the calling thread's CPU time, in milliseconds. The CPU clock is
        read outside the wall time's span (before its start, after its end: wallMs first), so that
        the wall time holds none of the bench's own readings. */
    struct BlockTimer
    {
        double cpuStart = threadCpuMs(), wallStart = juce::Time::getMillisecondCounterHiRes();

        double wallMs() const noexcept  { return juce::Time::getMillisecondCounterHiRes() - wallStart; }
        double cpuMs() const noexcept   { return threadCpuMs() - cpuStart; }
    };

    struct BlockTimes
    {
        std::vector<double> wall, cpu;

        void add (const BlockTimer& t)
        {
            wall.push_back (t.wallMs());
            cpu.push_back (t.cpuMs());
        }
    };

    double ticksToMs (juce::int64 ticks) noexcept
    {
        return 1000.0 * juce::Time::highResolutionTicksToSeconds (ticks);
    }

    /** Where the root mixer's part of one block goes: its inputs (the tracks' chains) on each
        thread, and the time around them; and the CPU time each mixer thread spent on the block's
        inputs (from the thread's own reading of its clock as its first input of the block starts
        to its reading after its last input: a thread that waits for more work spins, so its time
        before its first input and after its last is no work of the block's). Each thread reads
        its own clock: the callback reading the three threads' clocks as the mix began cost the
        four-thread blocks about 6 us on their serial path, a cost of the bench's that the
        one-thread blocks did not pay. A thread reads its clock after an input only when that
        input ended half a block or more into the mix: a reading is a system call, and one after
        every input cost the four-thread blocks a fifth of their time. A block that runs over
        budget is sorted by those late readings; a thread whose inputs all ended earlier counts
        the wall time of its inputs, at most half a block, never less than its CPU time.
        Every thread writes a cache line of its own. Written by the rendering threads while the
        block renders, read and reset by the callback's thread between blocks. */
    struct MixSplit  : public MultiCPU::MixObserver
    {
        void mixStarted (bool handOff) noexcept override
        {
            handedOff = handOff;
            asleepAtStart = MultiCPU::MixerThreadPool::getInstance().getNumSleepingThreads();
            cpuStart = threadCpuMs();
            startTicks = juce::Time::getHighResolutionTicks();
        }

        void inputStarting (bool onMixerThread) noexcept override
        {
            if (! onMixerThread || ! readsMixerClocks)
                return;

            auto& mine = ofThread[mixerThreadIndex()];

            if (mine.startKnown.load (std::memory_order_relaxed))
                return;

            const auto readsBefore = fervaline_bench::ClockReads::spentSoFarMs();
            mine.cpuAtFirstInput.store (threadCpuMs(), std::memory_order_relaxed);
            mine.readsMs.store (mine.readsMs.load (std::memory_order_relaxed) + fervaline_bench::ClockReads::spentSoFarMs() - readsBefore,
                                std::memory_order_relaxed);
            mine.startKnown.store (true, std::memory_order_relaxed);
        }

        void inputRendered (bool onMixerThread, juce::int64 start, juce::int64 end) noexcept override
        {
            // The check that the engine's own long work is told from a held-up block: one input
            // of the block runs long, on a mixer thread when the block was handed off.
            if (injectWork.load() && (onMixerThread || ! handedOff) && injectWork.exchange (false))
            {
                fervaline_bench::spendCpuMs (injectedMs);
                workInjected = true;
            }

            const int threadIndex = onMixerThread ? mixerThreadIndex() : 0;
            auto& mine = onMixerThread ? ofThread[threadIndex] : own;

            // Only this thread writes its line: plain loads and stores.
            mine.ticks.store (mine.ticks.load (std::memory_order_relaxed) + (end - start), std::memory_order_relaxed);
            mine.count.store (mine.count.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            mine.lastEnd.store (end, std::memory_order_relaxed);

            if (mine.firstStart.load (std::memory_order_relaxed) == 0)
                mine.firstStart.store (start, std::memory_order_relaxed);

            if (onMixerThread)
            {

                if (watch != nullptr)
                    watch->registerCallingThread();

                // Now, not the input's end: the injected work above runs after it.
                if (readsMixerClocks && juce::Time::getHighResolutionTicks() - startTicks >= lateInBlockTicks)
                {
                    const auto readsBefore = fervaline_bench::ClockReads::spentSoFarMs();
                    mine.cpuAtLastInput.store (threadCpuMs(), std::memory_order_relaxed);
                    mine.readsMs.store (mine.readsMs.load (std::memory_order_relaxed) + fervaline_bench::ClockReads::spentSoFarMs() - readsBefore,
                                        std::memory_order_relaxed);
                    mine.readLate.store (true, std::memory_order_relaxed);
                }

            }
        }

        /** What the block's inputs took on every thread together, read by the callback's thread
            after the mix: the inputs' ticks and count on the mixer threads, the first and the
            last mixer thread's first start, the threads that took part, the last input's end. */
        struct AllInputs
        {
            juce::int64 threadTicks = 0, firstThreadStart = 0, lastThreadStart = 0, lastEnd = 0;
            int threadInputs = 0, threads = 0;
        };

        AllInputs allInputs() const noexcept
        {
            AllInputs a;
            a.lastEnd = own.lastEnd.load (std::memory_order_relaxed);

            for (const auto& t : ofThread)
            {
                const auto first = t.firstStart.load (std::memory_order_relaxed);

                if (first == 0)
                    continue;

                a.threadTicks += t.ticks.load (std::memory_order_relaxed);
                a.threadInputs += t.count.load (std::memory_order_relaxed);
                a.firstThreadStart = a.threads == 0 ? first : juce::jmin (a.firstThreadStart, first);
                a.lastThreadStart = juce::jmax (a.lastThreadStart, first);
                a.lastEnd = juce::jmax (a.lastEnd, t.lastEnd.load (std::memory_order_relaxed));
                ++a.threads;
            }

            return a;
        }

        void mixEnded() noexcept override
        {
            endTicks = juce::Time::getHighResolutionTicks();
            cpuMs = threadCpuMs() - cpuStart;
        }

        void jobRan (Job j, juce::int64 open, juce::int64 close) noexcept override
        {
            jobOpen[(int) j] = open;
            jobClose[(int) j] = close;
        }

        void itemRan (Job j, bool onMixerThread, juce::int64 start, juce::int64 end, int inputs) noexcept override
        {
            // Only this thread writes its line: plain loads and stores.
            const int job = j == Job::prepare ? 0 : 1;
            auto& mine = onMixerThread ? threadItems[job][mixerThreadIndex()] : ownItems[job];
            auto add = [] (auto& a, auto v) { a.store (a.load (std::memory_order_relaxed) + v, std::memory_order_relaxed); };

            if (mine.items.load (std::memory_order_relaxed) == 0)
                mine.firstStart.store (start, std::memory_order_relaxed);

            mine.lastStart.store (start, std::memory_order_relaxed);
            mine.lastEnd.store (end, std::memory_order_relaxed);
            add (mine.ticks, end - start);
            add (mine.items, 1);
            add (mine.inputs, inputs);
        }

        /** A job's items on every thread together (0: prepare, 1: sum), read by the callback's
            thread after the mix: the first and last start of a mixer thread's item (max / 0 for
            none), the last item's end, the callback's and the threads' ticks, items and inputs. */
        struct JobItems
        {
            juce::int64 firstThreadStart = std::numeric_limits<juce::int64>::max(), lastThreadStart = 0, lastEnd = 0, ownTicks = 0, threadTicks = 0;
            int ownItems = 0, ownInputs = 0, threadInputs = 0;
        };

        JobItems jobItems (int job) const noexcept
        {
            JobItems a;
            const auto& own = ownItems[job];
            a.ownTicks = own.ticks.load (std::memory_order_relaxed);
            a.ownItems = own.items.load (std::memory_order_relaxed);
            a.ownInputs = own.inputs.load (std::memory_order_relaxed);

            if (a.ownItems > 0)
                a.lastEnd = own.lastEnd.load (std::memory_order_relaxed);

            for (const auto& t : threadItems[job])
            {
                if (t.items.load (std::memory_order_relaxed) == 0)
                    continue;

                a.firstThreadStart = juce::jmin (a.firstThreadStart, t.firstStart.load (std::memory_order_relaxed));
                a.lastThreadStart = juce::jmax (a.lastThreadStart, t.lastStart.load (std::memory_order_relaxed));
                a.lastEnd = juce::jmax (a.lastEnd, t.lastEnd.load (std::memory_order_relaxed));
                a.threadTicks += t.ticks.load (std::memory_order_relaxed);
                a.threadInputs += t.inputs.load (std::memory_order_relaxed);
            }

            return a;
        }

        /** The most wall time one mixer thread's own clock readings took in the block. */
        double mixerReadsMsMost() const noexcept
        {
            double most = 0.0;

            for (const auto& t : ofThread)
                most = juce::jmax (most, t.readsMs.load (std::memory_order_relaxed));

            return most;
        }

        /** The mixer threads' CPU time on this block's inputs: the most one thread spent, and all
            of them together. A thread whose clock was not read when the mix began (its first
            block), or not after an input late in the block, counts the wall time from its first
            input's start to its last one's end. */
        std::pair<double, double> mixerThreadsCpuMs() const noexcept
        {
            double most = 0.0, sum = 0.0;

            for (int i = 0; i < maxThreads; ++i)
            {
                const auto& t = ofThread[i];

                if (t.firstStart.load() == 0)
                    continue;

                const auto ms = t.startKnown.load() && t.readLate.load() ? t.cpuAtLastInput.load() - t.cpuAtFirstInput.load()
                                                                          : ticksToMs (t.lastEnd.load() - t.firstStart.load());
                most = juce::jmax (most, ms);
                sum += ms;
            }

            return { most, sum };
        }

        void reset() noexcept
        {
            startTicks = endTicks = 0;
            cpuMs = 0.0;
            handedOff = false;
            auto clear = [] (InputsOf& t) { t.ticks = t.firstStart = t.lastEnd = 0; t.count = 0; t.startKnown = t.readLate = false; t.readsMs = 0.0; };
            clear (own);

            for (auto& t : ofThread)
                clear (t);

            for (auto& t : jobOpen)
                t = 0;

            for (auto& t : jobClose)
                t = 0;

            auto clearItems = [] (ItemsOf& t) { t.firstStart = t.lastStart = t.lastEnd = t.ticks = 0; t.items = t.inputs = 0; };

            for (int j = 0; j < 2; ++j)
            {
                clearItems (ownItems[j]);

                for (auto& t : threadItems[j])
                    clearItems (t);
            }

            injectWork = false;
            workInjected = false;
        }

        static constexpr int maxThreads = maxMixerThreads;
        const juce::int64 lateInBlockTicks = juce::Time::secondsToHighResolutionTicks (budgetMs / 2000.0);

        // FERVALINE_BENCH_MIXER_CLOCKS=0: no reading of the mixer threads' CPU clocks (a system
        // call per thread at its first input and per late input): their time on a block is then
        // the wall time from their first input's start to their last one's end.
        const bool readsMixerClocks = juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_MIXER_CLOCKS", "1") != "0";

        fervaline_bench::StallWatch* watch = nullptr;
        bool handedOff = false;
        int asleepAtStart = 0;
        double cpuStart = 0.0, cpuMs = 0.0;
        juce::int64 startTicks = 0, endTicks = 0;
        /** One thread's inputs of the block, on a cache line of its own: counters that every
            thread wrote after each input passed their line from core to core, a cost of the
            bench's that the four-thread blocks alone paid. */
        struct alignas (64) InputsOf
        {
            std::atomic<juce::int64> ticks { 0 }, firstStart { 0 }, lastEnd { 0 };
            std::atomic<int> count { 0 };
            std::atomic<bool> startKnown { false }, readLate { false };   // its clock read at its first input, and late
            std::atomic<double> cpuAtFirstInput { 0.0 }, cpuAtLastInput { 0.0 }, readsMs { 0.0 };
        };

        InputsOf own;                   // the callback's
        InputsOf ofThread[maxThreads];
        std::atomic<bool> injectWork { false }, workInjected { false };

        // The block's timeline: the callback's start and end (TimingContext), each job's open and
        // close, and the prepare and sum jobs' items (0: prepare, 1: sum): the first and last
        // start of a mixer thread's item, the last item's end, the callback's own items' time.
        juce::int64 blockStartTicks = 0, blockEndTicks = 0, jobOpen[3] {}, jobClose[3] {};

        /** One thread's items of a job (0: prepare, 1: sum), on a cache line of its own. */
        struct alignas (64) ItemsOf
        {
            std::atomic<juce::int64> firstStart { 0 }, lastStart { 0 }, lastEnd { 0 }, ticks { 0 };
            std::atomic<int> items { 0 }, inputs { 0 };
        };

        ItemsOf ownItems[2], threadItems[2][maxThreads];
    };

    /** A handed-off block's timeline in microseconds, in the order it runs: the callback's parts
        between the jobs, and in each job (from its open) the first and last start of a mixer
        thread's first item, the last item's end, the job's close, the callback's own items;
        -1 where no mixer thread took an item. A block whose render and sum jobs did not both run
        has none. A block whose inputs were prepared in its render job has no prepare job (-1):
        its prepare items count from the render's open, and before_render from the block's start.
        Then the callback's prepare items, and the microseconds per input of the prepare and of
        the render on the callback and on the mixer threads (their inputs' time over their count). */
    struct Timeline
    {
        static constexpr const char* names[] = {
            "before_prepare", "prepare_first_thread", "prepare_last_thread", "prepare_last_end", "prepare_job", "prepare_own",
            "before_render", "render_first_thread", "render_last_thread", "render_last_end", "render_job", "render_own_inputs",
            "before_sum", "sum_first_thread", "sum_last_thread", "sum_last_end", "sum_job", "sum_own",
            "after_sum", "after_mix", "block",
            "prepare_own_items", "prepare_own_per_input", "prepare_thread_per_input", "render_own_per_input", "render_thread_per_input"
        };

        static constexpr int numPoints = (int) std::size (names);
        std::array<double, numPoints> us {};
        bool known = false;
    };

    /** One block's split, in milliseconds (wake: the first input a mixer thread started after
        the mix began, -1 when none did; tail: from the last input done to the mix's end). */
    struct BlockSplit
    {
        double mixWall = 0, mixCpu = 0, ownerWork = 0, helperWork = 0, wake = -1, lastJoin = -1, tail = 0;
        int helperThreads = 0;
        bool handedOff = false;
        double sincePrevious = 0;   // from the previous block's start
        double startMs = 0;         // when it began (juce::Time::getMillisecondCounterHiRes)
        int asleepAtStart = 0;      // mixer threads asleep when the mix began
        double mixerCpuMost = 0, mixerCpuSum = 0;   // the mixer threads' CPU time on its inputs
        ThreadUsage usage;          // the callback thread's switches and faults during the block
        bool injected = false;      // the bench put work or a preemption into it
        bool missedRead = false;    // a clip's read gave up waiting for its file's mapping
        fervaline_bench::CallbackPlace place;   // the callback's thread and CPUs, the start on the monotonic clock
        double benchReadsMs = 0;    // the wall time of the bench's own clock readings on the callback
        double mixerReadsMs = 0;    // and on the mixer thread whose readings took the longest
        Timeline timeline;
    };

    /** Stands between the device manager and the playback context and times each block into a
        preallocated table (no allocation on the audio thread). */
    struct TimingContext  : public DevicePlaybackContext
    {
        TimingContext (EditPlaybackContext& c, Injection inj, fervaline_bench::PreemptingHog* h, fervaline_bench::StallWatch* w)
            : inner (c), injection (inj), hog (h), watch (w)
        {
            mix.watch = w;
        }

        void fillNextAudioBlock (juce::Range<double> t, float* const* outs, int numOuts, int n) override
        {
            mix.reset();
            mix.blockStartTicks = juce::Time::getHighResolutionTicks();
            const bool inject = recording.load() && injection != Injection::none
                                 && (count.load() + 1) % injectionInterval == 0;
            const bool preempt = inject && injection == Injection::preempt && hog != nullptr;
            mix.injectWork = inject && injection == Injection::work;

            const auto usageBefore = ThreadUsage::now();
            const auto readsBefore = fervaline_bench::ClockReads::spentSoFarMs();
            const BlockTimer timer;
            auto place = fervaline_bench::CallbackPlace::begin (timer.wallStart);
            const auto sincePrevious = timer.wallStart - previousStart;
            previousStart = timer.wallStart;

            if (watch != nullptr)
            {
                watch->registerCallingThread();
                watch->blockStarted();
            }

            if (preempt)
                hog->preemptCallingThread();

            inner.fillNextAudioBlock (t, outs, numOuts, n);

            if (preempt)
                hog->releaseCallingThread();

            if (watch != nullptr)
                watch->blockEnded();

            // The check that a block held up in the bench's own clock reading is told apart.
            const bool slowRead = inject && injection == Injection::read;

            if (slowRead)
                fervaline_bench::ClockReads::slowOwnThreadMs (injectedMs);

            mix.blockEndTicks = juce::Time::getHighResolutionTicks();
            const auto ms = timer.wallMs();
            const auto cpu = timer.cpuMs();
            place.end();
            const auto benchReads = fervaline_bench::ClockReads::spentSoFarMs() - readsBefore;
            const auto usage = ThreadUsage::now().since (usageBefore);

            if (recording.load())
            {
                const auto i = count.load();

                if (i < (int) times.size())
                {
                    times[(size_t) i] = ms;
                    cpuTimes[(size_t) i] = cpu;
                    auto& b = splits[(size_t) i];
                    b = takeSplit();
                    b.sincePrevious = sincePrevious;
                    b.startMs = timer.wallStart;
                    b.usage = usage;
                    b.place = place;
                    b.benchReadsMs = benchReads;
                    b.mixerReadsMs = mix.mixerReadsMsMost();
                    b.injected = preempt || slowRead || mix.workInjected.load();
                    std::tie (b.mixerCpuMost, b.mixerCpuSum) = mix.mixerThreadsCpuMs();
                    count.store (i + 1);
                }

                if (AudioFileManager::getInstance().getCache().getAndClearMissedRead())
                {
                    ++missedReads;

                    if (i < (int) splits.size())
                        splits[(size_t) i].missedRead = true;
                }
            }
        }

        void releaseDeviceList() override           { inner.releaseDeviceList(); }
        void rebuildDeviceList() override           { inner.rebuildDeviceList(); }
        void clearNodesCreatedFlag() override       { inner.clearNodesCreatedFlag(); }
        void clearNodes() override                  { inner.clearNodes(); }
        void requestGraphRebuild() override         { inner.requestGraphRebuild(); }
        void updateInputDevicesFromEdit() override  { inner.updateInputDevicesFromEdit(); }
        void deviceAboutToStart (double t) override { inner.deviceAboutToStart (t); }

        BlockSplit takeSplit() const noexcept
        {
            BlockSplit b;

            if (mix.endTicks == 0)
                return b;

            b.mixWall = ticksToMs (mix.endTicks - mix.startTicks);
            b.mixCpu = mix.cpuMs;
            const auto inputs = mix.allInputs();
            b.ownerWork = ticksToMs (mix.own.ticks.load());
            b.helperWork = ticksToMs (inputs.threadTicks);
            b.handedOff = mix.handedOff;

            if (inputs.threadInputs > 0)
            {
                b.wake = ticksToMs (inputs.firstThreadStart - mix.startTicks);
                b.lastJoin = ticksToMs (inputs.lastThreadStart - mix.startTicks);
            }

            b.helperThreads = inputs.threads;
            b.asleepAtStart = mix.asleepAtStart;

            if (inputs.lastEnd > 0)
                b.tail = ticksToMs (mix.endTicks - inputs.lastEnd);

            if (mix.handedOff && mix.jobClose[1] > 0 && mix.jobClose[2] > 0)
            {
                // Microseconds per input of the ticks spent on that many (-1 for none).
                auto perInput = [] (juce::int64 ticks, int inputs) { return inputs > 0 ? 1000.0 * ticksToMs (ticks) / inputs : -1.0; };
                auto us = [] (juce::int64 from, juce::int64 to) { return to > 0 && to < std::numeric_limits<juce::int64>::max() ? 1000.0 * ticksToMs (to - from) : -1.0; };
                const auto p = mix.jobItems (0);
                const auto s = mix.jobItems (1);
                const auto* open = mix.jobOpen;
                const auto* close = mix.jobClose;
                // Inputs prepared in the render job: no prepare job; its items' stamps count from the render's open.
                const auto prepareOpen = open[0] > 0 ? open[0] : open[1];
                const auto prepared = close[0] > 0 ? close[0] : mix.blockStartTicks;
                b.timeline.us = { us (mix.blockStartTicks, open[0]), us (prepareOpen, p.firstThreadStart), us (prepareOpen, p.lastThreadStart),
                                  us (prepareOpen, p.lastEnd), us (open[0], close[0]), us (0, p.ownTicks),
                                  us (prepared, open[1]), us (open[1], inputs.threads > 0 ? inputs.firstThreadStart : 0), us (open[1], inputs.lastThreadStart),
                                  us (open[1], inputs.lastEnd), us (open[1], close[1]), (double) (rootMixerInputs - inputs.threadInputs),
                                  us (close[1], open[2]), us (open[2], s.firstThreadStart), us (open[2], s.lastThreadStart),
                                  us (open[2], s.lastEnd), us (open[2], close[2]), us (0, s.ownTicks),
                                  us (close[2], mix.endTicks), us (mix.endTicks, mix.blockEndTicks), us (mix.blockStartTicks, mix.blockEndTicks),
                                  (double) p.ownItems, perInput (p.ownTicks, p.ownInputs), perInput (p.threadTicks, p.threadInputs),
                                  perInput (mix.own.ticks.load(), rootMixerInputs - inputs.threadInputs), perInput (inputs.threadTicks, inputs.threadInputs) };
                b.timeline.known = true;
            }

            return b;
        }

        EditPlaybackContext& inner;
        const Injection injection;
        fervaline_bench::PreemptingHog* const hog;
        fervaline_bench::StallWatch* const watch;
        MixerAudioNode* rootMixer = nullptr;
        int rootMixerInputs = 0;
        double previousStart = 0;
        MixSplit mix;
        std::vector<BlockSplit> splits;
        std::vector<double> times, cpuTimes;
        std::atomic<int> count { 0 }, missedReads { 0 };
        std::atomic<bool> recording { false };
    };

    juce::File getBenchFolder()
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-playback");
        f.createDirectory();
        return f;
    }

    /** A stereo 24-bit file of noise per track, made once. */
    juce::Array<juce::File> getSourceFiles()
    {
        juce::Array<juce::File> files;
        juce::WavAudioFormat wav;
        juce::Random r (1);

        for (int i = 0; i < numTracks; ++i)
        {
            auto f = getBenchFolder().getChildFile ("source" + juce::String (i) + ".wav");

            if (! f.existsAsFile())
            {
                std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), sampleRate, 2, 24, {}, 0));
                juce::AudioBuffer<float> b (2, (int) (fileSeconds * sampleRate));

                for (int ch = 0; ch < 2; ++ch)
                    for (int s = 0; s < b.getNumSamples(); ++s)
                        b.setSample (ch, s, (r.nextFloat() - 0.5f) * 0.1f);

                w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
            }

            files.add (f);
        }

        return files;
    }

    double percentile (std::vector<double> v, double p)
    {
        if (v.empty())
            return 0.0;

        std::sort (v.begin(), v.end());
        return v[(size_t) std::min ((double) v.size() - 1, p * (double) (v.size() - 1))];
    }

    /** The limit: summing 64 ready stereo blocks with the vector add, in milliseconds per block
        (median wall time, median thread CPU time). */
    std::pair<double, double> measurePlainLoopMs()
    {
        juce::OwnedArray<juce::AudioBuffer<float>> blocks;
        juce::Random r (2);

        for (int i = 0; i < numTracks; ++i)
        {
            auto* b = blocks.add (new juce::AudioBuffer<float> (2, blockSize));

            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < blockSize; ++s)
                    b->setSample (ch, s, r.nextFloat() - 0.5f);
        }

        juce::AudioBuffer<float> out (2, blockSize);
        BlockTimes times;

        for (int rep = 0; rep < 2000; ++rep)
        {
            const BlockTimer timer;
            out.clear();

            for (auto* b : blocks)
                for (int ch = 0; ch < 2; ++ch)
                    out.addFrom (ch, 0, *b, ch, 0, blockSize);

            times.add (timer);
            benchmark::DoNotOptimize (out.getReadPointer (0));
        }

        return { percentile (times.wall, 0.5), percentile (times.cpu, 0.5) };
    }

    /** The effects' limit: the same biquads and detector inline over a ready stereo block per
        track, summed: `reps` blocks' wall and thread CPU times in milliseconds added to `into`.
        Played in turns with the engine's slices, so that both meet the same load. */
    void measureInlineEffects (int reps, BlockTimes& into)
    {
        juce::ScopedNoDenormals noDenormals;
        std::vector<fervaline_bench::InlineMixEffectsTrack> tracks ((size_t) numTracks, fervaline_bench::InlineMixEffectsTrack (sampleRate));
        juce::AudioBuffer<float> source (2, blockSize), work (2, blockSize), out (2, blockSize);
        juce::Random r (3);

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < blockSize; ++s)
                source.setSample (ch, s, (r.nextFloat() - 0.5f) * 0.1f);

        for (int rep = 0; rep < reps; ++rep)
        {
            const BlockTimer timer;
            out.clear();

            for (auto& t : tracks)
            {
                for (int ch = 0; ch < 2; ++ch)
                    work.copyFrom (ch, 0, source, ch, 0, blockSize);

                t.process (work, blockSize);

                for (int ch = 0; ch < 2; ++ch)
                    out.addFrom (ch, 0, work, ch, 0, blockSize);
            }

            into.add (timer);
            benchmark::DoNotOptimize (out.getReadPointer (0));
        }
    }

    /** The bench's files as items of a project of its own, registered while it lives. */
    struct SourceProject
    {
        SourceProject()
        {
            auto file = getBenchFolder().getChildFile ("bench.fervaline");
            file.deleteFile();   // each run lists the files afresh
            project = new Project (file);
            project->createNewProjectId();
            registration = std::make_unique<ScopedTemporaryProject> (*project);

            for (auto& f : getSourceFiles())
                items.add (project->createNewItem (f, "wave", f.getFileNameWithoutExtension(), {}, 5, false));
        }

        Project::Ptr project;
        std::unique_ptr<ScopedTemporaryProject> registration;
        juce::ReferenceCountedArray<ProjectItem> items;
    };

    /** That many tracks, each with a clip of its own file over the whole file, routed to the
        output; with the effects, an equaliser and a compressor after the clip. */
    juce::String makeEditText (const SourceProject& sources, const juce::String& outputName, bool withEffects, int count)
    {
        juce::String tracks;

        for (int i = 0; i < count; ++i)
        {
            tracks << "<TRACK mediaId=\"1/" << (i + 1) << "\">"
                   << "<CLIP type=\"wave\" name=\"source " << i << "\" start=\"0\" length=\"" << fileSeconds
                   << "\" source=\"" << sources.items[i]->getID().toString() << "\"/>";

            if (withEffects)
                tracks << "<FILTER type=\"4bandEq\" " << fervaline_bench::mixEffectsEqualiserProperties() << "/>"
                       << "<FILTER type=\"compressor\" attack=\"5\"/>";

            tracks << "<OUTPUTDEVICES><DEVICE name=\"" << outputName << "\"/></OUTPUTDEVICES></TRACK>";
        }

        return "<EDIT>" + tracks + "</EDIT>";
    }
}

namespace
{
    /** Medians of the blocks' splits: outside the root mixer (wall, callback thread's CPU), the
        mixer (wall), its inputs' work on the callback's thread and on the mixer threads, the first
        mixer thread's start and the tail (over the blocks handed off), the blocks handed off. */
    struct SplitFigures
    {
        double outsideWall = 0, outsideCpu = 0, mixWall = 0, ownerWork = 0, helperWork = 0, wake = 0, tail = 0, handedOff = 0;
        double handedOffP50 = 0, aloneP50 = 0;     // the blocks' wall time, each way
        double asleepAtStart = 0;                   // mixer threads asleep when a handed-off mix began (mean)
        double intervalP10 = 0, intervalP90 = 0;    // between the blocks' starts
        double lastJoin = 0, threadsJoined = 0;     // the last mixer thread's first input; how many took part
        std::array<double, Timeline::numPoints> timeline {};   // medians over the blocks that have one
        std::array<int, Timeline::numPoints> timelineKnown {};  // how many blocks have each
        int timelineBlocks = 0;
    };

    struct Figures
    {
        double p50 = 0, p99 = 0, maxMs = 0, cpuP50 = 0, cpuP99 = 0;
        int blocks = 0, overBudget = 0, missed = 0, xruns = 0;
        int engineOverBudget = 0, preemptedOverBudget = 0, injected = 0;
        int engineOverBudgetSlowBenchReads = 0;     // of the engine's: a bench clock reading waited in them
        int overBudgetWaited = 0, overBudgetPreemptedBySystem = 0, overBudgetMajorFaults = 0, majorFaults = 0;
        long minorFaults = 0;
        SplitFigures split;
    };

    using BesideCycle = fervaline_bench::PlainLoopBeside::Cycle;

    /** The plain loop's cycles beside one thread count's blocks: how many, over budget in wall
        time and in the loop's own CPU time, the largest of each, the median CPU time, the cycles
        woken a whole period late. */
    struct BesideFigures
    {
        int cycles = 0, overBudget = 0, cpuOverBudget = 0, lateByAPeriod = 0, heldUp = 0;
        double maxMs = 0, cpuMaxMs = 0, cpuP50 = 0;
    };

    /** The plain loop's cycles that ran between two times: their most lateness, wall and CPU time. */
    struct BesideMeanwhile
    {
        int cycles = 0;
        double lateMs = 0, wallMs = 0, cpuMs = 0;

        static BesideMeanwhile during (const std::vector<BesideCycle>& cycles, double startMs, double endMs)
        {
            BesideMeanwhile m;
            const auto first = std::lower_bound (cycles.begin(), cycles.end(), startMs - budgetMs,
                                                 [] (const BesideCycle& c, double t) { return c.startMs < t; });

            for (auto c = first; c != cycles.end() && c->startMs < endMs; ++c)
            {
                if (c->endMs() < startMs)
                    continue;

                ++m.cycles;
                m.lateMs = juce::jmax (m.lateMs, c->lateMs);
                m.wallMs = juce::jmax (m.wallMs, c->wallMs);
                m.cpuMs = juce::jmax (m.cpuMs, c->cpuMs);
            }

            return m;
        }

        /** The loop was held up meanwhile: it woke late, or took much longer than its usual cost. */
        bool heldUp (double usualCpuMs) const noexcept
        {
            return isHeldUp (lateMs, wallMs, cpuMs, usualCpuMs);
        }

        static bool isHeldUp (double lateMs, double wallMs, double cpuMs, double usualCpuMs) noexcept
        {
            return lateMs > 1.0 || wallMs > usualCpuMs + 1.0 || cpuMs > usualCpuMs + 1.0;
        }
    };

    /** What the blocks of one thread count took, gathered over its slices of playing. */
    struct Measured
    {
        std::vector<double> times, cpuTimes;
        std::vector<BlockSplit> splits;
        std::vector<BesideCycle> besideCycles;     // the plain loop's, meanwhile
        int missed = 0, xruns = 0;
        double decisionAlone = 0, decisionWithHelpers = 0;   // the root mixer's, at the end of the last slice

        SplitFigures summariseSplits() const
        {
            std::vector<double> asleep, intervals, outsideWall, outsideCpu, mixWall, owner, helper, wake, lastJoin, joined, tail, eachWay[2];
            int handedOff = 0;
            const bool anyHandedOff = std::any_of (splits.begin(), splits.end(), [] (auto& b) { return b.handedOff; });

            for (size_t i = 0; i < splits.size(); ++i)
            {
                const auto& b = splits[i];
                outsideWall.push_back (times[i] - b.mixWall);

                if (i > 0)
                    intervals.push_back (b.sincePrevious);
                outsideCpu.push_back (cpuTimes[i] - b.mixCpu);
                eachWay[b.handedOff ? 1 : 0].push_back (times[i]);

                // The mix's own figures: of the blocks handed off when there are any.
                if (b.handedOff != anyHandedOff)
                    continue;

                mixWall.push_back (b.mixWall);
                owner.push_back (b.ownerWork);
                helper.push_back (b.helperWork);

                if (b.handedOff)
                {
                    ++handedOff;
                    tail.push_back (b.tail);
                    joined.push_back (b.helperThreads);
                    asleep.push_back (b.asleepAtStart);

                    if (b.wake >= 0.0)
                    {
                        wake.push_back (b.wake);
                        lastJoin.push_back (b.lastJoin);
                    }
                }
            }

            SplitFigures f;
            f.outsideWall = percentile (outsideWall, 0.5);
            f.outsideCpu = percentile (outsideCpu, 0.5);
            f.mixWall = percentile (mixWall, 0.5);
            f.ownerWork = percentile (owner, 0.5);
            f.helperWork = percentile (helper, 0.5);
            f.wake = percentile (wake, 0.5);
            f.intervalP10 = percentile (intervals, 0.1);
            f.intervalP90 = percentile (intervals, 0.9);
            f.lastJoin = percentile (lastJoin, 0.5);
            f.threadsJoined = percentile (joined, 0.5);
            f.asleepAtStart = asleep.empty() ? 0.0 : std::accumulate (asleep.begin(), asleep.end(), 0.0) / (double) asleep.size();
            f.tail = percentile (tail, 0.5);
            f.handedOff = splits.empty() ? 0.0 : (double) handedOff / (double) splits.size();
            f.aloneP50 = percentile (eachWay[0], 0.5);
            f.handedOffP50 = percentile (eachWay[1], 0.5);

            for (int p = 0; p < Timeline::numPoints; ++p)
            {
                std::vector<double> at;

                for (auto& b : splits)
                    if (b.timeline.known && b.timeline.us[(size_t) p] >= 0.0)
                        at.push_back (b.timeline.us[(size_t) p]);

                f.timeline[(size_t) p] = percentile (at, 0.5);
                f.timelineKnown[(size_t) p] = (int) at.size();
            }

            f.timelineBlocks = (int) std::count_if (splits.begin(), splits.end(), [] (auto& b) { return b.timeline.known; });
            return f;
        }

        /** A block's own work: the callback thread's CPU time and the most any one mixer thread
            spent on its inputs (an upper bound of the work on the block's longest path: the
            callback's share and a mixer thread's ran partly side by side). */
        double workMs (size_t i) const noexcept     { return cpuTimes[i] + splits[i].mixerCpuMost; }

        /** The slowest blocks, then the first blocks that were the engine's, in which the callback
            thread waited for a page from the disk, or in which a read missed, one line each, to
            stderr: what ran in them. */
        void printSlowestBlocks (const std::string& label, int howMany) const
        {
            std::vector<size_t> order (times.size());
            std::iota (order.begin(), order.end(), size_t { 0 });
            const auto n = (size_t) juce::jmin (howMany, (int) order.size());
            std::partial_sort (order.begin(), order.begin() + (long) n, order.end(), [this] (size_t a, size_t b) { return times[a] > times[b]; });
            order.resize (n);

            for (size_t i = 0; i < splits.size() && order.size() < n + (size_t) howMany; ++i)
                if ((splits[i].usage.majorFaults > 0 || splits[i].missedRead || (times[i] > budgetMs && workMs (i) > budgetMs))
                     && std::find (order.begin(), order.begin() + (long) n, i) == order.begin() + (long) n)
                    order.push_back (i);

            for (auto i : order)
            {
                const auto& b = splits[i];
                auto pct = [] (double ms) { return juce::String (100.0 * ms / budgetMs, 1) + "%"; };
                std::fprintf (stderr, "slow block %s #%zu: wall %s, callback cpu %s, mixer threads cpu most %s sum %s, mix %s,"
                                      " outside mix %s, since previous %.2f ms, handed off %d, asleep %d, waits %ld, preemptions %ld,"
                                      " faults %ld/%ld%s%s -> %s\n",
                              label.c_str(), i, pct (times[i]).toRawUTF8(), pct (cpuTimes[i]).toRawUTF8(),
                              pct (b.mixerCpuMost).toRawUTF8(), pct (b.mixerCpuSum).toRawUTF8(), pct (b.mixWall).toRawUTF8(),
                              pct (times[i] - b.mixWall).toRawUTF8(), b.sincePrevious, (int) b.handedOff, b.asleepAtStart,
                              b.usage.waits, b.usage.preemptions, b.usage.minorFaults, b.usage.majorFaults,
                              b.injected ? ", injected" : "", b.missedRead ? ", missed read" : "",
                              times[i] <= budgetMs ? "in budget" : workMs (i) > budgetMs ? "engine" : "preempted");
                b.place.print (stderr);
                std::fprintf (stderr, "    the bench's clock readings on the callback took %.3f ms, on a mixer thread up to %.3f ms\n",
                              b.benchReadsMs, b.mixerReadsMs);

                if (! besideCycles.empty())
                {
                    const auto m = BesideMeanwhile::during (besideCycles, b.startMs, b.startMs + times[i]);
                    std::fprintf (stderr, "    plain loop beside meanwhile: %d cycles, woke late up to %.2f ms, wall up to %s, cpu up to %s\n",
                                  m.cycles, m.lateMs, pct (m.wallMs).toRawUTF8(), pct (m.cpuMs).toRawUTF8());
                }
            }
        }

        BesideFigures summariseBeside() const
        {
            BesideFigures f;
            std::vector<double> cpu;

            for (auto& c : besideCycles)
            {
                ++f.cycles;
                f.overBudget += c.wallMs > budgetMs ? 1 : 0;
                f.cpuOverBudget += c.cpuMs > budgetMs ? 1 : 0;
                f.lateByAPeriod += c.lateMs > budgetMs ? 1 : 0;
                f.maxMs = juce::jmax (f.maxMs, c.wallMs);
                f.cpuMaxMs = juce::jmax (f.cpuMaxMs, c.cpuMs);
                cpu.push_back (c.cpuMs);
            }

            f.cpuP50 = percentile (cpu, 0.5);

            for (auto& c : besideCycles)
                f.heldUp += BesideMeanwhile::isHeldUp (c.lateMs, c.wallMs, c.cpuMs, f.cpuP50) ? 1 : 0;

            return f;
        }

        /** The engine's blocks over budget during which the plain loop beside was held up too. */
        int engineBlocksWithTheLoopHeldUp (double usualCpuMs) const
        {
            int n = 0;

            for (size_t i = 0; i < times.size() && ! besideCycles.empty(); ++i)
                if (times[i] > budgetMs && workMs (i) > budgetMs
                     && BesideMeanwhile::during (besideCycles, splits[i].startMs, splits[i].startMs + times[i]).heldUp (usualCpuMs))
                    ++n;

            return n;
        }

        Figures summarise() const
        {
            Figures f;
            f.blocks = (int) times.size();
            f.p50 = percentile (times, 0.5);
            f.p99 = percentile (times, 0.99);
            f.cpuP50 = percentile (cpuTimes, 0.5);
            f.cpuP99 = percentile (cpuTimes, 0.99);
            f.maxMs = times.empty() ? 0.0 : *std::max_element (times.begin(), times.end());
            f.overBudget = (int) std::count_if (times.begin(), times.end(), [] (double ms) { return ms > budgetMs; });

            for (size_t i = 0; i < times.size(); ++i)
            {
                const auto& b = splits[i];
                f.injected += b.injected ? 1 : 0;
                f.minorFaults += b.usage.minorFaults;
                f.majorFaults += (int) b.usage.majorFaults;

                if (times[i] <= budgetMs)
                    continue;

                // Over budget: the engine's when the work itself took longer than the block,
                // the machine's when the work fitted and the rest was time without a core.
                if (workMs (i) > budgetMs)
                {
                    ++f.engineOverBudget;
                    f.engineOverBudgetSlowBenchReads += juce::jmax (b.benchReadsMs, b.mixerReadsMs) >= fervaline_bench::ClockReads::slowMs ? 1 : 0;
                }
                else
                    ++f.preemptedOverBudget;

                f.overBudgetWaited += b.usage.waits > 0 ? 1 : 0;
                f.overBudgetPreemptedBySystem += b.usage.preemptions > 0 ? 1 : 0;
                f.overBudgetMajorFaults += b.usage.majorFaults > 0 ? 1 : 0;
            }

            f.missed = missed;
            f.xruns = xruns;
            f.split = summariseSplits();
            return f;
        }
    };

    double getSecondsPerMeasurement()
    {
        auto text = juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_SECONDS", "60");
        return juce::jmax (1.0, text.getDoubleValue());
    }

    /** Waits while the Edit plays; with FERVALINE_BENCH_DROP_PAGES_MS set, drops each clip's file's
        pages from memory that often meanwhile, one file after another spread over the period (as
        pressure on the page cache would: the next read of a dropped page waits for the disk,
        unless the cache keeps it locked). */
    void playWhileDroppingPages (double seconds)
    {
        const auto dropMs = juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_DROP_PAGES_MS", "0").getIntValue();
        const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

        if (dropMs <= 0)
        {
            juce::Thread::sleep ((int) (seconds * 1000.0));
            return;
        }

        const auto files = getSourceFiles();

        const auto stepMs = (double) dropMs / files.size();

        for (int i = 0;; i = (i + 1) % files.size())
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();

            if (now >= end)
                break;

            juce::Thread::sleep (juce::jmax (1, (int) juce::jmin (stepMs, end - now)));
            fervaline_test::dropFilePages (files.getReference (i));
        }
    }

    /** Plays the Edit with that many mixer threads allowed for the given time, adding what the
        blocks took to `into`. */
    void measure (DeviceManager& dm, juce::AudioIODevice& device, const juce::File& editFile,
                  ProjectItemID editId, int threads, double seconds, Measured& into,
                  Injection injection, fervaline_bench::PreemptingHog* hog, fervaline_bench::StallWatch* watch,
                  fervaline_bench::PlainLoopBeside* beside = nullptr, int besideTable = -1)
    {
        GlobalFunctions::setSettingValue (SettingKeys::cpu, threads);
        dm.updateNumCPUs();

        auto edit = std::make_unique<Edit> (0, nullptr, 1, editId, editFile);

        {
            EditPlaybackContext context (edit->getViewState());
            TimingContext timing (context, injection, hog, watch);
            timing.times.resize ((size_t) (seconds * sampleRate / blockSize) + 1000);
            timing.cpuTimes.resize (timing.times.size());
            timing.splits.resize (timing.times.size());

            // The root mixer, the first one below the master's stages, reports to the split.
            context.setNodeWrapper ([&timing] (AudioNode* top)
            {
                struct FindRootMixer  : public AudioNode::Visitor
                {
                    void visit (AudioNode* n) override
                    {
                        if (root == nullptr)
                            root = dynamic_cast<MixerAudioNode*> (n);
                    }

                    MixerAudioNode* root = nullptr;
                };

                FindRootMixer finder;
                top->visitNodes (finder);

                if (finder.root != nullptr)
                {
                    finder.root->setObserver (&timing.mix);

                    // Every block to the threads, to see the threads' path alone.
                    if (juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_ALWAYS_HAND_OFF", {}) == "1")
                        finder.root->getHandOffDecision().setAlwaysHandOff (true);
                }

                timing.rootMixer = finder.root;
                timing.rootMixerInputs = finder.root != nullptr ? finder.root->getNumInputs() : 0;

                return top;
            });
            dm.removeContext (&context);
            dm.addContext (&timing);

            context.getPlayHead().play (0.0, fileSeconds, true);
            context.buildAndStart (0.0);
            juce::Thread::sleep (1000);     // the cache maps the files

            const auto xrunsBefore = device.getXRunCount();
            timing.count = 0;
            timing.missedReads = 0;
            timing.recording = true;

            if (beside != nullptr)
                beside->recordInto (besideTable);

            playWhileDroppingPages (seconds);

            if (beside != nullptr)
                beside->recordInto (-1);

            timing.recording = false;
            into.xruns += device.getXRunCount() - xrunsBefore;

            dm.removeContext (&timing);

            if (timing.rootMixer != nullptr)
            {
                into.decisionAlone = timing.rootMixer->getHandOffDecision().getSecondsAlone();
                into.decisionWithHelpers = timing.rootMixer->getHandOffDecision().getSecondsWithHelpers();
            }

            context.clearNodes();

            into.times.insert (into.times.end(), timing.times.begin(), timing.times.begin() + timing.count.load());
            into.cpuTimes.insert (into.cpuTimes.end(), timing.cpuTimes.begin(), timing.cpuTimes.begin() + timing.count.load());
            into.splits.insert (into.splits.end(), timing.splits.begin(), timing.splits.begin() + timing.count.load());
            into.missed += timing.missedReads.load();
        }
    }
}

static void playbackCallback (benchmark::State& state)
{
    const bool withEffects = state.range (0) != 0;
    numTracks = juce::jmax (1, (int) state.range (1));
    const bool withReference = numTracks != referenceTracks;
    constexpr int threadCounts[] = { 1, 4 };

    auto* dm = DeviceManager::getInstanceWithoutCreating();
    auto* device = dm != nullptr ? dm->getAudioDeviceManager().getCurrentAudioDevice() : nullptr;

    if (device == nullptr || dm->getNumWaveOutputDevices() == 0)
    {
        state.SkipWithError ("the JACK device did not open (jackd missing?)");
        return;
    }

    auto* output = dm->getWaveOutputDevice (0);
    const int tracksMeasured = numTracks;
    numTracks = juce::jmax (tracksMeasured, referenceTracks);   // the files of both Edits
    SourceProject sources;
    numTracks = tracksMeasured;

    auto editFile = getBenchFolder().getChildFile ("bench" + juce::String (numTracks) + ".fervalineedit");
    editFile.replaceWithText (makeEditText (sources, output->getName(), withEffects, numTracks));
    const ProjectItemID editId (77, sources.project->getProjectId());

    // With another track count, the 64-track Edit plays on one thread in every round too: the
    // cost per track against its own, in the same load.
    auto referenceFile = getBenchFolder().getChildFile ("bench" + juce::String (referenceTracks) + "reference.fervalineedit");
    referenceFile.replaceWithText (makeEditText (sources, output->getName(), withEffects, referenceTracks));
    const ProjectItemID referenceId (78, sources.project->getProjectId());

    {
        Edit edit (0, nullptr, 1, editId, editFile);
        int numClips = 0, numFilters = 0;

        for (auto* t : collectAudioTracks (edit))
        {
            numClips += t->getClips().size();
            numFilters += t->getPluginList().size();
        }

        if (numClips != numTracks || numFilters != (withEffects ? 2 * numTracks : 0))
        {
            state.SkipWithError ("the Edit did not load its clips and plug-ins");
            return;
        }
    }

    // The thread counts take turns in slices of about 10 s, so that the machine's load, which
    // changes from minute to minute on a shared machine, weighs on both alike.
    // After each slice of both thread counts the plain client plays a slice of its own on the
    // same server (the engine's device open, with no Edit), its loop costing about what the
    // engine's one-thread blocks cost in CPU time: the xruns and late cycles the machine alone gives.
    const auto seconds = getSecondsPerMeasurement();
    const int numSlices = juce::jmax (1, juce::roundToInt (seconds / 10.0));
    const auto injection = getInjection();
    std::unique_ptr<fervaline_bench::PreemptingHog> hog;

    if (injection == Injection::preempt)
        hog = std::make_unique<fervaline_bench::PreemptingHog> (injectedMs);

    // A block open this long (FERVALINE_BENCH_STALL_MS, 0 for none) has the rendering threads print
    // their stacks.
    const auto stallMs = juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_STALL_MS", "20").getDoubleValue();
    const auto stallCpuMs = juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_STALL_CPU_MS", "0").getDoubleValue();
    const auto stallReports = juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_STALL_REPORTS", "6").getIntValue();
    std::unique_ptr<fervaline_bench::StallWatch> watch;

    if (stallMs > 0.0)
        watch = std::make_unique<fervaline_bench::StallWatch> (stallMs, stallReports, stallCpuMs);

    // The plain loop beside the engine, sized to a short one-thread play's median block CPU time.
    std::unique_ptr<fervaline_bench::PlainLoopBeside> beside;
    double besideTargetMs = 0.0;

    if (juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_BESIDE", "1") != "0")
    {
        Measured sizing;
        measure (*dm, *device, editFile, editId, 1, 3.0, sizing, Injection::none, nullptr, nullptr);
        besideTargetMs = percentile (sizing.cpuTimes, 0.5);
        beside = std::make_unique<fervaline_bench::PlainLoopBeside> (budgetMs, 2, (int) (seconds * sampleRate / blockSize) + 1000);
        beside->start (fervaline_bench::PlainJackClient::roundsForCpuMs (besideTargetMs),
                       injection == Injection::beside ? injectionInterval : 0, injectedMs);
    }

    fervaline_bench::PlainJackClient control ((int) (seconds * sampleRate / blockSize) + 1000);
    int controlRounds = 0;
    double controlTargetMs = 0.0;
    Measured measured[2], reference;
    BlockTimes inlineEffects;

    for (auto _ : state)
    {
        for (int slice = 0; slice < numSlices; ++slice)
        {
            for (int i = 0; i < 2; ++i)
                measure (*dm, *device, editFile, editId, threadCounts[i], seconds / numSlices, measured[i], injection, hog.get(), watch.get(),
                         beside.get(), i);

            if (withReference)
            {
                numTracks = referenceTracks;
                measure (*dm, *device, referenceFile, referenceId, 1, seconds / numSlices, reference, Injection::none, nullptr, nullptr);
                numTracks = tracksMeasured;
            }

            // The limit in the same round: on a shared machine the load moves from minute to minute.
            if (withEffects)
                measureInlineEffects (1000, inlineEffects);

            if (! control.isOpen())
                continue;

            if (controlRounds == 0)
            {
                controlTargetMs = percentile (measured[0].cpuTimes, 0.5);
                controlRounds = fervaline_bench::PlainJackClient::roundsForCpuMs (controlTargetMs);
            }

            control.play (seconds / numSlices, controlRounds, hog.get(), injectionInterval);
        }
    }

    if (beside != nullptr)
    {
        beside->stop();

        for (int i = 0; i < 2; ++i)
            measured[i].besideCycles = beside->getCycles (i);
    }

    const Figures figures[2] = { measured[0].summarise(), measured[1].summarise() };

    for (int i = 0; i < 2; ++i)
        measured[i].printSlowestBlocks ((withEffects ? "effects " : "clips ") + std::to_string (threadCounts[i]) + "t", 8);

    if (const auto path = juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_BLOCK_TIMES", {}); path.isNotEmpty())
    {
        for (int i = 0; i < 2; ++i)
        {
            std::vector<fervaline_bench::CallbackPlace> places;
            std::vector<int> handedOff;

            for (auto& b : measured[i].splits)
            {
                places.push_back (b.place);
                handedOff.push_back (b.handedOff ? 1 : 0);
            }

            fervaline_bench::appendBlockTimes (path.toStdString(), std::to_string (threadCounts[i]) + "t", places, measured[i].times,
                                               measured[i].cpuTimes, handedOff);
        }
    }

    for (int i = 0; i < 2; ++i)
    {
        const auto& f = figures[i];
        const auto suffix = "_" + std::to_string (threadCounts[i]) + "t";
        state.counters["blocks" + suffix] = f.blocks;
        state.counters["p50_pct_budget" + suffix] = 100.0 * f.p50 / budgetMs;
        state.counters["p99_pct_budget" + suffix] = 100.0 * f.p99 / budgetMs;
        state.counters["max_pct_budget" + suffix] = 100.0 * f.maxMs / budgetMs;
        state.counters["cpu_p50_pct_budget" + suffix] = 100.0 * f.cpuP50 / budgetMs;
        state.counters["cpu_p99_pct_budget" + suffix] = 100.0 * f.cpuP99 / budgetMs;
        state.counters["over_budget" + suffix] = f.overBudget;
        state.counters["engine_over_budget" + suffix] = f.engineOverBudget;
        state.counters["engine_over_budget_slow_bench_reads" + suffix] = f.engineOverBudgetSlowBenchReads;
        state.counters["preempted_over_budget" + suffix] = f.preemptedOverBudget;
        state.counters["over_budget_callback_waited" + suffix] = f.overBudgetWaited;
        state.counters["over_budget_callback_preempted" + suffix] = f.overBudgetPreemptedBySystem;
        state.counters["page_faults_callback" + suffix] = (double) f.minorFaults;
        state.counters["major_faults_callback" + suffix] = f.majorFaults;
        state.counters["over_budget_major_faults" + suffix] = f.overBudgetMajorFaults;
        state.counters["xruns" + suffix] = f.xruns;

        if (injection != Injection::none)
            state.counters["injected_blocks" + suffix] = f.injected;

        if (beside != nullptr)
        {
            const auto b = measured[i].summariseBeside();
            state.counters["beside_blocks" + suffix] = b.cycles;
            state.counters["beside_over_budget" + suffix] = b.overBudget;
            state.counters["beside_cpu_over_budget" + suffix] = b.cpuOverBudget;
            state.counters["beside_late_by_a_period" + suffix] = b.lateByAPeriod;
            state.counters["beside_max_pct" + suffix] = 100.0 * b.maxMs / budgetMs;
            state.counters["beside_cpu_max_pct" + suffix] = 100.0 * b.cpuMaxMs / budgetMs;
            state.counters["beside_cpu_p50_pct" + suffix] = 100.0 * b.cpuP50 / budgetMs;
            state.counters["engine_over_budget_beside_held_up" + suffix] = measured[i].engineBlocksWithTheLoopHeldUp (b.cpuP50);
            state.counters["beside_held_up_per_mille" + suffix] = b.cycles > 0 ? 1000.0 * b.heldUp / b.cycles : 0.0;
        }
        state.counters["missed_reads" + suffix] = f.missed;

        auto pct = [] (double ms) { return 100.0 * ms / budgetMs; };
        state.counters["outside_mix_p50_pct" + suffix] = pct (f.split.outsideWall);
        state.counters["outside_mix_cpu_p50_pct" + suffix] = pct (f.split.outsideCpu);
        state.counters["mix_p50_pct" + suffix] = pct (f.split.mixWall);
        state.counters["inputs_own_thread_p50_pct" + suffix] = pct (f.split.ownerWork);
        state.counters["inputs_mixer_threads_p50_pct" + suffix] = pct (f.split.helperWork);

        if (threadCounts[i] > 1)
        {
            state.counters["first_mixer_thread_start_us" + suffix] = 1000.0 * f.split.wake;
            state.counters["last_mixer_thread_start_us" + suffix] = 1000.0 * f.split.lastJoin;
            state.counters["mixer_threads_taking_part" + suffix] = f.split.threadsJoined;
            state.counters["mixer_threads_asleep_at_start" + suffix] = f.split.asleepAtStart;
            state.counters["block_interval_p10_us" + suffix] = 1000.0 * f.split.intervalP10;
            state.counters["block_interval_p90_us" + suffix] = 1000.0 * f.split.intervalP90;
            state.counters["tail_after_last_input_us" + suffix] = 1000.0 * f.split.tail;
            state.counters["blocks_handed_off" + suffix] = f.split.handedOff;
            state.counters["p50_pct_handed_off" + suffix] = pct (f.split.handedOffP50);
            state.counters["p50_pct_kept_alone" + suffix] = pct (f.split.aloneP50);
            state.counters["decision_alone_us" + suffix] = 1.0e6 * measured[i].decisionAlone;
            state.counters["decision_threads_us" + suffix] = 1.0e6 * measured[i].decisionWithHelpers;

            if (f.split.timelineBlocks > 0)
            {
                state.counters["tl_blocks" + suffix] = f.split.timelineBlocks;

                for (int p = 0; p < Timeline::numPoints; ++p)
                    state.counters["tl_" + std::string (Timeline::names[p]) + suffix] = f.split.timeline[(size_t) p];

                // How often a mixer thread took part in the prepare and the sum.
                state.counters["tl_prepare_with_threads" + suffix] = (double) f.split.timelineKnown[1] / f.split.timelineBlocks;
                state.counters["tl_sum_with_threads" + suffix] = (double) f.split.timelineKnown[13] / f.split.timelineBlocks;
            }
        }
    }

    if (watch != nullptr)
        state.counters["stalls_reported"] = watch->getStallsSeen();

    if (beside != nullptr)
    {
        state.counters["beside_target_cpu_pct"] = 100.0 * besideTargetMs / budgetMs;
        state.counters["beside_realtime"] = beside->wasRealtime() ? 1.0 : 0.0;
    }

    state.counters["p50_4t_over_1t"] = figures[0].p50 > 0.0 ? figures[1].p50 / figures[0].p50 : 0.0;

    if (control.isOpen())
    {
        const auto wall = control.getWallTimes(), cpu = control.getCpuTimes();
        auto pct = [] (double ms) { return 100.0 * ms / budgetMs; };
        state.counters["control_blocks"] = (double) wall.size();
        state.counters["control_target_cpu_pct"] = pct (controlTargetMs);
        state.counters["control_cpu_p50_pct"] = pct (percentile (cpu, 0.5));
        state.counters["control_p50_pct"] = pct (percentile (wall, 0.5));
        state.counters["control_p99_pct"] = pct (percentile (wall, 0.99));
        state.counters["control_max_pct"] = wall.empty() ? 0.0 : pct (*std::max_element (wall.begin(), wall.end()));
        state.counters["control_over_budget"] = (double) std::count_if (wall.begin(), wall.end(), [] (double ms) { return ms > budgetMs; });
        state.counters["control_xruns"] = control.getXruns();
    }
    else
    {
        std::fprintf (stderr, "*** ERROR: the plain control client did not open on the server\n");
    }

    auto ratio = [] (double a, double b) { return b > 0.0 ? a / b : 0.0; };
    const auto plain = measurePlainLoopMs();
    state.counters["p50_1t_over_plain_loop"] = ratio (figures[0].p50, plain.first);

    if (withEffects)
    {
        const auto limitWall = percentile (inlineEffects.wall, 0.5), limitCpu = percentile (inlineEffects.cpu, 0.5);
        state.counters["inline_effects_p50_pct_budget"] = 100.0 * limitWall / budgetMs;
        state.counters["p50_1t_over_inline_effects"] = ratio (figures[0].p50, limitWall);
        state.counters["cpu_p50_1t_over_inline_effects"] = ratio (figures[0].cpuP50, limitCpu);
    }

    if (withReference)
    {
        const auto r = reference.summarise();
        state.counters["p50_pct_budget_reference_1t"] = 100.0 * r.p50 / budgetMs;
        state.counters["p50_1t_over_reference_tracks"] = ratio (figures[0].p50, r.p50);
        state.counters["cpu_p50_1t_over_reference_tracks"] = ratio (figures[0].cpuP50, r.cpuP50);
    }

    state.SetLabel (juce::String (juce::String (numTracks) + (withEffects ? " tracks, wave clips + EQ + compressor" : " tracks, wave clips")
                                   + ", " + juce::String (seconds, 0) + " s per thread count").toStdString());
}

// Plain tracks, then with the effects; each on 1 and 4 mixer threads; then the effects at 128
// and 256 tracks, each beside the 64 tracks on one thread.
BENCHMARK (playbackCallback)->Args ({ 0, 64 })->Args ({ 1, 64 })->Args ({ 1, 128 })->Args ({ 1, 256 })->ArgNames ({ "effects", "tracks" })
    ->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SelectableUpdateTimer::getInstance();

    fervaline_bench::useScratchAppDataFolder();

    // One server and one device manager for every run: the device opens once.
    fervaline_bench::DummyJackServer server ("fervaline-bench-");
    return fervaline_bench::runBenchmarksOnServer (server, argc, argv);
}
