#include "fervaline_TestNodes.h"
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerThreadPool.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include <sched.h>

using namespace fervaline_engine;

namespace
{
    using Clock = std::chrono::steady_clock;

    /** The mixer threads that have rendered one of the inputs so far. */
    struct ThreadsSeen
    {
        void add (std::thread::id id)
        {
            const std::lock_guard<std::mutex> l (lock);
            ids.insert (id);
        }

        int count()
        {
            const std::lock_guard<std::mutex> l (lock);
            return (int) ids.size();
        }

        std::mutex lock;
        std::set<std::thread::id> ids;
    };

    /** An input that holds its thread until `wanted` mixer threads have each taken an input (at
        most 5 s), so that a block finishes only once that many have come to it. */
    struct WaitForThreadsNode  : public fervaline_test::ConstantNode
    {
        WaitForThreadsNode (ThreadsSeen& s, int numWanted)  : ConstantNode (0.25f), seen (s), wanted (numWanted) {}

        void renderOver (const NodeRenderContext& rc) override
        {
            if (MultiCPU::MixerThreadPool::isMixerThread())
                seen.add (std::this_thread::get_id());

            for (const auto end = Clock::now() + std::chrono::seconds (5); seen.count() < wanted && Clock::now() < end;)
                std::this_thread::sleep_for (std::chrono::microseconds (200));

            ConstantNode::renderOver (rc);
        }

        ThreadsSeen& seen;
        const int wanted;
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
// come to the block long before their own look (every 1000 ms between blocks). On one core the
// opener is an ordinary thread among real-time mixer threads (where the system grants them that):
// once they have nothing left to take they must let it finish its own input, not spin until the
// system's real-time limit stops them most of a second later.
TEST (MixerThreadPool, SleepingThreadsAllComeToAJob)
{
    constexpr int numThreads = 3, numInputs = 8;

    for (const bool onOneCore : { false, true })
    {
        SCOPED_TRACE (onOneCore ? "the opener and the mixer threads on one core" : "on every core");

        // The pool's threads take the affinity of the thread that starts them.
        cpu_set_t allowed, one;
        ASSERT_EQ (sched_getaffinity (0, sizeof (allowed), &allowed), 0);
        CPU_ZERO (&one);
        CPU_SET (juce::jmax (0, sched_getcpu()), &one);

        if (onOneCore)
            ASSERT_EQ (sched_setaffinity (0, sizeof (one), &one), 0);

        struct PoolThreads
        {
            explicit PoolThreads (cpu_set_t a) : allowedBefore (a)  { MultiCPU::MixerThreadPool::getInstance().setNumThreads (numThreads); }
            ~PoolThreads()
            {
                MultiCPU::MixerThreadPool::getInstance().setNumThreads (0);
                sched_setaffinity (0, sizeof (allowedBefore), &allowedBefore);
            }

            cpu_set_t allowedBefore;
        } threads (allowed);

        ThreadsSeen seen;
        MixerAudioNode mixer (false, true);
        mixer.getHandOffDecision().setAlwaysHandOff (true);

        for (int i = 0; i < numInputs; ++i)
            mixer.addInput (new WaitForThreadsNode (seen, numThreads));

        NodePrepareInfo info;
        info.blockSizeSamples = 256;
        mixer.prepareAudioNodeToPlay (info);

        ASSERT_TRUE (waitUntilAllAsleep (numThreads)) << "the mixer threads never went to sleep";

        PlayHead playHead;
        playHead.play (0, 1000, false);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.streamTime = { 0.0, 256 / 48000.0 };
        rc.destBuffer = &buffer;
        rc.bufferNumSamples = 256;

        const auto start = Clock::now();
        mixer.renderAdding (rc);
        const auto blockTook = Clock::now() - start;

        EXPECT_EQ (seen.count(), numThreads);
        EXPECT_LT (blockTook, std::chrono::milliseconds (900)) << "the sleepers came only at their own look, or held the opener off";
        EXPECT_FLOAT_EQ (buffer.getSample (0, 0), numInputs * 0.25f);
    }
}
