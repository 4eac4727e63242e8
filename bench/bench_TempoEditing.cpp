#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"
#include "fervaline_BenchBigEdit.h"

#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

#include <juce_events/juce_events.h>

using namespace fervaline_engine;

// A tempo change on a big Edit moves every clip back onto its beats. The figure is the ratio of
// one setBpm (capture, rebuild, 20,000 clip moves through the undo manager) to opening the same
// Edit, both measured in this run.
namespace
{
    std::unique_ptr<fervaline_bench::BigEdit> bigEdit;

    fervaline_bench::BigEdit& getBigEdit()
    {
        if (bigEdit == nullptr)
            bigEdit = std::make_unique<fervaline_bench::BigEdit> ("fervaline_bench_tempoediting");

        return *bigEdit;
    }

    using fervaline_bench::secondsSince;

    double bestLoadSeconds = -1.0;

    double getBestLoadSeconds()
    {
        if (bestLoadSeconds < 0)
            bestLoadSeconds = fervaline_bench::bestSecondsOf (3, [] { auto edit = getBigEdit().open(); });

        return bestLoadSeconds;
    }

    void reportAgainstLoad (benchmark::State& state, double totalSeconds)
    {
        auto load = getBestLoadSeconds();
        auto perIteration = totalSeconds / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
        state.counters["load_ms"] = load * 1000.0;
        state.counters["ratio_to_load"] = load > 0 ? perIteration / load : 0.0;
    }
}

static void loadBigEdit (benchmark::State& state)
{
    getBigEdit();   // made and saved once, outside the figure
    double total = 0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        auto edit = getBigEdit().open();
        total += secondsSince (start);

        state.PauseTiming();
        edit = nullptr;
        state.ResumeTiming();
    }

    reportAgainstLoad (state, total);
}

BENCHMARK (loadBigEdit)->Unit (benchmark::kMillisecond)->UseRealTime();

// Halves and doubles the only tempo in turn: every clip of the 100 x 200 moves each time.
static void setBpmOnTheOnlyTempo (benchmark::State& state)
{
    auto edit = getBigEdit().open();
    auto* tempo = edit->getTempoSequence().getTempo (0);
    auto* firstClip = collectAudioTracks (*edit).getFirst()->getClips().getLast();
    auto beatBefore = firstClip->getStartBeat();
    double total = 0;
    int n = 0;

    for (auto _ : state)
    {
        edit->getUndoManager().beginNewTransaction();
        auto start = juce::Time::getMillisecondCounterHiRes();
        tempo->setBpm ((n++ % 2) == 0 ? 60.0 : 120.0);
        total += secondsSince (start);
    }

    // The work was done: the clip is still on its beat.
    if (std::abs (firstClip->getStartBeat() - beatBefore) > 1.0e-6)
        state.SkipWithError ("a clip lost its beat");

    reportAgainstLoad (state, total);
}

BENCHMARK (setBpmOnTheOnlyTempo)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { bigEdit.reset(); });
}
