// The basic audio file operations (AudioOpTask) on a sox-made 10-minute 44.1 kHz stereo 24-bit
// WAV, each against sox doing the same on a copy: normalise ("norm"), reverse ("reverse"),
// 48 kHz ("rate -q 48000"), mono ("remix 1,2") and trim ("silence"). Each counter "ratio" is our
// time over sox's (best of the iterations).

#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/workspace/AudioFileOperationDialogue.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>

#include <benchmark/benchmark.h>

using Operation = AudioOpSettings::Operation;

namespace
{
    juce::File scratchFolder()
    {
        // A fixed name, so getSource, compare and the deletion at the end of main all mean the
        // same folder.
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_audiofileoperations");
    }

    bool runSox (const juce::StringArray& args)
    {
        juce::ChildProcess sox;
        juce::StringArray all { "sox" };
        all.addArray (args);
        // With stream flags of 0 nothing is piped back, so sox cannot stall on a full pipe that
        // nobody reads. The order of the tests matters: the exit code is asked for only once sox
        // has ended, and a run still going after 600,000 ms (10 minutes) counts as failed.
        return sox.start (all, 0) && sox.waitForProcessToFinish (600000) && sox.getExitCode() == 0;
    }

    /** 10 s of silence, 9:40 of a tone, 10 s of silence. */
    juce::File getSource()
    {
        auto f = scratchFolder().getChildFile ("ten-minutes.wav");

        // Made only when absent, so the benchmarks of one run share one file. The tone of 580 s
        // and the padding of 10 s at each end give 600 s.
        if (! f.existsAsFile())
        {
            scratchFolder().createDirectory();
            runSox ({ "-n", "-r", "44100", "-c", "2", "-b", "24", f.getFullPathName(), "synth", "580", "sine", "440", "vol", "0.5", "pad", "10", "10" });
        }

        return f;
    }

    void compare (benchmark::State& state, AudioOpSettings settings, const juce::StringArray& soxEffect)
    {
        const auto source = getSource();
        // The operation changes its file in place, so it works on a copy and the source stays as
        // it was for the next pass. sox reads the source itself and writes a separate file.
        auto ours = scratchFolder().getChildFile ("ours.wav"), theirs = scratchFolder().getChildFile ("theirs.wav");
        // Start values larger than a real run can take, so the first jmin takes the first measured
        // time.
        double ownSeconds = 1.0e9, soxSeconds = 1.0e9;

        for (auto _ : state)
        {
            state.PauseTiming();
            source.copyFileTo (ours);
            state.ResumeTiming();

            // The time covers making the task as well as running it. runJob is called directly, so
            // the work is done on this thread and is over when the call returns.
            auto start = juce::Time::getMillisecondCounterHiRes();
            AudioOpTask task (ours, settings);
            task.runJob();
            ownSeconds = juce::jmin (ownSeconds, fervaline_bench::secondsSince (start));

            if (task.getError().isNotEmpty())
                state.SkipWithError (task.getError().toRawUTF8());

            state.PauseTiming();
            juce::StringArray args { source.getFullPathName(), theirs.getFullPathName() };
            args.addArray (soxEffect);
            start = juce::Time::getMillisecondCounterHiRes();

            if (! runSox (args))
                state.SkipWithError ("sox failed");

            soxSeconds = juce::jmin (soxSeconds, fervaline_bench::secondsSince (start));
            // Done with the timer stopped, before the next pass copies the source over ours.wav
            // again.
            fervaline_engine::AudioFileManager::getInstance().releaseAllFiles();
            state.ResumeTiming();
        }

        state.counters["ownMs"] = ownSeconds * 1000.0;
        state.counters["soxMs"] = soxSeconds * 1000.0;
        // Below 1 we are faster: 1.2 s against 2.4 s for sox gives 0.5. The floor of 0.0001 s
        // keeps the division away from zero.
        state.counters["ratio"] = ownSeconds / juce::jmax (0.0001, soxSeconds);
    }

    AudioOpSettings op (Operation o)
    {
        AudioOpSettings s;
        s.operation = o;
        // Set whatever the operation is; it has to match the rate that BM_Rate48000 gives to sox.
        s.newSampleRate = 48000;
        return s;
    }
}

static void BM_Normalise (benchmark::State& s)   { compare (s, op (Operation::normalise), { "norm" }); }
static void BM_Reverse (benchmark::State& s)     { compare (s, op (Operation::reverse), { "reverse" }); }
static void BM_Rate48000 (benchmark::State& s)   { compare (s, op (Operation::changeSampleRate), { "rate", "-q", "48000" }); }
static void BM_Mono (benchmark::State& s)        { compare (s, op (Operation::makeMono), { "remix", "1,2" }); }
static void BM_Trim (benchmark::State& s)        { compare (s, op (Operation::trimSilence), { "silence", "1", "0", "0%", "-1", "0", "0%" }); }

BENCHMARK (BM_Normalise)->Iterations (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Reverse)->Iterations (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Rate48000)->Iterations (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Mono)->Iterations (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Trim)->Iterations (2)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The data folder is switched before JUCE starts and before a benchmark touches the engine.
    fervaline_bench::useScratchAppDataFolder();
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scratchFolder().deleteRecursively();
    return 0;
}
