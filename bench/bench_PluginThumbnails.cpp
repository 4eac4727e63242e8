// Plug-in pictures made by the thumbnail child against the same pictures made here in the
// program's process: twenty requests for "FvTest Gain" through the child (its start included,
// as a user's scan pays it) and twenty `createPluginThumbnail` calls in process, in the same run;
// the counter "perMinute" and the ratio child / in-process. Then the time from a crash of the
// child ("FvTest Misbehave" crashing as it is made) to the answer of the retried request, which
// is a new child's start and a second attempt.
//
// Needs an X display (the editors open on the desktop) and the program built beside it:
//     cmake --build build --target bench_PluginThumbnails Fervaline fervaline_test_plugins
//     build/bench/bench_PluginThumbnails

#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/edit/plugins/PluginThumbnailScanRunner.h"
#include "ui/edit/plugins/PluginThumbnailScanSlaveProcess.h"

#include <benchmark/benchmark.h>
#include <X11/Xlib.h>

namespace
{
    constexpr int requestsPerRun = 20;

    juce::File buildFolder()
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
    }

    juce::File programFile()            { return buildFolder().getChildFile ("Fervaline"); }

    juce::PluginDescription describeTestPlugin (const juce::String& target, const juce::String& bundleName)
    {
        const auto bundle = buildFolder().getChildFile ("tests/plugins/" + target + "_artefacts/Debug/VST3/" + bundleName + ".vst3");
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());

        if (found.isEmpty())
        {
            std::fprintf (stderr, "*** ERROR: no %s at %s\n", bundleName.toRawUTF8(), bundle.getFullPathName().toRawUTF8());
            std::exit (1);
        }

        return *found[0];
    }


    using fervaline_bench::pumpUntil;

    /** The times at which lines holding a text were logged, in milliseconds. */
    class TimedLog  : public juce::Logger
    {
    public:
        explicit TimedLog (juce::String watched)  : text (std::move (watched)), previous (juce::Logger::getCurrentLogger())
        {
            juce::Logger::setCurrentLogger (this);
        }

        ~TimedLog() override    { juce::Logger::setCurrentLogger (previous); }

        void logMessage (const juce::String& line) override
        {
            const juce::ScopedLock sl (lock);

            if (line.contains (text))
                times.push_back (juce::Time::getMillisecondCounterHiRes());

            if (line.contains ("----- Ended Plugin Thumbnail Scan"))
                ended = true;
        }

        std::vector<double> getTimes() const        { const juce::ScopedLock sl (lock); return times; }
        bool hasEnded() const                       { const juce::ScopedLock sl (lock); return ended; }

    private:
        const juce::String text;
        juce::Logger* previous;
        juce::CriticalSection lock;
        std::vector<double> times;
        bool ended = false;
    };

    /** Runs a scan as the settings page would, without its modal loop, and waits for its end. */
    void runScan (const juce::Array<juce::PluginDescription>& plugins, TimedLog& log)
    {
        PluginThumbnailScanRunner runner (plugins, programFile());
        runner.launchThread();

        if (! pumpUntil ([&] { return log.hasEnded(); }, 600000))
        {
            std::fprintf (stderr, "*** ERROR: the thumbnail scan did not end\n");
            std::exit (1);
        }
    }

    double inProcessSeconds = 0.0;

    void BM_InProcess (benchmark::State& state)
    {
        const auto gain = describeTestPlugin ("FvTestGain", "FvTest Gain");
        juce::AudioPluginFormatManager formats;
        formats.addDefaultFormats();

        for (auto _ : state)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();

            for (int i = 0; i < requestsPerRun; ++i)
                if (createPluginThumbnail (formats, gain).isEmpty())
                    state.SkipWithError ("no picture made");

            inProcessSeconds = fervaline_bench::secondsSince (start);
            state.SetIterationTime (inProcessSeconds);
        }

        state.counters["perMinute"] = requestsPerRun * 60.0 / inProcessSeconds;
    }

    void BM_ThroughTheChild (benchmark::State& state)
    {
        const auto gain = describeTestPlugin ("FvTestGain", "FvTest Gain");
        juce::Array<juce::PluginDescription> plugins;

        for (int i = 0; i < requestsPerRun; ++i)
            plugins.add (gain);

        double seconds = 0.0;

        for (auto _ : state)
        {
            TimedLog log ("Added ");
            const auto start = juce::Time::getMillisecondCounterHiRes();
            runScan (plugins, log);
            seconds = fervaline_bench::secondsSince (start);
            state.SetIterationTime (seconds);

            if ((int) log.getTimes().size() != requestsPerRun)
                state.SkipWithError ("not every request got its picture");
        }

        state.counters["perMinute"] = requestsPerRun * 60.0 / seconds;

        if (inProcessSeconds > 0.0)
            state.counters["ratioToInProcess"] = seconds / inProcessSeconds;
    }

    void BM_CrashToRetriedReply (benchmark::State& state)
    {
        // Described before it is told to crash: describing makes an instance here.
        const auto misbehave = describeTestPlugin ("FvTestMisbehave", "FvTest Misbehave");
        ::setenv ("FERVALINE_TEST_PLUGIN_MODE", "crashOnCreate", 1);

        for (auto _ : state)
        {
            TimedLog log ("Plugin crashed:  ");
            runScan ({ misbehave }, log);
            const auto crashes = log.getTimes();

            if (crashes.size() != 2)
            {
                state.SkipWithError ("expected a crash and the retry's crash");
                break;
            }

            state.SetIterationTime ((crashes[1] - crashes[0]) / 1000.0);
        }

        ::unsetenv ("FERVALINE_TEST_PLUGIN_MODE");
    }
}

BENCHMARK (BM_InProcess)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_ThroughTheChild)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_CrashToRetriedReply)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char** argv)
{
    // As the program does: a display without a window manager answers the editors' windows with
    // errors (no WM_STATE) that Xlib's default handler would end the process on.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
