// 1,000 notifications handed to the notification centre from 4 threads while the message thread
// takes them in: how many times the file is written (once per batch taken) and the longest time
// a producer's addNotification took. Beside it the same run with the file written while the
// queue's lock is held, as a design that saves under the lock would: a producer arriving during a
// save then waits for the disk (the write is flushed with fsync). The two take turns, one of each
// an iteration; "wait_ratio" is the longest wait under the lock over the longest wait without.

#include "fervaline_BenchMain.h"

#include "projects/NotificationCentre.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace
{
    constexpr int numThreads = 4, perThread = 250, total = numThreads * perThread;

    /** The centre with its file written under the producers' lock. */
    struct SavingUnderTheLock  : public NotificationCentre
    {
        using NotificationCentre::NotificationCentre;
        void handleAsyncUpdate() override   { insertPendingNotifications (true); }
    };

    struct Run
    {
        double longestWaitUs = 0.0;
        int fileWrites = 0;
        bool complete = false;
    };

    Run addFromThreads (NotificationCentre& centre)
    {
        std::atomic<bool> go { false };
        std::atomic<juce::int64> longestTicks { 0 };
        std::vector<std::thread> producers;

        for (int t = 0; t < numThreads; ++t)
            producers.emplace_back ([&, t]
            {
                while (! go.load()) {}

                for (int i = 0; i < perThread; ++i)
                {
                    auto n = createNotification ("Download " + juce::String (t) + "." + juce::String (i),
                                                 "Downloaded to the loop library", "audioFile", {});
                    const auto start = juce::Time::getHighResolutionTicks();
                    centre.addNotification (n);
                    const auto ticks = juce::Time::getHighResolutionTicks() - start;

                    for (auto old = longestTicks.load(); ticks > old && ! longestTicks.compare_exchange_weak (old, ticks);) {}
                }
            });

        const auto writesBefore = centre.getNumFileWrites();
        go = true;

        // The message thread takes what has come, as its loop would, until all are in.
        while (centre.getNotifications().getNumChildren() < total)
            centre.applyPendingNotifications();

        for (auto& p : producers)
            p.join();

        centre.applyPendingNotifications();

        Run run;
        run.longestWaitUs = juce::Time::highResolutionTicksToSeconds (longestTicks.load()) * 1.0e6;
        run.fileWrites = centre.getNumFileWrites() - writesBefore;
        run.complete = centre.getNotifications().getNumChildren() == total;
        return run;
    }
}

static void notificationsFromFourThreads (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-notifications");
    folder.deleteRecursively();
    folder.createDirectory();

    double waitReleased = 0.0, waitUnderLock = 0.0;
    double writesReleased = 0.0, writesUnderLock = 0.0;
    int n = 0;

    for (auto _ : state)
    {
        const auto file = folder.getChildFile ("Notifications" + juce::String (n) + ".fvlnntfcs");
        NotificationCentre released (file);
        SavingUnderTheLock underLock (file.withFileExtension ("locked"));

        const auto start = juce::Time::getHighResolutionTicks();
        const auto a = addFromThreads (released);
        state.SetIterationTime (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start));
        const auto b = addFromThreads (underLock);

        if (! a.complete || ! b.complete)
        {
            state.SkipWithError ("notifications went missing");
            break;
        }

        waitReleased = juce::jmax (waitReleased, a.longestWaitUs);
        waitUnderLock = juce::jmax (waitUnderLock, b.longestWaitUs);
        writesReleased += a.fileWrites;
        writesUnderLock += b.fileWrites;
        ++n;
    }

    folder.deleteRecursively();

    if (n == 0)
        return;

    state.counters["writes"] = writesReleased / n;
    state.counters["writes_under_lock"] = writesUnderLock / n;
    state.counters["longest_wait_us"] = waitReleased;
    state.counters["longest_wait_under_lock_us"] = waitUnderLock;
    state.counters["wait_ratio"] = waitReleased > 0.0 ? waitUnderLock / waitReleased : 0.0;
}

BENCHMARK (notificationsFromFourThreads)->Unit (benchmark::kMillisecond)->Iterations (5)->UseManualTime();

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
