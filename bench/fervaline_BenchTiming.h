#pragma once

// Wall-clock timing shared by the benches that time whole operations themselves, and the
// reading of the local servers some of them time against.

#include <juce_core/juce_core.h>

#include <functional>

namespace fervaline_bench
{

/** Seconds since a reading of juce::Time::getMillisecondCounterHiRes(). */
inline double secondsSince (double startMs)
{
    return (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
}

/** Seconds one run of the work takes, on the high-resolution clock. */
inline double secondsOf (const std::function<void()>& work)
{
    const auto start = juce::Time::getHighResolutionTicks();
    work();
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
}

/** The first line a child process writes (a local server's port, say), without its newline. */
inline juce::String firstLineOf (juce::ChildProcess& process)
{
    juce::String line;
    char c = 0;

    while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
        line += c;

    return line;
}

/** The shortest of a few runs of the work, in seconds: the reference a bench reports its own
    figure against, least disturbed by the rest of the machine. */
inline double bestSecondsOf (int runs, const std::function<void()>& work)
{
    auto best = 1.0e9;

    for (int i = 0; i < runs; ++i)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        work();
        best = juce::jmin (best, secondsSince (start));
    }

    return best;
}

} // namespace fervaline_bench
