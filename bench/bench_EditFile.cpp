#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"
#include "fervaline_BenchBigEdit.h"

#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_EditFileReader.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <cstdio>
#include <cstdlib>

using namespace fervaline_engine;

//==============================================================================
// Heap blocks counted while `countingAllocations` is set: the process's malloc family forwards to
// glibc's own entry points and counts, so that every allocation (new, HeapBlock, realloc) shows.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
}

namespace
{
    std::atomic<bool> countingAllocations { false };
    std::atomic<juce::int64> numAllocations { 0 };

    inline void countOne() noexcept
    {
        if (countingAllocations.load (std::memory_order_relaxed))
            numAllocations.fetch_add (1, std::memory_order_relaxed);
    }
}

extern "C" void* malloc (size_t n)              { countOne(); return __libc_malloc (n); }
extern "C" void* calloc (size_t n, size_t m)    { countOne(); return __libc_calloc (n, m); }
extern "C" void* realloc (void* p, size_t n)    { if (p == nullptr) countOne(); return __libc_realloc (p, n); }

namespace
{
    using fervaline_bench::BigEdit;

    std::unique_ptr<BigEdit> bigEdit;

    BigEdit& getBigEdit()
    {
        if (bigEdit == nullptr)
            bigEdit = std::make_unique<BigEdit>();

        return *bigEdit;
    }

    using fervaline_bench::secondsSince;

    /** One run of xmllint --noout over the file, process start included: the reference. */
    double runXmllint (const juce::File& file)
    {
        juce::ChildProcess p;
        auto start = juce::Time::getMillisecondCounterHiRes();

        if (! p.start (juce::StringArray { "xmllint", "--noout", file.getFullPathName() }))
            return 0.0;

        p.waitForProcessToFinish (60000);
        return secondsSince (start);
    }

    /** Sums the benchmark's own time and an xmllint run beside each sample, so that the ratio
        holds while the machine's speed drifts. */
    struct PairedTimes
    {
        double own = 0.0, xmllint = 0.0;

        void report (benchmark::State& state, juce::int64 fileSize) const
        {
            auto n = (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
            state.counters["xmllint_ms"] = xmllint * 1000.0 / n;
            state.counters["ratio"] = xmllint > 0 ? own / xmllint : 0.0;
            state.counters["file_MB"] = (double) fileSize / 1.0e6;
        }
    };

    /** The xmllint run paired with one sample, outside the sample's time. */
    void pairWithXmllint (benchmark::State& state, PairedTimes& times, const juce::File& file)
    {
        state.PauseTiming();
        times.xmllint += runXmllint (file);
        state.ResumeTiming();
    }

    //==============================================================================
    /** The child's side of a first load: open the file once in this fresh process and print the
        milliseconds and heap blocks the open took. */
    int loadOnceInThisProcess (const juce::File& file)
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        SelectableUpdateTimer::getInstance();
        juce::Logger::setCurrentLogger (nullptr);

        numAllocations = 0;
        countingAllocations = true;
        auto start = juce::Time::getMillisecondCounterHiRes();
        auto edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, fervaline_bench::projectNumber), file);
        auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        countingAllocations = false;

        int numClips = 0;

        for (auto* t : collectAudioTracks (*edit))
            numClips += t->getClips().size();

        std::printf ("%f %lld %d\n", elapsed, (long long) numAllocations.load(), numClips);
        std::fflush (stdout);
        std::_Exit (0);    // the teardown is not the load's
    }

    struct FirstLoad
    {
        double seconds = 0.0;
        double allocationsPerClip = 0.0;
    };

    /** Starts this program again to load the file once, in a process of its own. */
    FirstLoad loadInFreshProcess (const juce::File& file)
    {
        juce::ChildProcess p;
        auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

        if (! p.start (juce::StringArray { self.getFullPathName(), "--first-load", file.getFullPathName() }))
            return {};

        // The last line is the figures (the toolkit prints its banner first).
        auto lines = juce::StringArray::fromLines (p.readAllProcessOutput().trim());
        auto tokens = juce::StringArray::fromTokens (lines[lines.size() - 1], " ", {});
        FirstLoad r;
        r.seconds = tokens[0].getDoubleValue() / 1000.0;
        r.allocationsPerClip = tokens[1].getDoubleValue() / juce::jmax (1.0, tokens[2].getDoubleValue());
        return r;
    }
}

namespace
{
    /** One sample of a first load: a child process's open of the file, beside an xmllint run. */
    FirstLoad timeFirstLoad (benchmark::State& state, PairedTimes& times, const juce::File& file)
    {
        state.PauseTiming();
        times.xmllint += runXmllint (file);
        auto load = loadInFreshProcess (file);
        state.ResumeTiming();

        times.own += load.seconds;
        state.SetIterationTime (load.seconds);
        return load;
    }
}

// xmllint itself, process start included.
static void xmllintParse (benchmark::State& state)
{
    auto& big = getBigEdit();
    PairedTimes times;

    for (auto _ : state)
    {
        auto seconds = runXmllint (big.file);
        times.own += seconds;
        times.xmllint += seconds;
    }

    times.report (state, big.fileSize);
}

BENCHMARK (xmllintParse)->Unit (benchmark::kMillisecond)->UseRealTime();

// The first load in a process, as a user opening the program meets it: each sample is a child
// process of its own, timed from inside around the open (read, parse, tree, every track and
// clip), beside an xmllint run of the same file.
static void firstLoadInFreshProcess (benchmark::State& state)
{
    auto& big = getBigEdit();
    PairedTimes times;
    double allocationsPerClip = 0.0;

    for (auto _ : state)
        allocationsPerClip = timeFirstLoad (state, times, big.file).allocationsPerClip;

    times.report (state, big.fileSize);
    state.counters["allocs_per_clip"] = allocationsPerClip;
}

BENCHMARK (firstLoadInFreshProcess)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);

// The same first load for 10, 100 and 1000 tracks of 20 clips each: the time per track (and the
// ratio to xmllint) should stay flat when the load is linear in the number of tracks.
static void firstLoadTrackSweep (benchmark::State& state)
{
    static std::map<int, std::unique_ptr<BigEdit>> edits;
    auto numTracks = (int) state.range (0);
    auto& big = edits[numTracks];

    if (big == nullptr)
        big = std::make_unique<BigEdit> ("fervaline_bench_editsweep", numTracks, 20);

    PairedTimes times;

    for (auto _ : state)
        timeFirstLoad (state, times, big->file);

    times.report (state, big->fileSize);
    state.counters["us_per_track"] = times.own * 1.0e6 / ((double) numTracks * (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations()));
}

BENCHMARK (firstLoadTrackSweep)->Arg (10)->Arg (100)->Arg (1000)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);

// Reading the file into its state tree alone.
static void parseEditFile (benchmark::State& state)
{
    auto& big = getBigEdit();
    PairedTimes times;
    juce::int64 allocations = 0;

    for (auto _ : state)
    {
        pairWithXmllint (state, times, big.file);
        numAllocations = 0;
        countingAllocations = true;
        auto start = juce::Time::getMillisecondCounterHiRes();
        auto read = EditFileReader::read (big.file);
        times.own += secondsSince (start);
        countingAllocations = false;
        allocations = numAllocations.load();
        benchmark::DoNotOptimize (read.state.getNumChildren());
    }

    times.report (state, big.fileSize);
    state.counters["allocs_per_clip"] = (double) allocations / (fervaline_bench::numTracks * fervaline_bench::clipsPerTrack);
}

BENCHMARK (parseEditFile)->Unit (benchmark::kMillisecond)->UseRealTime();

// Opening again in the same process (the heap warm): read, parse once, tree, tracks, clips.
static void loadEdit (benchmark::State& state)
{
    auto& big = getBigEdit();
    PairedTimes times;

    for (auto _ : state)
    {
        pairWithXmllint (state, times, big.file);
        auto start = juce::Time::getMillisecondCounterHiRes();
        auto edit = big.open();
        times.own += secondsSince (start);

        benchmark::DoNotOptimize (collectAudioTracks (*edit).size());
        state.PauseTiming();
        edit = nullptr;
        state.ResumeTiming();
    }

    times.report (state, big.fileSize);
}

BENCHMARK (loadEdit)->Unit (benchmark::kMillisecond)->UseRealTime();

// A save after a real change: a clip of the last track, the far end of the comparison, takes a
// new value each time; flush, compare with what the last save wrote, write the text once, fsync
// and rename it over the file. The Edit was saved once before (the first save after a load is
// firstSaveAfterLoad): a run of one sample would otherwise time only that.
// The names never repeat, not even in the next run of the bench, which opens the file this one saved.
static void saveChangedEdit (benchmark::State& state)
{
    static int n = 0;
    auto& big = getBigEdit();
    auto edit = big.open();
    auto& clips = collectAudioTracks (*edit).getLast()->getClips();
    clips.getFirst()->state.setProperty (IDs::name, "Take before " + juce::String (++n), nullptr);
    edit->save (false, false, false, false);
    PairedTimes times;

    for (auto _ : state)
    {
        pairWithXmllint (state, times, big.file);
        ++n;
        clips[n % clips.size()]->state.setProperty (IDs::name, "Take " + juce::String (n) + " again", nullptr);

        auto start = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (edit->save (false, false, false, false));
        times.own += secondsSince (start);
    }

    times.report (state, big.fileSize);
}

BENCHMARK (saveChangedEdit)->Unit (benchmark::kMillisecond)->UseRealTime();

// The first save after a load, after a real change: what the file held is known only from its
// loaded bytes, so they are parsed and the whole tree is compared and written.
static void firstSaveAfterLoad (benchmark::State& state)
{
    auto& big = getBigEdit();
    PairedTimes times;
    int n = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        times.xmllint += runXmllint (big.file);
        auto edit = big.open();
        collectAudioTracks (*edit).getLast()->getClips().getLast()->state.setProperty (IDs::name, "First " + juce::String (++n), nullptr);
        state.ResumeTiming();

        auto start = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (edit->save (false, false, false, false));
        times.own += secondsSince (start);

        state.PauseTiming();
        edit = nullptr;
        state.ResumeTiming();
    }

    times.report (state, big.fileSize);
}

BENCHMARK (firstSaveAfterLoad)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);

// A save with nothing changed: nothing differs from what the last save wrote, so nothing is written.
static void saveUnchangedEdit (benchmark::State& state)
{
    auto& big = getBigEdit();
    auto edit = big.open();
    edit->save (false, false, true, false);
    PairedTimes times;

    for (auto _ : state)
    {
        pairWithXmllint (state, times, big.file);
        auto start = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (edit->save (false, false, false, false));
        times.own += secondsSince (start);
    }

    times.report (state, big.fileSize);
}

BENCHMARK (saveUnchangedEdit)->Unit (benchmark::kMillisecond)->UseRealTime();

// Writing alone (the autosave path): flush, write, fsync, rename.
static void writeEdit (benchmark::State& state)
{
    auto& big = getBigEdit();
    auto edit = big.open();
    auto target = big.folder.getChildFile ("Written.fervalineedit");
    PairedTimes times;

    for (auto _ : state)
    {
        pairWithXmllint (state, times, big.file);
        auto start = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (edit->writeToFile (target));
        times.own += secondsSince (start);
    }

    times.report (state, big.fileSize);
}

BENCHMARK (writeEdit)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--first-load")
        return loadOnceInThisProcess (juce::File (argv[2]));

    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { bigEdit.reset(); });
}
