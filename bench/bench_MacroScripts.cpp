// A key's script against the call it stands for: 10 000 runs of "Fervaline.stopPlayback();"
// through the macro manager's engine (parse, look-up on the macro object, dispatch by argument
// count), beside 10 000 direct calls of the function the name is bound to. Nothing is open, so
// the action itself returns at once: what is measured is the way there. Counters: microseconds
// per run of each, and their ratio.

#include "ui/macros/MacrosManager.h"

#include <fervaline_engine/utilities/fervaline_EditCommands.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace
{
    constexpr int numRuns = 10000;

    template <typename Function>
    double secondsFor (Function&& f)
    {
        auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    void stopPlaybackScriptAgainstDirectCall (benchmark::State& state)
    {
        juce::SharedResourcePointer<MacrosManager> macros;
        double script = 0, direct = 0;
        int failures = 0;

        for (auto _ : state)
        {
            script = secondsFor ([&]
            {
                for (int i = 0; i < numRuns; ++i)
                    failures += macros->runScript ("Fervaline.stopPlayback();").failed() ? 1 : 0;
            });

            direct = secondsFor ([]
            {
                for (int i = 0; i < numRuns; ++i)
                    fervaline_engine::EditCommands::stop();
            });
        }

        state.counters["script_us_per_run"] = script * 1.0e6 / numRuns;
        state.counters["direct_us_per_run"] = direct * 1.0e6 / numRuns;
        state.counters["ratio_to_direct"] = direct > 0 ? script / direct : 0.0;
        state.counters["failures"] = failures;
    }
}

BENCHMARK (stopPlaybackScriptAgainstDirectCall)->Iterations (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The manager saves its library when it goes: keep that out of the user's folder.
    auto scratch = juce::File::createTempFile ("bench-macros");
    scratch.createDirectory();
    setenv ("FERVALINE_APPDATA", scratch.getFullPathName().toRawUTF8(), 1);

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI gui;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    scratch.deleteRecursively();
    return result;
}
