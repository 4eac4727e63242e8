/*
 * Times an offline stretch done two ways and reports each as seconds of audio per second of
 * elapsed time. The adapter way loads the source WAV into memory, asks the stretcher before each
 * block how many input frames it wants, feeds them and writes the block out; the other way runs a
 * child process on the same source. Both take a ratio and a mode from the benchmark arguments and
 * share one temporary folder and source file, made on first use. The folder has to outlast the
 * runs, so main deletes it last.
 */
#include "fervaline_BenchChordFile.h"
#include <benchmark/benchmark.h>
#include <fervaline_engine/timestretch/fervaline_TimeStretcher.h>

#include <juce_audio_formats/juce_audio_formats.h>

// Offline stretch of 60 s of stereo 44.1 kHz audio, file to file, by the adapter (block by block,
// as the proxy renderer does) and by the rubberband program on the same file in the same run.
// The argument is the time ratio in hundredths: 80 makes the audio 0.8 times as long.

using fervaline_engine::TimeStretcher;

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int seconds = 60, blockSize = 1024;

    // The static local fixes the time-stamped name on the first call, so later callers, main's
    // clean-up among them, get the same folder.
    juce::File getFolder()
    {
        static const juce::File folder = []
        {
            auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("fervaline_bench_stretch_" + juce::String (juce::Time::currentTimeMillis()));
            f.createDirectory();
            return f;
        }();

        return folder;
    }

    /** A chord with a little noise and a click every half second, written once per run. */
    juce::File getSourceFile()
    {
        static const juce::File source = []
        {
            auto f = getFolder().getChildFile ("source.wav");
            writeChordWithClicks (f, sampleRate, seconds);
            return f;
        }();

        return source;
    }

    int64_t stretchWithAdapter (const juce::File& source, const juce::File& dest, double timeRatio, TimeStretcher::Mode mode)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (source.createInputStream().release(), true));
        auto length = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> in (2, length);
        reader->read (&in, 0, length, 0, true, true);

        TimeStretcher ts;
        ts.initialise (blockSize, 2, mode, false, sampleRate, {});
        ts.setSpeedAndPitch ((float) (1.0 / timeRatio), 0.0f);

        // JUCE opens an existing file for appending, so without this delete a second iteration
        // would write after the first one's audio.
        dest.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (dest.createOutputStream().release(),
                                                                              sampleRate, 2, 16, {}, 0));
        juce::AudioBuffer<float> feed (2, ts.getMaxFramesNeeded()), out (2, blockSize);
        // Rounded up so that the tail fits: 60 s is 2,646,000 frames, times 0.8 is 2,116,800, and
        // over 1024 that is 2067.19, so 2068 blocks.
        auto numBlocks = (int64_t) std::ceil (length * timeRatio / blockSize);
        int position = 0;

        for (int64_t b = 0; b < numBlocks; ++b)
        {
            // Once the source is used up, the blocks still owed are drawn from what the stretcher
            // holds.
            if (position >= length)
            {
                ts.flush (out.getArrayOfWritePointers());
            }
            else
            {
                auto needed = ts.getFramesNeeded();
                // Near the end fewer frames may be left than are wanted: with 1000 needed and 300
                // left, 300 are copied and 700 zeroed, so no samples of an earlier block are fed
                // again.
                auto real = juce::jlimit (0, length - position, needed);

                for (int c = 0; c < 2; ++c)
                {
                    feed.copyFrom (c, 0, in, c, position, real);
                    feed.clear (c, real, needed - real);
                }

                position += real;
                ts.processData (feed.getArrayOfReadPointers(), needed, out.getArrayOfWritePointers());
            }

            writer->writeFromAudioSampleBuffer (out, 0, blockSize);
        }

        return numBlocks * blockSize;
    }
}

static void adapterOfflineStretch (benchmark::State& state)
{
    auto ratio = state.range (0) / 100.0;
    auto mode = (TimeStretcher::Mode) state.range (1);
    auto source = getSourceFile();
    auto dest = getFolder().getChildFile ("adapter.wav");
    int64_t frames = 0;

    for (auto _ : state)
        frames = stretchWithAdapter (source, dest, ratio, mode);

    state.counters["outputSeconds"] = (double) frames / sampleRate;
    // As a rate this is divided by the elapsed time: two iterations of 60 s done in 4 s give 30.
    state.counters["realtimeFactor"] = benchmark::Counter ((double) seconds * (double) state.iterations(),
                                                           benchmark::Counter::kIsRate);
}

// The program's engine flags that match the mode: 6 uses the finer engine, 7 its short window.
static void rubberbandProgram (benchmark::State& state)
{
    auto ratio = state.range (0) / 100.0;
    auto source = getSourceFile();
    auto dest = getFolder().getChildFile ("program.wav");
    juce::StringArray args { "rubberband", "-q", "--fine" };

    if ((TimeStretcher::Mode) state.range (1) == TimeStretcher::elastiqueEfficient)
        args.add ("--window-short");

    args.addArray ({ "-t", juce::String (ratio), source.getFullPathName(), dest.getFullPathName() });

    for (auto _ : state)
    {
        juce::ChildProcess process;

        // The order matters: the wait needs a started process, and the exit code means something
        // only once it has finished.
        if (! process.start (args, 0) || ! process.waitForProcessToFinish (600000) || process.getExitCode() != 0)
        {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError ("rubberband failed");
            break;
        }
    }

    state.counters["realtimeFactor"] = benchmark::Counter ((double) seconds * (double) state.iterations(),
                                                           benchmark::Counter::kIsRate);
}

// Four runs each: both ratios with both modes. Real time is used because a child process's work
// does not show in this process's CPU time.
BENCHMARK (adapterOfflineStretch)->ArgsProduct ({ { 80, 125 }, { 6, 7 } })->Unit (benchmark::kMillisecond)->Iterations (2)->UseRealTime();
BENCHMARK (rubberbandProgram)->ArgsProduct ({ { 80, 125 }, { 6, 7 } })->Unit (benchmark::kMillisecond)->Iterations (2)->UseRealTime();

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    getFolder().deleteRecursively();
    return 0;
}
