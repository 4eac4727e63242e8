#include "fervaline_BenchBigEdit.h"

#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

#include <juce_events/juce_events.h>

using namespace fervaline_engine;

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

    /** Puts the xmllint time and the ratio of this benchmark's mean time to it beside the figure. */
    void reportAgainstXmllint (benchmark::State& state, double totalSeconds)
    {
        auto& big = getBigEdit();
        auto reference = big.getXmllintSeconds();
        auto perIteration = totalSeconds / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());

        state.counters["xmllint_ms"] = reference * 1000.0;
        state.counters["ratio"] = reference > 0 ? perIteration / reference : 0.0;
        state.counters["file_MB"] = (double) big.fileSize / 1.0e6;
    }

    double secondsSince (double startMs)   { return (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0; }
}

// xmllint itself, measured the same way (process start included).
static void xmllintParse (benchmark::State& state)
{
    auto& big = getBigEdit();
    double total = 0;

    for (auto _ : state)
    {
        juce::ChildProcess p;
        auto start = juce::Time::getMillisecondCounterHiRes();
        p.start (juce::StringArray { "xmllint", "--noout", big.file.getFullPathName() });
        p.waitForProcessToFinish (60000);
        total += secondsSince (start);
    }

    reportAgainstXmllint (state, total);
}

BENCHMARK (xmllintParse)->Unit (benchmark::kMillisecond)->UseRealTime();

// Opening: read, parse once, build the tree and every track and clip object.
static void loadEdit (benchmark::State& state)
{
    auto& big = getBigEdit();
    double total = 0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        auto edit = big.open();
        total += secondsSince (start);

        benchmark::DoNotOptimize (collectAudioTracks (*edit).size());
        state.PauseTiming();
        edit = nullptr;
        state.ResumeTiming();
    }

    reportAgainstXmllint (state, total);
}

BENCHMARK (loadEdit)->Unit (benchmark::kMillisecond)->UseRealTime();

// A save after a real change: flush, compare with the old file (parsing it), write the
// temporary version, fsync and rename it over the file.
static void saveChangedEdit (benchmark::State& state)
{
    auto& big = getBigEdit();
    auto edit = big.open();
    auto* track = collectAudioTracks (*edit).getFirst();
    double total = 0;
    int n = 0;

    for (auto _ : state)
    {
        track->state.setProperty (IDs::name, "Renamed " + juce::String (++n), nullptr);
        auto start = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (edit->save (false, false, false, false));
        total += secondsSince (start);
    }

    reportAgainstXmllint (state, total);
}

BENCHMARK (saveChangedEdit)->Unit (benchmark::kMillisecond)->UseRealTime();

// A save with nothing changed: the new text equals the file's bytes, so nothing is parsed or written.
static void saveUnchangedEdit (benchmark::State& state)
{
    auto& big = getBigEdit();
    auto edit = big.open();
    edit->save (false, false, true, false);
    double total = 0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (edit->save (false, false, false, false));
        total += secondsSince (start);
    }

    reportAgainstXmllint (state, total);
}

BENCHMARK (saveUnchangedEdit)->Unit (benchmark::kMillisecond)->UseRealTime();

// Writing alone (the autosave path): flush, write, fsync, rename.
static void writeEdit (benchmark::State& state)
{
    auto& big = getBigEdit();
    auto edit = big.open();
    auto target = big.folder.getChildFile ("Written.fervalineedit");
    double total = 0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (edit->writeToFile (target));
        total += secondsSince (start);
    }

    reportAgainstXmllint (state, total);
}

BENCHMARK (writeEdit)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SelectableUpdateTimer::getInstance();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bigEdit.reset();
    return 0;
}
