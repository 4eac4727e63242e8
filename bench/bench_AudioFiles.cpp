/*
 * Times the decoding of one ten-minute FLAC file in two ways: in this process through the engine's
 * reader, and by the flac command-line program as the yardstick. Both benchmarks ask getTestFile
 * for the file before their timed loop, so the first call pays for making it and no measurement
 * includes that. main deletes the file after the last benchmark.
 */
#include <benchmark/benchmark.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>

using namespace fervaline_engine;

namespace
{
    /** A 10-minute stereo 16-bit FLAC file made once by sox for the whole run. */
    const juce::File& getTestFile()
    {
        // The static is initialised by its first call only. If sox fails, that is logged and the
        // path is returned all the same.
        static const juce::File file = []
        {
            auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_10min.flac");
            juce::ChildProcess sox;

            if (! sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", f.getFullPathName(),
                                                 "synth", "600", "pinknoise", "vol", "0.5" })
                 || ! sox.waitForProcessToFinish (300000) || sox.getExitCode() != 0)
                juce::Logger::writeToLog ("*** ERROR: sox could not make the benchmark file");

            return f;
        }();

        return file;
    }
}

// The format layer: open a reader by file name and decode every frame in 64k-frame blocks.
static void readFlacThroughFormatLayer (benchmark::State& state)
{
    auto& file = getTestFile();
    juce::AudioBuffer<float> buffer (2, 65536);

    for (auto _ : state)
    {
        juce::AudioFormat* format = nullptr;
        // The reader is opened anew in each pass and closed at its end, so opening is part of the
        // measured time.
        std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (file, format));

        if (reader == nullptr)
        {
            state.SkipWithError ("no reader");
            break;
        }

        // 600 s at 44.1 kHz are 26,460,000 frames, which take 404 reads; the last one starts at
        // 26,411,008 and has 48,992 frames of the file left.
        for (juce::int64 pos = 0; pos < reader->lengthInSamples; pos += 65536)
            reader->read (&buffer, 0, 65536, pos, true, true);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

// The reference decoder on the same file: "flac -t" decodes every frame without writing output.
static void flacCommandLineDecode (benchmark::State& state)
{
    auto& file = getTestFile();

    for (auto _ : state)
    {
        juce::ChildProcess flac;

        if (! flac.start (juce::StringArray { "flac", "-t", "-s", file.getFullPathName() }, 0)
             || ! flac.waitForProcessToFinish (120000) || flac.getExitCode() != 0)
        {
            state.SkipWithError ("flac failed");
            break;
        }
    }
}

// Wall-clock time is needed for a fair comparison, as the CPU time of the flac child process is
// not counted as this process's own.
BENCHMARK (readFlacThroughFormatLayer)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
BENCHMARK (flacCommandLineDecode)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce::DeletedAtShutdown::deleteAll();
    getTestFile().deleteFile();
    return 0;
}
