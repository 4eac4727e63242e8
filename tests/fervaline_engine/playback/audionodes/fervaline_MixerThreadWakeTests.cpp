#include "fervaline_TestNodes.h"
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerThreadPool.h>
#include <fervaline_engine/utilities/fervaline_RealtimeScheduling.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <time.h>

using namespace fervaline_engine;

namespace
{
    using Clock = std::chrono::steady_clock;

    /** One 256-sample block of a playing head, as the callback hands it to the mixer. */
    struct PlayingBlock
    {
        PlayingBlock()
        {
            playHead.play (0, 1000, false);
            buffer.clear();
            rc.playHead = &playHead;
            rc.streamTime = { 0.0, 256 / 48000.0 };
            rc.destBuffer = &buffer;
            rc.bufferNumSamples = 256;
        }

        PlayHead playHead;
        juce::AudioBuffer<float> buffer { 2, 256 };
        NodeRenderContext rc;
    };

    // Longer than any wait of the test: a thread that nobody wakes does not come by itself.
    constexpr double unwokenSleepSeconds = 120.0, waitForThreadsSeconds = 20.0;

    double cpuSeconds (clockid_t clock)
    {
        timespec t {};
        clock_gettime (clock, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    /** The threads that have rendered one of the inputs so far: the mixer threads, with their CPU
        clocks, and the job's owner. */
    struct ThreadsSeen
    {
        void add()
        {
            const std::lock_guard<std::mutex> l (lock);

            if (ids.empty())
                deadline = Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (waitForThreadsSeconds));

            if (! ids.insert (std::this_thread::get_id()).second)
                return;

            clockid_t clock {};

            if (MultiCPU::MixerThreadPool::isMixerThread() && pthread_getcpuclockid (pthread_self(), &clock) == 0)
                mixerClocks.push_back (clock);
        }

        int count()
        {
            const std::lock_guard<std::mutex> l (lock);
            return (int) ids.size();
        }

        /** Until that many have come, or waitForThreadsSeconds after the first. */
        void waitFor (int wanted)
        {
            while (count() < wanted && Clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        double mixerCpuSeconds()
        {
            const std::lock_guard<std::mutex> l (lock);
            double total = 0.0;

            for (auto c : mixerClocks)
                total += cpuSeconds (c);

            return total;
        }

        std::mutex lock;
        std::set<std::thread::id> ids;
        std::vector<clockid_t> mixerClocks;
        Clock::time_point deadline;
    };

    /** How long the owner's input worked once every thread had come, and the CPU time that the
        mixer threads, idle by then with the block still open, took meanwhile. */
    struct OwnerWork
    {
        double wallSeconds = -1.0, idleMixerCpuSeconds = 0.0;
    };

    /** An input that holds its thread until `wanted` threads (the mixer threads and the owner)
        have each taken an input (ThreadsSeen::waitFor). The owner's input then works
        for ownerWorkSeconds of its own CPU time. */
    struct WaitForThreadsNode  : public fervaline_test::ConstantNode
    {
        WaitForThreadsNode (ThreadsSeen& s, int numWanted, OwnerWork& w)
            : ConstantNode (0.25f), seen (s), wanted (numWanted), work (w) {}

        static constexpr double ownerWorkSeconds = 0.05;

        void renderOver (const NodeRenderContext& rc) override
        {
            seen.add();
            seen.waitFor (wanted);

            if (! MultiCPU::MixerThreadPool::isMixerThread() && seen.count() == wanted && work.wallSeconds < 0.0)
            {
                const auto mixersBefore = seen.mixerCpuSeconds();
                const auto start = Clock::now();

                for (const auto end = cpuSeconds (CLOCK_THREAD_CPUTIME_ID) + ownerWorkSeconds; cpuSeconds (CLOCK_THREAD_CPUTIME_ID) < end;)
                {}

                work.wallSeconds = std::chrono::duration<double> (Clock::now() - start).count();
                work.idleMixerCpuSeconds = seen.mixerCpuSeconds() - mixersBefore;
            }

            ConstantNode::renderOver (rc);
        }

        ThreadsSeen& seen;
        const int wanted;
        OwnerWork& work;
    };

    bool waitUntilAllAsleep (int numThreads)
    {
        auto& pool = MultiCPU::MixerThreadPool::getInstance();

        for (const auto end = Clock::now() + std::chrono::seconds (10); Clock::now() < end;)
        {
            if (pool.getNumSleepingThreads() == numThreads)
                return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return false;
    }
}

// The thread that opens a job wakes one sleeping mixer thread, which wakes the rest: all of them
// come to the block, where unwoken they would sleep on past the test's wait. On one core the
// owner is an ordinary thread among real-time mixer threads (where the system grants them that):
// once they have nothing left to take they must leave it the core to finish its own input, not
// keep it between them until the system's real-time limit stops them most of a second later.
// Judged by what came and by CPU time, not by the clock: a loaded machine stretches the block.
TEST (MixerThreadPool, SleepingThreadsAllComeToAJob)
{
    constexpr int numThreads = 3, numInputs = 8;

    for (const bool onOneCore : { false, true })
    {
        SCOPED_TRACE (onOneCore ? "the owner and the mixer threads on one core" : "on every core");

        // The pool's threads take the affinity of the thread that starts them.
        cpu_set_t allowed, one;
        ASSERT_EQ (sched_getaffinity (0, sizeof (allowed), &allowed), 0);
        CPU_ZERO (&one);
        CPU_SET (juce::jmax (0, sched_getcpu()), &one);

        if (onOneCore)
        {
            ASSERT_EQ (sched_setaffinity (0, sizeof (one), &one), 0);
        }

        struct PoolThreads
        {
            explicit PoolThreads (cpu_set_t a) : allowedBefore (a)
            {
                MultiCPU::MixerThreadPool::setLongestSleepForTests (unwokenSleepSeconds);
                MultiCPU::MixerThreadPool::getInstance().setNumThreads (numThreads);
            }

            ~PoolThreads()
            {
                MultiCPU::MixerThreadPool::getInstance().setNumThreads (0);
                MultiCPU::MixerThreadPool::setLongestSleepForTests (1.0);
                sched_setaffinity (0, sizeof (allowedBefore), &allowedBefore);
            }

            cpu_set_t allowedBefore;
        } threads (allowed);

        ThreadsSeen seen;
        OwnerWork work;
        MixerAudioNode mixer (false, true);
        mixer.getHandOffDecision().setAlwaysHandOff (true);

        for (int i = 0; i < numInputs; ++i)
            mixer.addInput (new WaitForThreadsNode (seen, numThreads + 1, work));

        NodePrepareInfo info;
        info.blockSizeSamples = 256;
        mixer.prepareAudioNodeToPlay (info);

        ASSERT_TRUE (waitUntilAllAsleep (numThreads)) << "the mixer threads never went to sleep";

        PlayingBlock played;
        mixer.renderAdding (played.rc);

        EXPECT_EQ (seen.count(), numThreads + 1) << "a sleeping thread was never woken (or the owner took no input)";
        EXPECT_FLOAT_EQ (played.buffer.getSample (0, 0), numInputs * 0.25f);
        EXPECT_GT (work.wallSeconds, 0.0) << "the owner never worked with every thread there";

        // Real-time threads that keep a core between them take all of it; the owner's share
        // shrinks as ordinary work beside it grows, theirs does not.
        if (onOneCore && work.wallSeconds > 0.0)
        {
            EXPECT_LT (work.idleMixerCpuSeconds, 0.5 * work.wallSeconds)
                << "the idle mixer threads held the core: " << work.idleMixerCpuSeconds * 1000.0 << " ms of CPU in the owner's "
                << work.wallSeconds * 1000.0 << " ms";
        }
    }
}

namespace
{
    /** Notes the scheduling class of every mixer thread that renders it, once all the threads
        (and the owner) have each taken an input. */
    struct ClassRecordingNode  : public fervaline_test::ConstantNode
    {
        ClassRecordingNode (ThreadsSeen& s, int numWanted, std::mutex& l, std::set<juce::String>& c)
            : ConstantNode (0.25f), seen (s), wanted (numWanted), lock (l), classes (c) {}

        void renderOver (const NodeRenderContext& rc) override
        {
            seen.add();
            seen.waitFor (wanted);

            if (MultiCPU::MixerThreadPool::isMixerThread())
            {
                const std::lock_guard<std::mutex> l (lock);
                classes.insert (RealtimeScheduling::describeCurrentThread());
            }

            ConstantNode::renderOver (rc);
        }

        ThreadsSeen& seen;
        const int wanted;
        std::mutex& lock;
        std::set<juce::String>& classes;
    };
}

// An offline render's blocks have no deadline, and its mixer threads spin between them as they
// do for the callback: at real-time priority they would hold off the render's own thread and the
// file cache's wherever they share a core. The callback's blocks before and after a render find
// the threads real-time.
TEST (MixerThreadPool, ThreadsServeARenderAtOrdinaryPriorityAndTheCallbackInRealTime)
{
    constexpr int numThreads = 3, numInputs = 8;

    {
        int granted = -1;
        std::thread probe ([&granted] { granted = RealtimeScheduling::requestForCurrentThread (RealtimeScheduling::mixerThreadPriority); });
        probe.join();

        if (granted != 0)
            GTEST_SKIP() << "the system grants no real-time scheduling here";
    }

    struct PoolThreads
    {
        PoolThreads()   { MultiCPU::MixerThreadPool::getInstance().setNumThreads (numThreads); }
        ~PoolThreads()  { MultiCPU::MixerThreadPool::getInstance().setNumThreads (0); }
    } threads;

    const auto expectedRealtime = "fifo " + juce::String (RealtimeScheduling::mixerThreadPriority);

    struct Block { bool rendering; juce::String expected; };

    for (const auto& block : { Block { false, expectedRealtime }, Block { true, "other" }, Block { false, expectedRealtime } })
    {
        SCOPED_TRACE (block.rendering ? "an offline render's block" : "the callback's block");

        ThreadsSeen seen;
        std::mutex lock;
        std::set<juce::String> classes;
        MixerAudioNode mixer (false, true);
        mixer.getHandOffDecision().setAlwaysHandOff (true);

        for (int i = 0; i < numInputs; ++i)
            mixer.addInput (new ClassRecordingNode (seen, numThreads + 1, lock, classes));

        NodePrepareInfo info;
        info.blockSizeSamples = 256;
        mixer.prepareAudioNodeToPlay (info);

        PlayingBlock played;
        played.rc.isRendering = block.rendering;
        mixer.renderAdding (played.rc);

        ASSERT_EQ (seen.count(), numThreads + 1) << "not every mixer thread took an input";
        EXPECT_EQ (classes, std::set<juce::String> { block.expected });
    }
}
