// Packing 24-bit WAV files into an Edit archive as FLAC entries and unpacking them again, beside the
// reference encoder ("flac -5") and decoder ("flac -d") on the same files.
//
// The amount of audio is FERVALINE_ARCHIVE_BENCH_MB megabytes of WAV (2048 by default), made by sox in
// files of 64 MB. The last line gives the ratios of our times and sizes to the reference's.

#include <benchmark/benchmark.h>
#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>

using namespace fervaline_engine;

namespace
{
    constexpr int megabytesPerFile = 64;

    juce::File getBenchFolder()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bench_archive");
    }

    // A setting below 64, or one that does not start with a number, gives 64, so there is at least
    // one file.
    int getTotalMegabytes()
    {
        auto text = juce::SystemStats::getEnvironmentVariable ("FERVALINE_ARCHIVE_BENCH_MB", "2048");
        return juce::jmax (megabytesPerFile, text.getIntValue());
    }

    // Runs a program to its end; true only when it started, finished within 30 minutes and
    // returned 0. The 0 passed to start asks for no output streams, so nothing has to be read
    // while waiting.
    bool runProgram (const juce::StringArray& args)
    {
        juce::ChildProcess p;
        return p.start (args, 0) && p.waitForProcessToFinish (1800000) && p.getExitCode() == 0;
    }

    /** 24-bit stereo 48 kHz pink noise (which FLAC packs about as well as music), made once. */
    const juce::Array<juce::File>& getWavFiles()
    {
        // Filled by the first call and kept for the life of the process. The two packing
        // benchmarks call this before timeIt, so the work of sox is not timed.
        static const juce::Array<juce::File> files = []
        {
            juce::Array<juce::File> made;
            auto folder = getBenchFolder().getChildFile ("wav");
            folder.deleteRecursively();
            folder.createDirectory();
            // File size over bytes per second (48000 frames of 2 channels and 3 bytes): 67108864 /
            // 288000 is about 233 seconds.
            auto seconds = megabytesPerFile * 1024.0 * 1024.0 / (48000.0 * 2 * 3);

            // Whole files only: 2048 makes 32 files, 200 makes 3.
            for (int i = 0; i < getTotalMegabytes() / megabytesPerFile; ++i)
            {
                auto f = folder.getChildFile ("take" + juce::String (i) + ".wav");

                if (! runProgram ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "24", f.getFullPathName(),
                                    "synth", juce::String (seconds), "pinknoise", "vol", "0.5" }))
                    juce::Logger::writeToLog ("*** ERROR: sox could not make the benchmark files");

                made.add (f);
            }

            return made;
        }();

        return files;
    }

    juce::int64 totalSize (const juce::Array<juce::File>& files)
    {
        juce::int64 total = 0;

        for (auto& f : files)
            total += f.getSize();

        return total;
    }

    juce::File getArchiveFile()     { return getBenchFolder().getChildFile ("bench.fvlnarch"); }

    struct Figures
    {
        double seconds = 0.0;
        juce::int64 bytes = 0;
    };

    // Written by timeIt and read by main after the benchmarks; zeros mean that a step did not run.
    Figures packed, flacEncoded, unpacked, flacDecoded;

    // Runs and times one step. work returns the bytes it wrote, and 0 or less marks the benchmark
    // as failed. figures keeps the last pass only, which is the whole measurement as each
    // benchmark is registered with one iteration. Whatever work does is timed, clearing old output
    // included.
    void timeIt (benchmark::State& state, Figures& figures, const std::function<juce::int64()>& work)
    {
        for (auto _ : state)
        {
            auto start = juce::Time::getMillisecondCounterHiRes();
            figures.bytes = work();
            figures.seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

            if (figures.bytes <= 0)
                state.SkipWithError ("the step failed");
        }

        // The rate counts WAV bytes for all four steps, packing and unpacking alike, so they
        // compare directly; outputMB is what the step itself wrote.
        state.SetBytesProcessed ((int64_t) totalSize (getWavFiles()) * state.iterations());
        state.counters["outputMB"] = (double) figures.bytes / (1024.0 * 1024.0);
    }
}

static void packWavFilesAsFlacEntries (benchmark::State& state)
{
    auto& wavs = getWavFiles();

    timeIt (state, packed, [&]
    {
        getArchiveFile().deleteFile();

        {
            // The inner block destroys the archive object before the file's size is taken below.
            ArchiveFile archive (getArchiveFile());

            for (auto& f : wavs)
                if (! archive.addFile (f, f.getParentDirectory(), ArchiveFile::lossless))
                    return (juce::int64) 0;

            if (! archive.flush())
                return (juce::int64) 0;
        }

        return getArchiveFile().getSize();
    });
}

static void flacCommandLineEncode (benchmark::State& state)
{
    auto& wavs = getWavFiles();
    auto folder = getBenchFolder().getChildFile ("flac");

    timeIt (state, flacEncoded, [&]
    {
        folder.deleteRecursively();
        folder.createDirectory();
        juce::int64 total = 0;

        for (auto& f : wavs)
        {
            auto out = folder.getChildFile (f.getFileNameWithoutExtension() + ".flac");

            // One flac process runs after another, each start counted in the time. The .flac files
            // stay in the folder as the input of flacCommandLineDecode.
            if (! runProgram ({ "flac", "-5", "-s", "-f", "-o", out.getFullPathName(), f.getFullPathName() }))
                return (juce::int64) 0;

            total += out.getSize();
        }

        return total;
    });
}

static void unpackFlacEntriesToWav (benchmark::State& state)
{
    auto folder = getBenchFolder().getChildFile ("unpacked");

    timeIt (state, unpacked, [&]
    {
        folder.deleteRecursively();
        // Reads the archive that packWavFilesAsFlacEntries left behind, so that benchmark has to
        // run first.
        ArchiveFile archive (getArchiveFile());
        juce::Array<juce::File> created;

        if (! archive.extractAll (folder, created))
            return (juce::int64) 0;

        AudioFileManager::getInstance().releaseAllFiles();
        return totalSize (created);
    });
}

static void flacCommandLineDecode (benchmark::State& state)
{
    auto flacFolder = getBenchFolder().getChildFile ("flac");
    auto folder = getBenchFolder().getChildFile ("decoded");

    timeIt (state, flacDecoded, [&]
    {
        folder.deleteRecursively();
        folder.createDirectory();
        juce::int64 total = 0;

        // With no .flac files from the encoding step the loop does nothing, and the total of 0
        // makes timeIt report a failure.
        for (auto& f : flacFolder.findChildFiles (juce::File::findFiles, false, "*.flac"))
        {
            auto out = folder.getChildFile (f.getFileNameWithoutExtension() + ".wav");

            if (! runProgram ({ "flac", "-d", "-s", "-f", "-o", out.getFullPathName(), f.getFullPathName() }))
                return (juce::int64) 0;

            total += out.getSize();
        }

        return total;
    });
}

// Benchmarks run in the order they are registered, and the unpacking steps need the output of the
// packing ones. Real time is used because flac works in child processes, which this process's CPU
// time leaves out.
BENCHMARK (packWavFilesAsFlacEntries)->Unit (benchmark::kSecond)->Iterations (1)->UseRealTime();
BENCHMARK (flacCommandLineEncode)->Unit (benchmark::kSecond)->Iterations (1)->UseRealTime();
BENCHMARK (unpackFlacEntriesToWav)->Unit (benchmark::kSecond)->Iterations (1)->UseRealTime();
BENCHMARK (flacCommandLineDecode)->Unit (benchmark::kSecond)->Iterations (1)->UseRealTime();

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // A benchmark left out by a filter keeps its zero figures; without the reference's the ratios
    // would divide by zero, so the line is not printed.
    if (flacEncoded.seconds > 0.0 && flacDecoded.seconds > 0.0 && flacEncoded.bytes > 0)
        std::printf ("%d MB of 24-bit WAV: pack / flac -5 time %.2f, size %.3f; unpack / flac -d time %.2f\n",
                     getTotalMegabytes(), packed.seconds / flacEncoded.seconds,
                     (double) packed.bytes / (double) flacEncoded.bytes, unpacked.seconds / flacDecoded.seconds);

    juce::DeletedAtShutdown::deleteAll();
    // Takes the WAV files along with the outputs, so the next run makes them again.
    getBenchFolder().deleteRecursively();
    return 0;
}
