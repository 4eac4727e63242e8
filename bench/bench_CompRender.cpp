/*
 * Compares a comp render inside the process with sox doing the same cuts through child processes.
 * One shared fixture holds the take files and a list of sections, and both sides read that list:
 * soxTrimAndJoin turns it into trim commands, while makeContext turns it into the value tree that
 * the job renders. The sox benchmark has to run first, because compJobRender reads the time it
 * leaves in soxSeconds.
 */
#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"
#include <benchmark/benchmark.h>

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_CompGeneratorJob.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

// A wave comp of 20 sections over 3 takes of 4 minutes at 48 kHz (stereo, 24 bits), rendered by
// the comp job's render (20 ms crossfades, a WAV written), beside sox cutting the same 20 pieces
// from the takes and joining them into one file, in the same run. "ratio_to_sox": the job's
// time over sox's; "seconds_written": the comp's length (240). The 500 ms request delay of the running program is not part of either.

using namespace fervaline_engine;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int seconds = 240, numTakes = 3, numSections = 20;

    struct CompBench
    {
        CompBench()
        {
            folder.createDirectory();

            // Take t is a sine of 220 * (t + 1) Hz, so the three takes hold 220, 440 and 660 Hz
            // over the full 240 s, and a section can be cut from any of them at its own place in
            // time.
            for (int t = 0; t < numTakes; ++t)
            {
                auto f = folder.getChildFile ("take" + juce::String (t) + ".wav");
                juce::ChildProcess sox;
                sox.start (juce::StringArray { "sox", "-n", "-r", "48000", "-c", "2", "-b", "24", f.getFullPathName(),
                                               "synth", juce::String (seconds), "sine", juce::String (220 * (t + 1)), "vol", "0.5" });
                sox.waitForProcessToFinish (120000);
                takes.add (f);
            }

            auto length = (double) seconds / numSections;

            // A section stores its take and its end only; it starts where the one before it ended.
            // Each lasts 240 / 20 = 12 s, so section 4 uses take 4 % 3 = 1 and ends at 5 * 12 = 60
            // s.
            for (int s = 0; s < numSections; ++s)
                sections.add ({ s % numTakes, (s + 1) * length });
        }

        ~CompBench()
        {
            AudioFileManager::getInstance().clearFiles();
            folder.deleteRecursively();
        }

        // Builds a new context on each call, since the job takes ownership of the one it is given.
        // takes and takeFiles are filled in step, so index t means the same take in both, and the
        // section's takeIndex counts in that order.
        std::unique_ptr<CompRenderContext> makeContext() const
        {
            auto c = std::make_unique<CompRenderContext>();
            c->comp = juce::ValueTree (IDs::TAKE);

            for (int t = 0; t < numTakes; ++t)
            {
                c->takes.add (ProjectItemID (t + 1, 1));
                c->takeFiles.add (takes[t]);
            }

            for (auto& s : sections)
            {
                juce::ValueTree section (IDs::COMPSECTION);
                section.setProperty (IDs::takeIndex, s.first, nullptr);
                section.setProperty (IDs::endTime, s.second, nullptr);
                c->comp.appendChild (section, nullptr);
            }

            // The source takes have indices 0 to 2, so the comp itself gets 3, the next one free.
            c->takeIndex = numTakes;
            c->maxTakeLength = seconds;
            c->crossfadeLength = 0.02;
            return c;
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_comp", {}) };
        juce::Array<juce::File> takes;
        juce::Array<std::pair<int, double>> sections;
    };

    std::unique_ptr<CompBench> bench;
    double soxSeconds = 0.0;

    CompBench& getBench()
    {
        if (bench == nullptr)
            bench = std::make_unique<CompBench>();

        return *bench;
    }

    bool run (const juce::StringArray& args)
    {
        juce::ChildProcess p;
        return p.start (args, 0) && p.waitForProcessToFinish (600000) && p.getExitCode() == 0;
    }

    using fervaline_bench::secondsSince;
}

static void soxTrimAndJoin (benchmark::State& state)
{
    auto& b = getBench();

    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        juce::StringArray join { "sox" };
        double previous = 0.0;

        for (int i = 0; i < b.sections.size(); ++i)
        {
            auto piece = b.folder.getChildFile ("piece" + juce::String (i) + ".wav");
            auto [take, end] = b.sections[i];

            // The "=" makes the second trim figure a position in the take; without it sox would
            // read it as a length. Section 4 becomes "trim 48.000000 =60.000000", which is 12 s.
            if (! run ({ "sox", b.takes[take].getFullPathName(), piece.getFullPathName(),
                         "trim", juce::String (previous, 6), "=" + juce::String (end, 6) }))
            {
                state.SkipWithError ("sox failed");
                return;
            }

            join.add (piece.getFullPathName());
            previous = end;
        }

        // sox takes its last file name as the output, so this is added after all the pieces, which
        // are joined in the order they were added.
        join.add (b.folder.getChildFile ("sox_comp.wav").getFullPathName());

        if (! run (join))
        {
            state.SkipWithError ("sox failed");
            return;
        }

        soxSeconds = secondsSince (start);
    }

    state.counters["s"] = soxSeconds;
}

static void compJobRender (benchmark::State& state)
{
    auto& b = getBench();
    double total = 0.0;
    auto dest = b.folder.getChildFile ("comp.wav");

    for (auto _ : state)
    {
        // Removing the last result and building the job both come before the clock starts, so only
        // render is timed.
        dest.deleteFile();
        CompGeneratorJob job ("bench", ProjectItemID (9, 1), AudioFile (dest), b.makeContext());
        auto start = juce::Time::getMillisecondCounterHiRes();

        if (! job.render())
        {
            state.SkipWithError ("the comp render failed");
            return;
        }

        total += secondsSince (start);
    }

    // The mean over the iterations, with a floor of 1 so that the division is always defined. A
    // mean of 6 s would give a realtimeFactor of 240 / 6 = 40.
    auto perIteration = total / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["s"] = perIteration;
    state.counters["realtimeFactor"] = seconds / perIteration;
    // A ratio of 0 means that no sox time was recorded, not that the job took no time.
    state.counters["ratio_to_sox"] = soxSeconds > 0.0 ? perIteration / soxSeconds : 0.0;
    state.counters["seconds_written"] = AudioFile (dest).getLengthInSeconds();
}

// Real time is needed here because the work is done in child processes, which this process's own
// CPU time leaves out.
BENCHMARK (soxTrimAndJoin)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
BENCHMARK (compJobRender)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { bench.reset(); });
}
