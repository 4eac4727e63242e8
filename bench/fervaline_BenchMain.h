#pragma once

// The main of a benchmark program that works on Edits.

#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <functional>

namespace fervaline_bench
{

/** Points the engine's app-data folder at a scratch folder of the benchmarks' own in the temporary
    folder, unless FERVALINE_APPDATA already names one: a benchmark never touches the user's. */
inline void useScratchAppDataFolder()
{
    auto appData = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-appdata");
    appData.createDirectory();
    ::setenv ("FERVALINE_APPDATA", appData.getFullPathName().toRawUTF8(), 0);
}

/** Runs the message loop in steps of stepMs until the condition holds; false once timeoutMs
    have passed without it. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs, int stepMs = 5)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (stepMs);
    }

    return true;
}

/** Runs the program's benchmarks with the toolkit up and the selectables' timer made (Edits need
    it); releaseKept lets go of what the benchmarks kept between runs while the toolkit still is. */
inline int runBenchmarksOnEdits (int argc, char** argv, const std::function<void()>& releaseKept = {})
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    fervaline_engine::SelectableUpdateTimer::getInstance();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (releaseKept)
        releaseKept();

    return 0;
}

} // namespace fervaline_bench
