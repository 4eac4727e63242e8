// Scanning a folder of 40 copies of the gain test plug-in, each in a folder of its own as a
// user's plug-in folder holds them: through the program's scanning child with one and with four
// scanning threads, and in this process (the toolkit's own scan, one thread on the message
// thread), all in the same run. Counters: milliseconds per file, and each child scan's time over
// the in-process scan's.
//
// Needs the program built beside it (it is the scanning child):
//     cmake --build build --target bench_PluginScan Fervaline fervaline_test_plugins
//     build/bench/bench_PluginScan

#include "fervaline_BenchMain.h"

#include <fervaline_engine/plugins/vst/fervaline_CustomScanner.h>

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <thread>

namespace
{
    constexpr int numCopies = 40;

    juce::File buildFolder()
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
    }

    /** The folder of copies, made once per process. */
    const juce::File& getScanFolder()
    {
        static const juce::File folder = []
        {
            const auto bundle = buildFolder().getChildFile ("tests/plugins/FvTestGain_artefacts/Debug/VST3/FvTest Gain.vst3");
            auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-scan");
            f.deleteRecursively();

            for (int i = 0; i < numCopies; ++i)
            {
                auto copy = f.getChildFile ("gain" + juce::String (i)).getChildFile (bundle.getFileName());
                copy.getParentDirectory().createDirectory();

                if (! bundle.copyDirectoryTo (copy))
                {
                    std::fprintf (stderr, "*** ERROR: cannot copy %s\n", bundle.getFullPathName().toRawUTF8());
                    std::exit (1);
                }
            }

            return f;
        }();

        return folder;
    }

    /** Scans the folder into a fresh list with the threads; the seconds taken, or -1 when not
        every copy was found. */
    double scanFolder (std::unique_ptr<juce::KnownPluginList::CustomScanner> customScanner, int numThreads)
    {
        juce::KnownPluginList list;
        juce::VST3PluginFormat format;

        if (customScanner != nullptr)
            list.setCustomScanner (std::move (customScanner));

        const auto start = juce::Time::getMillisecondCounterHiRes();

        {
            juce::PluginDirectoryScanner scanner (list, format, juce::FileSearchPath (getScanFolder().getFullPathName()),
                                                  true, {}, false);

            // Each thread takes the next file until none is left, as the Plugins page's scan does.
            auto scanOn = [&scanner]
            {
                juce::String name;

                while (scanner.scanNextFile (true, name))
                {}
            };

            if (numThreads == 1)
            {
                scanOn();
            }
            else
            {
                std::vector<std::thread> threads;

                for (int i = 0; i < numThreads; ++i)
                    threads.emplace_back (scanOn);

                for (auto& t : threads)
                    t.join();
            }
        }

        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        return list.getNumTypes() == numCopies ? seconds : -1.0;
    }

    double inProcessSeconds = 0.0;

    void BM_InProcess (benchmark::State& state)
    {
        for (auto _ : state)
        {
            const auto seconds = scanFolder (nullptr, 1);

            if (seconds < 0.0)
                state.SkipWithError ("not every copy was found");

            state.SetIterationTime (juce::jmax (0.0, seconds));
            inProcessSeconds = seconds;
        }

        state.counters["msPerFile"] = inProcessSeconds * 1000.0 / numCopies;
    }

    void BM_ThroughTheChild (benchmark::State& state)
    {
        const auto numThreads = (int) state.range (0);
        double seconds = 0.0;

        for (auto _ : state)
        {
            fervaline_engine::CustomScanner::Options options;
            options.executable = buildFolder().getChildFile ("Fervaline");
            seconds = scanFolder (std::make_unique<fervaline_engine::CustomScanner> (options), numThreads);

            if (seconds < 0.0)
                state.SkipWithError ("not every copy was found");

            state.SetIterationTime (juce::jmax (0.0, seconds));
        }

        state.counters["msPerFile"] = seconds * 1000.0 / numCopies;

        if (inProcessSeconds > 0.0)
            state.counters["ratioToInProcess"] = seconds / inProcessSeconds;
    }
}

BENCHMARK (BM_InProcess)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_ThroughTheChild)->Arg (1)->Arg (4)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { getScanFolder().deleteRecursively(); });
}
