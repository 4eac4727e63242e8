#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"
#include "fervaline_BenchChordFile.h"
#include <benchmark/benchmark.h>

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_TransientDetectionJob.h>

#include <algorithm>

// Transient detection of a 5-minute stereo 44.1 kHz 16-bit file (a chord with a little noise and a
// click every half second), by the detection job's own steps on this thread, beside the
// aubioonset program on the same file in the same run.
// "ratio_to_aubio": the job's time over the program's;
// "agreeing": the share of aubio's onsets that the job found within 10 ms. The clicks are a DC step
// added to the chord: where the chord is near -0.4 the step cancels it, and a level detector (ours)
// sees no rise where aubio's spectral one still does, so about 40 % is what this material gives.

using namespace fervaline_engine;

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int seconds = 300;

    struct DetectionBench
    {
        DetectionBench()
        {
            folder.createDirectory();
            writeChordWithClicks (source, sampleRate, seconds);
        }

        ~DetectionBench()
        {
            AudioFileManager::getInstance().clearFiles();
            folder.deleteRecursively();
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_transients", {}) };
        juce::File source { folder.getChildFile ("source.wav") };
        double aubioSeconds = 0.0;
        juce::Array<double> aubioOnsets;
    };

    std::unique_ptr<DetectionBench> bench;

    DetectionBench& getBench()
    {
        if (bench == nullptr)
            bench = std::make_unique<DetectionBench>();

        return *bench;
    }

    using fervaline_bench::secondsSince;
}

static void aubioonsetProgram (benchmark::State& state)
{
    auto& b = getBench();
    double total = 0.0;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        juce::ChildProcess process;

        if (! process.start (juce::StringArray { "aubioonset", "-i", b.source.getFullPathName() }))
        {
            state.SkipWithError ("aubioonset failed");
            return;
        }

        auto out = process.readAllProcessOutput();
        total += secondsSince (start);

        b.aubioOnsets.clearQuick();

        for (auto& line : juce::StringArray::fromLines (out))
            if (line.trim().isNotEmpty())
                b.aubioOnsets.add (line.trim().getDoubleValue());
    }

    b.aubioSeconds = total / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["s"] = b.aubioSeconds;
    state.counters["onsets"] = b.aubioOnsets.size();
}

static void detectionJob (benchmark::State& state)
{
    auto& b = getBench();
    double total = 0.0;
    juce::Array<double> found;

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        TransientDetectionJob::Ptr job (new TransientDetectionJob (AudioFile (b.source), 0.5f));

        if (! job->setUpRender())
        {
            state.SkipWithError ("the detection could not start");
            return;
        }

        while (! job->renderNextBlock())
        {}

        job->completeRender();
        total += secondsSince (start);
        found = job->getTransientTimes();
        job->cancelJob();
    }

    auto perIteration = total / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    auto agreeing = std::count_if (b.aubioOnsets.begin(), b.aubioOnsets.end(), [&] (double t)
    {
        return std::any_of (found.begin(), found.end(), [t] (double f) { return std::abs (f - t) <= 0.010; });
    });

    state.counters["s"] = perIteration;
    state.counters["onsets"] = found.size();
    state.counters["agreeing"] = b.aubioOnsets.isEmpty() ? 0.0 : (double) agreeing / b.aubioOnsets.size();
    state.counters["ratio_to_aubio"] = b.aubioSeconds > 0.0 ? perIteration / b.aubioSeconds : 0.0;
}

BENCHMARK (aubioonsetProgram)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
BENCHMARK (detectionJob)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, []
    {
        bench.reset();

        // The jobs were stepped here, not run: their start and end notices still wait.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
        RenderManager::cleanUpAndDelete();
    });
}
