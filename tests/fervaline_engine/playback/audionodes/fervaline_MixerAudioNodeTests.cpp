#include "fervaline_TestNodes.h"
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerThreadPool.h>
#include <fervaline_engine/playback/audionodes/fervaline_SingleInputAudioNode.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include "support/fervaline_LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>

#include <sys/resource.h>
#include <time.h>

using namespace fervaline_engine;
using fervaline_test::ConstantNode;

namespace
{
    struct Block
    {
        explicit Block (int numSamples = 512, int start = 0, int total = 600)
        {
            buffer.setSize (2, total);
            buffer.clear();
            playHead.play (0, 1000, false);
            rc.playHead = &playHead;
            rc.streamTime = { 0.0, numSamples / 48000.0 };
            rc.destBuffer = &buffer;
            rc.bufferStartSample = start;
            rc.bufferNumSamples = numSamples;
            rc.midiBuffer = &midi;
        }

        PlayHead playHead;
        juce::AudioBuffer<float> buffer;
        juce::Array<juce::MidiMessage> midi;
        NodeRenderContext rc;
    };

    /** With multiCPU, every block goes to the threads (small blocks would stay on one thread). */
    std::unique_ptr<MixerAudioNode> makeMixer (bool doublePrecision, bool multiCPU, int numInputs)
    {
        auto m = std::make_unique<MixerAudioNode> (doublePrecision, multiCPU);
        m->getHandOffDecision().setAlwaysHandOff (multiCPU);

        for (int i = 0; i < numInputs; ++i)
            m->addInput (new ConstantNode ((float) (i + 1) * 0.125f, 40 + i));

        NodePrepareInfo info;
        info.blockSizeSamples = 512;
        m->prepareAudioNodeToPlay (info);
        return m;
    }

    // The sum of makeMixer's inputs: the block's earlier content plus every input, sample by sample.
    float expectedSample (int numInputs, int index, float earlier)
    {
        double sum = earlier;

        for (int i = 0; i < numInputs; ++i)
            sum += (i + 1) * 0.125 + index / 1024.0;

        return (float) sum;
    }

    struct PoolThreads
    {
        explicit PoolThreads (int n)    { MultiCPU::MixerThreadPool::getInstance().setNumThreads (n); }
        ~PoolThreads()                  { MultiCPU::MixerThreadPool::getInstance().setNumThreads (0); }
    };
}

TEST (MixerAudioNode, SumsInputsOntoTheBlockInEveryMode)
{
    struct Case { const char* name; bool doublePrecision, multiCPU; int threads; };
    const Case cases[] =
    {
        { "float",                  false, false, 0 },
        { "double",                 true,  false, 0 },
        { "float, 3 threads",       false, true,  3 },
        { "double, 3 threads",      true,  true,  3 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PoolThreads threads (c.threads);
        auto mixer = makeMixer (c.doublePrecision, c.multiCPU, 8);
        EXPECT_EQ (mixer->isUsingMultipleCPUs(), c.multiCPU);

        Block b (256, 100);
        b.buffer.getWritePointer (0)[100] = 1.5f;   // earlier content survives
        mixer->renderAdding (b.rc);

        EXPECT_EQ (b.buffer.getSample (0, 99), 0.0f);
        EXPECT_EQ (b.buffer.getSample (0, 100), expectedSample (8, 0, 1.5f));
        EXPECT_EQ (b.buffer.getSample (1, 100), expectedSample (8, 0, 0.0f));
        EXPECT_EQ (b.buffer.getSample (1, 355), expectedSample (8, 255, 0.0f));
        EXPECT_EQ (b.buffer.getSample (1, 356), 0.0f);
        EXPECT_EQ (b.midi.size(), 8);
    }
}

TEST (MixerAudioNode, OutputIsIdenticalForAnyNumberOfMixerThreads)
{
    juce::AudioBuffer<float> reference;

    for (int n = 0; n <= 6; ++n)
    {
        SCOPED_TRACE (n);
        PoolThreads threads (n);

        for (bool doublePrecision : { false, true })
        {
            auto mixer = makeMixer (doublePrecision, true, 24);

            for (int repeat = 0; repeat < 20; ++repeat)
            {
                Block b (512);
                mixer->renderAdding (b.rc);

                if (reference.getNumSamples() == 0)
                    reference.makeCopyOf (b.buffer);

                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_EQ (0, std::memcmp (reference.getReadPointer (ch), b.buffer.getReadPointer (ch),
                                               sizeof (float) * (size_t) reference.getNumSamples()));

                juce::Array<int> notes;

                for (auto& m : b.midi)
                    notes.addIfNotAlreadyThere (m.getNoteNumber());

                ASSERT_EQ (notes.size(), 24);
            }
        }
    }
}

namespace
{
    /** What a SummedNode renders. */
    enum class Rendered { orderSensitive, orderSensitiveOneLate, negativeZerosFirst, silence };

    /** orderSensitive: large values that cancel and small ones that they swallow, so that their
        sum depends on the order they are added in, differing by channel and sample, and every
        fifth input a block marked clear; orderSensitiveOneLate: the same, the small values also
        changing from block to block, with input lateInput rendering some milliseconds after the
        others (so that the threads adding the results wait for it, not reading the block before's);
        negativeZerosFirst: -0 from the first input, blocks marked clear from the others;
        silence: blocks marked clear. */
    struct SummedNode  : public ConstantNode
    {
        SummedNode (int index, float largeValue, Rendered r)
            : ConstantNode (0.0f, 40 + index % 80), input (index), large (largeValue), rendered (r) {}

        static constexpr int lateInput = 9;

        void renderOver (const NodeRenderContext& rc) override
        {
            ConstantNode::renderOver (rc);
            ++blocksRendered;

            if (rendered == Rendered::orderSensitiveOneLate && input == lateInput)
                std::this_thread::sleep_for (std::chrono::milliseconds (3));

            if (rc.destBuffer == nullptr)
                return;

            const bool orderSensitive = rendered == Rendered::orderSensitive || rendered == Rendered::orderSensitiveOneLate;

            if (rendered == Rendered::silence || (rendered == Rendered::negativeZerosFirst && input > 0)
                 || (orderSensitive && input % 5 == 1))
            {
                rc.destBuffer->clear();
                return;
            }

            for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                for (int s = 0; s < rc.bufferNumSamples; ++s)
                    rc.destBuffer->setSample (c, rc.bufferStartSample + s, value (c, s));
        }

        float value (int channel, int sample) const
        {
            if (rendered == Rendered::negativeZerosFirst)
                return -0.0f;

            switch (input % 4)
            {
                case 0:     return large;
                case 2:     return -large;
                default:    return (float) (input + 1) / 3.0f + (float) (channel * 7 + sample) / 64.0f
                                         + (rendered == Rendered::orderSensitiveOneLate ? (float) blocksRendered : 0.0f);
            }
        }

        int blocksRendered = 0;
        const int input;
        const float large;
        const Rendered rendered;
    };
}

namespace
{
    /** A mixer of SummedNodes, every block handed to the threads when multiCPU. */
    std::unique_ptr<MixerAudioNode> makeSummedMixer (bool doublePrecision, bool multiCPU, int numInputs, int blockSize, Rendered rendered)
    {
        auto m = std::make_unique<MixerAudioNode> (doublePrecision, multiCPU);
        m->getHandOffDecision().setAlwaysHandOff (multiCPU);

        for (int i = 0; i < numInputs; ++i)
            m->addInput (new SummedNode (i, doublePrecision ? 1.0e20f : 1.0e8f, rendered));

        NodePrepareInfo info;
        info.blockSizeSamples = blockSize;
        m->prepareAudioNodeToPlay (info);
        return m;
    }

    bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < 2; ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }
}

// The threads add the inputs' results as the mixer's own thread does, sample by sample in input
// order (sums that depend on that order come out the same bit for bit), and into a block marked
// clear the first channel added is copied (a -0 stays -0), the block staying marked clear when
// nothing was added.
TEST (MixerAudioNode, TheThreadsAddTheResultsAsOneThreadDoes)
{
    // Two inputs over many threads: a sum long enough to share, handed out in more runs of
    // samples than the mixer has inputs. One input late: the sum waits for it (its result of
    // the block before, still in its place, would give another sum).
    struct Case { const char* name; bool doublePrecision; int numInputs, numSamples, start; bool earlierContent; Rendered rendered; int threads; };
    const Case cases[] =
    {
        { "float, into a block marked clear",           false, 24,  512,   0, false, Rendered::orderSensitive,      3 },
        { "float, onto earlier content at an offset",   false, 24,  200, 100, true,  Rendered::orderSensitive,      3 },
        { "double, into a block marked clear",          true,  24,  512,   0, false, Rendered::orderSensitive,      3 },
        { "double, onto earlier content at an offset",  true,  24,  200, 100, true,  Rendered::orderSensitive,      3 },
        { "float, a sum too short to share",            false, 24,   40,   0, false, Rendered::orderSensitive,      3 },
        { "float, -0 into a block marked clear",        false,  8,  512,   0, false, Rendered::negativeZerosFirst,  3 },
        { "float, nothing but silence",                 false,  8,  512,   0, false, Rendered::silence,             3 },
        { "float, two inputs over many threads",        false,  2, 2048,  16, true,  Rendered::orderSensitive,      8 },
        { "double, two inputs over many threads",       true,   2, 2048,   0, false, Rendered::orderSensitive,      8 },
        { "float, one input late",                      false, 24,  512,   0, false, Rendered::orderSensitiveOneLate, 3 },
        { "double, one input late",                     true,  24,  512,  16, true,  Rendered::orderSensitiveOneLate, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PoolThreads threads (c.threads);
        std::unique_ptr<MixerAudioNode> mixers[2];

        for (bool multiCPU : { false, true })
            mixers[multiCPU ? 1 : 0] = makeSummedMixer (c.doublePrecision, multiCPU, c.numInputs, juce::jmax (512, c.numSamples), c.rendered);

        ASSERT_TRUE (mixers[1]->isUsingMultipleCPUs());

        for (int block = 0; block < 10; ++block)
        {
            SCOPED_TRACE (block);
            const int total = juce::jmax (600, c.start + c.numSamples + 100);
            Block blockAlone (c.numSamples, c.start, total), blockThreaded (c.numSamples, c.start, total);
            Block* blocks[] = { &blockAlone, &blockThreaded };

            for (int m = 0; m < 2; ++m)
            {
                if (c.earlierContent)
                    for (int s = 0; s < blocks[m]->buffer.getNumSamples(); s += 7)
                        blocks[m]->buffer.setSample (s % 2, s, 0.5f + (float) s);

                mixers[m]->renderAdding (blocks[m]->rc);
            }

            const auto& alone = blockAlone.buffer;
            const auto& threaded = blockThreaded.buffer;
            EXPECT_EQ (threaded.hasBeenCleared(), alone.hasBeenCleared());
            EXPECT_EQ (alone.hasBeenCleared(), c.rendered == Rendered::silence);

            if (c.rendered == Rendered::negativeZerosFirst)
                EXPECT_TRUE (std::signbit (alone.getSample (1, 0))) << "the one-thread mix added the first channel";

            const bool same = sameSamples (alone, threaded);
            EXPECT_TRUE (same) << "the threads' sum differs from one thread's";
            EXPECT_EQ (blockThreaded.midi.size(), c.numInputs);

            if (! same)
                break;
        }
    }
}

// Around the sizes where the inputs' shares and tables change (a table line of 64, one input
// over or under it, many more inputs than threads), the threads' mix is one thread's, bit for bit.
TEST (MixerAudioNode, TheThreadedMixOfAnyTrackCountIsOneThreadsMix)
{
    PoolThreads threads (3);

    for (int numInputs : { 1, 63, 64, 65, 256 })
    {
        for (bool doublePrecision : { false, true })
        {
            SCOPED_TRACE (juce::String (numInputs) + (doublePrecision ? " inputs, double" : " inputs, float"));
            auto alone = makeSummedMixer (doublePrecision, false, numInputs, 512, Rendered::orderSensitive);
            auto threaded = makeSummedMixer (doublePrecision, true, numInputs, 512, Rendered::orderSensitive);
            EXPECT_EQ (threaded->isUsingMultipleCPUs(), numInputs > 1);

            for (int block = 0; block < 8; ++block)
            {
                // Blocks of changing length and place, onto earlier content.
                const int numSamples = block % 2 == 0 ? 512 : 37 + 60 * block, start = 16 * block;
                Block a (numSamples, start, 700), b (numSamples, start, 700);

                for (auto* x : { &a, &b })
                    for (int s = 0; s < 700; s += 5)
                        x->buffer.setSample (s % 2, s, 0.25f * (float) s);

                alone->renderAdding (a.rc);
                threaded->renderAdding (b.rc);

                ASSERT_TRUE (sameSamples (a.buffer, b.buffer)) << "block " << block;
                ASSERT_EQ (b.midi.size(), numInputs);
            }
        }
    }
}

// The processor setting is the user's (or a hand-edited file's): none, one or far more than the
// machine has leaves between no mixer thread and one fewer than its processors, and the mix the same.
TEST (MixerAudioNode, AProcessorCountOfZeroOneOrTenThousandIsClamped)
{
    const int machineCPUs = juce::jmax (1, juce::SystemStats::getNumCpus());
    struct Case { int processors, expectedThreads; };
    const Case cases[] = { { 0, 0 }, { 1, 0 }, { 10000, machineCPUs - 1 }, { 2, juce::jmin (2, machineCPUs) - 1 } };
    const auto savedSetting = GlobalFunctions::getSettingValue (SettingKeys::cpu);
    PoolThreads threads (0);
    auto alone = makeSummedMixer (false, false, 24, 512, Rendered::orderSensitive);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.processors);

        // Straight, and through the setting as the device manager reads it.
        MixerAudioNode::updateNumCPUs (c.processors);
        EXPECT_EQ (MultiCPU::MixerThreadPool::getInstance().getNumThreads(), c.expectedThreads);

        GlobalFunctions::setSettingValue (SettingKeys::cpu, c.processors);
        MixerAudioNode::updateNumCPUs (GlobalFunctions::getNumberOfCPUsToUse());
        EXPECT_EQ (MultiCPU::MixerThreadPool::getInstance().getNumThreads(), c.expectedThreads);

        auto threaded = makeSummedMixer (false, true, 24, 512, Rendered::orderSensitive);
        EXPECT_EQ (threaded->isUsingMultipleCPUs(), c.expectedThreads > 0);
        Block a (512), b (512);
        alone->renderAdding (a.rc);
        threaded->renderAdding (b.rc);
        EXPECT_TRUE (sameSamples (a.buffer, b.buffer));
    }

    if (savedSetting.isVoid())
        GlobalFunctions::removeSettingValue (SettingKeys::cpu);
    else
        GlobalFunctions::setSettingValue (SettingKeys::cpu, savedSetting);
}

TEST (MixerAudioNode, MultiCPUWithoutDestinationStillCollectsAllMidi)
{
    PoolThreads threads (3);
    auto mixer = makeMixer (true, true, 10);

    Block b;
    b.rc.destBuffer = nullptr;
    b.midi.add (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1));
    mixer->renderAdding (b.rc);

    EXPECT_EQ (b.midi.size(), 11);
    EXPECT_EQ (b.midi.getReference (0).getNoteNumber(), 1);
}

TEST (MixerAudioNode, SingleInputPassesRenderOverStraightThrough)
{
    MixerAudioNode mixer (true, false);
    auto* input = new ConstantNode (0.25f);
    mixer.addInput (input);
    mixer.prepareAudioNodeToPlay ({});

    Block b (64);
    mixer.renderOver (b.rc);
    EXPECT_EQ (input->numRenderOver, 1);
    EXPECT_EQ (input->numRenderAdding, 0);
    EXPECT_EQ (b.buffer.getSample (0, 0), 0.25f);
}

TEST (MixerAudioNode, SilentSingleInputIsStillRendered)
{
    struct Case { const char* name; int numInputs; int expectedRenders; };
    const Case cases[] = { { "one input renders", 1, 1 }, { "two inputs do not", 2, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MixerAudioNode mixer (false, false);
        juce::Array<ConstantNode*> nodes;

        for (int i = 0; i < c.numInputs; ++i)
        {
            auto* n = new ConstantNode (0.0f, -1, false);
            nodes.add (n);
            mixer.addInput (n);
        }

        Block b (64);
        mixer.renderAdding (b.rc);

        for (auto* n : nodes)
            EXPECT_EQ (n->numRenderAdding, c.expectedRenders);
    }
}

TEST (MixerAudioNode, RenderOverReplacesTheBlock)
{
    auto mixer = makeMixer (false, false, 3);
    Block b (32);
    b.buffer.getWritePointer (0)[0] = 100.0f;
    b.midi.add (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1));

    mixer->renderOver (b.rc);
    EXPECT_EQ (b.buffer.getSample (0, 0), expectedSample (3, 0, 0.0f));
    EXPECT_EQ (b.midi.size(), 3);
}

TEST (MixerAudioNode, PurgeDropsInputsThatProduceNothingKept)
{
    MixerAudioNode mixer (false, false);
    bool audioGone = false, midiGone = false;
    auto* audio = new ConstantNode (1.0f, -1, true);
    auto* midiOnly = new ConstantNode (0.0f, 60, false);
    audio->deletedFlag = &audioGone;
    midiOnly->deletedFlag = &midiGone;
    mixer.addInput (audio);
    mixer.addInput (midiOnly);
    mixer.addInput (nullptr);
    EXPECT_EQ (mixer.getNumInputs(), 2);

    EXPECT_TRUE (mixer.purgeSubNodes (true, false));
    EXPECT_FALSE (audioGone);
    EXPECT_TRUE (midiGone);
    EXPECT_FALSE (mixer.purgeSubNodes (false, true));
    EXPECT_TRUE (audioGone);
}

TEST (MixerAudioNode, ZeroThreadsFallsBackToOneThread)
{
    PoolThreads threads (0);
    MixerAudioNode::updateNumCPUs (1);
    EXPECT_EQ (MultiCPU::MixerThreadPool::getInstance().getNumThreads(), 0);

    auto mixer = makeMixer (false, true, 4);
    EXPECT_FALSE (mixer->isUsingMultipleCPUs());

    MixerAudioNode::updateNumCPUs (3);
    EXPECT_EQ (MultiCPU::MixerThreadPool::getInstance().getNumThreads(), 2);
    MixerAudioNode::updateNumCPUs (-4);
    EXPECT_EQ (MultiCPU::MixerThreadPool::getInstance().getNumThreads(), 0);
}

namespace
{
    using Clock = std::chrono::steady_clock;

    /** The first time a thread other than the owner renders it, it stays stuck, as a plug-in
        stuck in its processing would, until the test lets it go (or 20 s have passed). */
    struct StallingNode  : public ConstantNode
    {
        using ConstantNode::ConstantNode;

        void renderOver (const NodeRenderContext& rc) override
        {
            if (std::this_thread::get_id() == owner)
            {
                tookItMyself = true;
            }
            else if (! stalled.exchange (true))
            {
                const auto giveUp = Clock::now() + std::chrono::seconds (20);

                while (! release && Clock::now() < giveUp)
                    std::this_thread::yield();

                stallOver = true;
            }

            ConstantNode::renderOver (rc);
        }

        std::thread::id owner;
        std::atomic<bool> stalled { false }, stallOver { false }, release { false }, tookItMyself { false };
    };

    /** On the owner's thread, waits until a mixer thread has taken the stalling input (or the
        owner took it itself this block): the owner cannot race through every input alone, so a
        mixer thread takes the last one however the machine schedules them. */
    template <typename Awaited>
    struct GatedNode  : public ConstantNode
    {
        GatedNode (float v, int note, Awaited& s)  : ConstantNode (v, note), staller (s) {}

        void renderOver (const NodeRenderContext& rc) override
        {
            const auto giveUp = Clock::now() + std::chrono::seconds (10);

            if (std::this_thread::get_id() == staller.owner)
                while (! staller.stalled && ! staller.tookItMyself && Clock::now() < giveUp)
                    std::this_thread::yield();

            ConstantNode::renderOver (rc);
        }

        Awaited& staller;
    };

    /** Every sample of the block is makeMixer's sum over its first numInputs inputs. */
    bool holdsTheSum (const Block& b, int numInputs)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b.rc.bufferNumSamples; ++i)
                if (b.buffer.getSample (c, b.rc.bufferStartSample + i) != expectedSample (numInputs, i, 0.0f))
                    return false;

        return true;
    }
}

// A thread stuck in one input holds up only the block that waits for that input: other mixers go
// on with the other threads meanwhile, and the next blocks are whole once it is back.
TEST (MixerAudioNode, AStuckMixerThreadDoesNotHoldUpOtherBlocks)
{
    PoolThreads threads (3);

    // makeMixer's eight inputs, the last one stalling and the others gated on the owner's thread.
    auto stuck = std::make_unique<MixerAudioNode> (false, true);
    stuck->getHandOffDecision().setAlwaysHandOff (true);
    auto* staller = new StallingNode (8 * 0.125f, 47);

    for (int i = 0; i < 7; ++i)
        stuck->addInput (new GatedNode ((float) (i + 1) * 0.125f, 40 + i, *staller));

    stuck->addInput (staller);
    NodePrepareInfo info;
    info.blockSizeSamples = 512;    // a job sized for the blocks, or they stay on one thread
    stuck->prepareAudioNodeToPlay (info);
    auto other = makeMixer (false, true, 8);

    // Blocks of the stuck mixer on a thread of their own until a mixer thread has taken the
    // stalling input, and a few after it came back.
    std::atomic<bool> stuckBlocksWhole { true };
    std::promise<void> ownerKnown;
    auto ownerSet = ownerKnown.get_future();

    auto stuckBlocks = std::async (std::launch::async, [&]
    {
        staller->owner = std::this_thread::get_id();
        ownerKnown.set_value();

        for (int block = 0; block < 2000 && ! staller->stalled; ++block)
        {
            staller->tookItMyself = false;
            Block b (256);
            stuck->renderAdding (b.rc);
            stuckBlocksWhole = stuckBlocksWhole && holdsTheSum (b, 8);
        }

        for (int block = 0; block < 5; ++block)
        {
            Block b (256);
            stuck->renderAdding (b.rc);
            stuckBlocksWhole = stuckBlocksWhole && holdsTheSum (b, 8);
        }
    });

    ownerSet.wait();
    const auto deadline = Clock::now() + std::chrono::seconds (30);

    while (! staller->stalled && Clock::now() < deadline)
        std::this_thread::yield();

    ASSERT_TRUE (staller->stalled.load()) << "no mixer thread ever took the stalling input";

    for (int block = 0; block < 20; ++block)
    {
        Block b (256);
        other->renderAdding (b.rc);
        EXPECT_TRUE (holdsTheSum (b, 8)) << block;
    }

    // Had the other mixer's blocks waited for the stuck thread they would only have ended when it
    // gave up by itself.
    EXPECT_FALSE (staller->stallOver.load()) << "the other mixer's blocks waited for the stuck thread";
    staller->release = true;

    ASSERT_EQ (stuckBlocks.wait_for (std::chrono::seconds (60)), std::future_status::ready) << "deadlocked";
    EXPECT_TRUE (staller->stallOver.load());
    EXPECT_TRUE (stuckBlocksWhole.load());
}

namespace
{
    /** On a thread other than the owner's it works for a while first, as a heavy chain would,
        holding that thread ("stalled" while it does); the owner, with nothing left of its own,
        waits for it. */
    struct SlowOnAMixerThreadNode  : public ConstantNode
    {
        using ConstantNode::ConstantNode;

        void renderOver (const NodeRenderContext& rc) override
        {
            if (std::this_thread::get_id() == owner)
            {
                tookItMyself = true;
            }
            else
            {
                stalled = true;

                for (const auto end = Clock::now() + work; Clock::now() < end;)
                {}
            }

            ConstantNode::renderOver (rc);
        }

        std::thread::id owner;
        std::chrono::microseconds work { 0 };
        std::atomic<bool> stalled { false }, tookItMyself { false };
    };

    /** The calling thread's voluntary context switches so far: each is a sleep. */
    long sleepsOfThisThread()
    {
        rusage u {};
        ::getrusage (RUSAGE_THREAD, &u);
        return u.ru_nvcsw;
    }

    /** The CPU time the calling thread has had so far. */
    std::chrono::microseconds cpuTimeOfThisThread()
    {
        timespec t {};
        ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds (t.tv_sec) + std::chrono::duration_cast<std::chrono::microseconds> (std::chrono::nanoseconds (t.tv_nsec));
    }
}

// The thread that renders the mix, left waiting for an input still rendering on a mixer thread,
// keeps its core through a wait as long as a block's last inputs take: a core it gave up in
// mid-block can take milliseconds to come back on a virtual machine, by when the block is late.
// Only an input that holds it far longer puts it to sleep.
TEST (MixerAudioNode, TheMixWaitsForItsLastInputsAwakeAndSleepsOnlyThroughALongStall)
{
    PoolThreads threads (1);

    struct Case { std::chrono::microseconds work; bool sleepsInMostBlocks; };

    for (const auto c : { Case { std::chrono::microseconds (100), false }, Case { std::chrono::microseconds (20000), true } })
    {
        // makeMixer's eight inputs: the mixer thread's share starts with the slow one, and the
        // owner's share waits until that is taken, so the owner never takes it itself.
        MixerAudioNode mixer (false, true);
        mixer.getHandOffDecision().setAlwaysHandOff (true);
        auto* slow = new SlowOnAMixerThreadNode (5 * 0.125f, 44);
        slow->work = c.work;
        slow->owner = std::this_thread::get_id();

        for (int i = 0; i < 8; ++i)
            mixer.addInput (i == 4 ? (AudioNode*) slow : new GatedNode ((float) (i + 1) * 0.125f, 40 + i, *slow));

        NodePrepareInfo info;
        info.blockSizeSamples = 512;
        mixer.prepareAudioNodeToPlay (info);

        int blocks = 0, blocksSlept = 0, blocksSpunThrough = 0;

        for (int block = 0; block < 30; ++block)
        {
            slow->stalled = false;
            slow->tookItMyself = false;
            Block b (256);
            const auto sleepsBefore = sleepsOfThisThread();
            const auto cpuBefore = cpuTimeOfThisThread();
            mixer.renderAdding (b.rc);
            const auto slept = sleepsOfThisThread() > sleepsBefore;
            // By its CPU time, not by its sleeps: on a full machine the mixer thread may run on the
            // owner's own core and hold it off through the stall, when it needs no sleep.
            const auto spunThrough = cpuTimeOfThisThread() - cpuBefore > c.work / 2;
            ASSERT_TRUE (holdsTheSum (b, 8)) << block;

            // The first blocks warm the thread up; a block the owner took whole waited for nobody.
            if (block >= 5 && slow->stalled && ! slow->tookItMyself)
            {
                ++blocks;
                blocksSlept += slept ? 1 : 0;
                blocksSpunThrough += spunThrough ? 1 : 0;
            }
        }

        ASSERT_GE (blocks, 10) << "the mixer thread took the slow input in too few blocks";

        if (c.sleepsInMostBlocks)
        {
            EXPECT_LT (blocksSpunThrough, blocks / 2) << "the owner spun through a " << c.work.count() << " us stall";
        }
        else
        {
            EXPECT_LT (blocksSlept, blocks / 2) << "the owner slept waiting " << c.work.count() << " us";
        }
    }
}

namespace
{
    /** Renders a node that another part of the tree owns: a tree that reaches it twice. */
    struct BorrowingNode  : public fervaline_engine::AudioNode
    {
        explicit BorrowingNode (AudioNode& n)  : lent (n) {}

        void getNodeProperties (NodeProperties& p) override         { lent.getNodeProperties (p); }
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override {}
        bool purgeSubNodes (bool, bool) override                    { return true; }
        void releaseResources() override                            {}
        void visitNodes (Visitor& v) override                       { v.visit (this); lent.visitNodes (v); }
        bool isReadyToRender() override                             { return true; }
        void renderOver (const NodeRenderContext& rc) override      { lent.renderOver (rc); }
        void renderAdding (const NodeRenderContext& rc) override    { lent.renderAdding (rc); }

        AudioNode& lent;
    };
}

TEST (MixerAudioNode, ATreeThatReachesANodeTwiceIsMixedOnOneThread)
{
    PoolThreads threads (3);
    fervaline_test::LogCapture log;

    MixerAudioNode mixer (false, true);
    mixer.getHandOffDecision().setAlwaysHandOff (true);
    auto* shared = new ConstantNode (0.125f, 40);
    mixer.addInput (shared);
    mixer.addInput (new BorrowingNode (*shared));
    mixer.addInput (new ConstantNode (0.25f, 41));
    mixer.prepareAudioNodeToPlay ({});

    EXPECT_FALSE (mixer.isUsingMultipleCPUs());
    EXPECT_TRUE (log.contains ("*** ERROR: a playback graph reaches one of its nodes twice")) << log.getLines().joinIntoString ("\n");

    Block b (64);
    mixer.renderAdding (b.rc);
    EXPECT_EQ (b.buffer.getSample (0, 10), (0.125f + 10 / 1024.0f) * 2.0f + 0.25f + 10 / 1024.0f);
}

namespace
{
    /** What a mixer's inputs did in one block, in the order they did it (any thread). */
    struct BlockLog
    {
        struct Entry
        {
            int input = -1;
            bool prepared = false, onMixerThread = false;
            std::thread::id thread;
            double streamStart = 0.0;
        };

        void add (int input, bool prepared, const NodeRenderContext& rc)
        {
            const bool onMixerThread = MultiCPU::MixerThreadPool::isMixerThread();

            if (prepared && onMixerThread)
                ++preparedOnMixerThreads;

            const int i = numEntries++;

            if (i < maxEntries)
                entries[i] = { input, prepared, onMixerThread, std::this_thread::get_id(), rc.streamTime.getStart() };
        }

        void clear()
        {
            numEntries = 0;
            preparedOnMixerThreads = 0;
        }

        static constexpr int maxEntries = 64;
        Entry entries[maxEntries];
        std::atomic<int> numEntries { 0 }, preparedOnMixerThreads { 0 };
    };

    /** A constant input that logs its prepares and renders. While the mixer hands the inputs
        out, its prepare on the mixer's own thread waits until a mixer thread has prepared one,
        so that the threads take part however the machine schedules them. */
    struct LoggingNode  : public ConstantNode
    {
        LoggingNode (int i, BlockLog& l, bool shared)
            : ConstantNode ((float) (i + 1) * 0.125f, 40 + i), index (i), log (l), sharesState (shared) {}

        void prepareForNextBlock (const NodeRenderContext& rc) override
        {
            const auto giveUp = Clock::now() + std::chrono::seconds (10);

            if (! MultiCPU::MixerThreadPool::isMixerThread())
                while (MultiCPU::MixerThreadPool::getInstance().isBlockInProgress()
                        && log.preparedOnMixerThreads == 0 && Clock::now() < giveUp)
                    std::this_thread::yield();

            log.add (index, true, rc);
            ConstantNode::prepareForNextBlock (rc);
        }

        bool preparesSharedState() override     { return sharesState; }

        void renderOver (const NodeRenderContext& rc) override
        {
            log.add (index, false, rc);
            ConstantNode::renderOver (rc);
        }

        const int index;
        BlockLog& log;
        const bool sharesState;
    };

    /** Passes everything to its input (the shared state lies one level down). */
    struct PlainWrapper  : public SingleInputAudioNode
    {
        using SingleInputAudioNode::SingleInputAudioNode;
    };
}

// The inputs of a block handed to the threads are prepared on the threads as well, each once, by
// the thread that renders it and just before it renders, with the context the block was prepared
// with; an input that reaches shared state when preparing (at any depth) keeps every prepare of
// its mixer on the mixer's own thread, in input order and before any renders, and so does a
// block whose render cannot go to the threads after all (larger than the threads' blocks).
TEST (MixerAudioNode, InputsArePreparedOnTheThreadsUnlessOneSharesState)
{
    PoolThreads threads (3);
    constexpr int numInputs = 8;

    struct Case { const char* name; int sharedInput; bool wrapped; int renderedSamples; bool onThreads; };
    const Case cases[] =
    {
        { "no input shares state",               -1, false, 256, true },
        { "one input shares state",               5, false, 256, false },
        { "a node below an input shares state",   2, true,  256, false },
        { "the render is too large for the threads", -1, false, 1024, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BlockLog log;
        MixerAudioNode mixer (false, true);
        mixer.getHandOffDecision().setAlwaysHandOff (true);

        for (int i = 0; i < numInputs; ++i)
        {
            auto* node = new LoggingNode (i, log, i == c.sharedInput);
            mixer.addInput (c.wrapped ? static_cast<AudioNode*> (new PlainWrapper (node)) : node);
        }

        NodePrepareInfo info;
        info.blockSizeSamples = 512;
        mixer.prepareAudioNodeToPlay (info);
        ASSERT_TRUE (mixer.isUsingMultipleCPUs());
        EXPECT_EQ (mixer.isPreparingOnThreads(), c.sharedInput < 0);

        for (int block = 0; block < 5; ++block)
        {
            SCOPED_TRACE (block);
            log.clear();

            // Prepared for a place of its own, so that a prepare with the render's context shows.
            Block prepared (256);
            prepared.rc.streamTime = { 1.0 + block, 1.0 + block + 256 / 48000.0 };
            Block b (c.renderedSamples, 0, 1100);
            mixer.prepareForNextBlock (prepared.rc);
            mixer.renderAdding (b.rc);
            EXPECT_TRUE (holdsTheSum (b, numInputs));

            ASSERT_EQ (log.numEntries.load(), 2 * numInputs);
            int timesPrepared[numInputs] {};
            int preparedAt[numInputs] {};

            for (int e = 0; e < 2 * numInputs; ++e)
            {
                const auto& entry = log.entries[e];

                if (entry.prepared)
                {
                    ++timesPrepared[entry.input];
                    preparedAt[entry.input] = e;
                    EXPECT_EQ (entry.streamStart, prepared.rc.streamTime.getStart()) << "input " << entry.input;

                    if (! c.onThreads)
                    {
                        EXPECT_EQ (entry.input, e);
                        EXPECT_FALSE (entry.onMixerThread) << "input " << entry.input;
                    }
                }
                else if (timesPrepared[entry.input] == 0)
                {
                    ADD_FAILURE() << "input " << entry.input << " rendered before it was prepared";
                }
                else if (c.onThreads)
                {
                    EXPECT_EQ (entry.thread, log.entries[preparedAt[entry.input]].thread)
                        << "input " << entry.input << " was prepared on another thread than its render's";
                }
            }

            for (int i = 0; i < numInputs; ++i)
                EXPECT_EQ (timesPrepared[i], 1) << "input " << i;

            if (c.onThreads)
            {
                EXPECT_GT (log.preparedOnMixerThreads.load(), 0);
            }
        }
    }
}

TEST (MixerAudioNode, AMixerThreadThatCannotStartLeavesMixingOnOneThread)
{
    PoolThreads threads (0);
    fervaline_test::LogCapture log;
    MultiCPU::MixerThreadPool::setThreadStartsFailForTests (true);
    MixerAudioNode::updateNumCPUs (4);
    MultiCPU::MixerThreadPool::setThreadStartsFailForTests (false);

    EXPECT_EQ (MultiCPU::MixerThreadPool::getInstance().getNumThreads(), 0);
    EXPECT_TRUE (log.contains ("*** ERROR: couldn't start mixer thread 1 of 3: mixing stays on one thread"))
        << log.getLines().joinIntoString ("\n");

    auto mixer = makeMixer (false, true, 6);
    EXPECT_FALSE (mixer->isUsingMultipleCPUs());
    Block b (128);
    mixer->renderAdding (b.rc);
    EXPECT_TRUE (holdsTheSum (b, 6));
}

//==============================================================================
namespace
{
    /** Blocks that take `alone` seconds on one thread and `withHelpers` on the threads (plus
        `wakeUp` for the first block handed off after one alone, which finds the threads asleep):
        how many of `numBlocks` the decision hands to the threads (withoutDeadline: an offline
        render's blocks). */
    int countHandOffs (MixerHandOffDecision& d, double alone, double withHelpers, int numBlocks, double wakeUp = 0.0,
                       bool withoutDeadline = false)
    {
        int handedOff = 0;
        bool threadsAwake = false;

        for (int i = 0; i < numBlocks; ++i)
        {
            if (d.shouldHandOff (3, withoutDeadline))
            {
                d.renderedWithHelpers (withHelpers + (threadsAwake ? 0.0 : wakeUp));
                threadsAwake = true;
                ++handedOff;
            }
            else
            {
                d.renderedAlone (alone);
                threadsAwake = false;
            }
        }

        return handedOff;
    }
}

// The threads take a block only when its measured work is worth it, and give it back when they
// lose; the way not taken is tried less often each time it loses.
TEST (MixerHandOffDecision, HandsOffOnlyWhatTheThreadsRenderFaster)
{
    {
        SCOPED_TRACE ("small blocks stay on one thread, however fast the threads would be");
        MixerHandOffDecision d;
        EXPECT_EQ (countHandOffs (d, 15.0e-6, 1.0e-6, 10000), 0);
    }

    {
        SCOPED_TRACE ("large blocks go to threads that render them faster");
        MixerHandOffDecision d;
        EXPECT_GT (countHandOffs (d, 1.0e-3, 0.3e-3, 10000), 9900);
    }

    {
        SCOPED_TRACE ("large blocks go to the threads even though the first block of each trial wakes them");
        MixerHandOffDecision d;
        EXPECT_GT (countHandOffs (d, 1.0e-3, 0.3e-3, 10000, 1.0e-3), 9900);
    }

    {
        SCOPED_TRACE ("threads that are slower get only the rare trial");
        MixerHandOffDecision d;
        EXPECT_LT (countHandOffs (d, 1.0e-3, 2.0e-3, 10000), 100);
    }

    {
        SCOPED_TRACE ("without helpers nothing is handed off");
        MixerHandOffDecision d;
        d.renderedAlone (1.0);
        EXPECT_FALSE (d.shouldHandOff (0));
    }

    {
        SCOPED_TRACE ("work that grows is handed off soon after");
        MixerHandOffDecision d;
        countHandOffs (d, 1.0e-3, 2.0e-3, 10000);    // the threads lost, and trials are rare now
        countHandOffs (d, 4.0e-3, 2.0e-3, 200);
        EXPECT_GT (countHandOffs (d, 4.0e-3, 2.0e-3, 1000), 960);
    }

    {
        SCOPED_TRACE ("threads slowed for a moment (a loaded machine) win the blocks back soon, however long they had won");
        for (int blocksWon : { 1000, 2500, 4000 })
        {
            MixerHandOffDecision d;
            countHandOffs (d, 1.0e-3, 0.3e-3, blocksWon);
            countHandOffs (d, 1.0e-3, 3.0e-3, 20);
            EXPECT_GT (countHandOffs (d, 1.0e-3, 0.3e-3, 300), 200) << blocksWon;
        }
    }

    {
        SCOPED_TRACE ("single stalled blocks with the threads do not give the blocks back");
        MixerHandOffDecision d;
        countHandOffs (d, 1.0e-3, 0.3e-3, 1000);
        int handedOff = 0;

        for (int i = 0; i < 100; ++i)
            handedOff += countHandOffs (d, 1.0e-3, i % 3 == 0 ? 5.0e-3 : 0.3e-3, 1);

        EXPECT_GT (handedOff, 90);
    }

    {
        SCOPED_TRACE ("threads that turn slow give the blocks back");
        MixerHandOffDecision d;
        countHandOffs (d, 1.0e-3, 0.3e-3, 1000);
        countHandOffs (d, 1.0e-3, 3.0e-3, 500);
        EXPECT_LT (countHandOffs (d, 1.0e-3, 3.0e-3, 10000), 100);
    }
}

// An offline render's blocks have no deadline: the threads keep them while they are not slower
// than one thread, and threads that lose are tried again every few hundred blocks, so that
// neither a stretch of load nor threads that lose every block decide the rest of a render.
TEST (MixerHandOffDecision, HandsOfflineBlocksToTheThreadsWhileTheyAreNotSlower)
{
    struct Case { const char* what; double alone, withHelpers; int minHandedOff, maxHandedOff; };

    const Case cases[] =
    {
        { "small blocks stay on one thread",                    15.0e-6, 1.0e-6,    0,    0 },
        { "large blocks go to threads that are faster",         1.0e-3,  0.3e-3, 9900, 9993 },
        { "blocks a little faster with the threads go to them", 1.0e-3,  0.9e-3, 9900, 9993 },
        { "blocks just worth a trial go to faster threads",     MixerHandOffDecision::minWorkForTrial, 20.0e-6, 9900, 9993 },
        { "threads that are slower get only their trials",      1.0e-3,  1.3e-3,  150,  500 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MixerHandOffDecision d;
        const int handedOff = countHandOffs (d, c.alone, c.withHelpers, 10000, 1.0e-3, true);
        EXPECT_GE (handedOff, c.minHandedOff);
        EXPECT_LE (handedOff, c.maxHandedOff);
    }

    {
        SCOPED_TRACE ("threads slower for a long stretch win the blocks back within a few hundred");
        MixerHandOffDecision d;
        countHandOffs (d, 1.0e-3, 0.3e-3, 2000, 1.0e-3, true);
        countHandOffs (d, 1.0e-3, 3.0e-3, 1500, 1.0e-3, true);
        EXPECT_GT (countHandOffs (d, 1.0e-3, 0.3e-3, 600, 1.0e-3, true), 300);
    }

    {
        SCOPED_TRACE ("live blocks are tried less often: after the same stretch they wait longer (the control)");
        MixerHandOffDecision d;
        countHandOffs (d, 1.0e-3, 0.3e-3, 2000, 1.0e-3);
        countHandOffs (d, 1.0e-3, 3.0e-3, 1500, 1.0e-3);
        EXPECT_LT (countHandOffs (d, 1.0e-3, 0.3e-3, 600, 1.0e-3), 300);
    }

    {
        SCOPED_TRACE ("without helpers nothing is handed off");
        MixerHandOffDecision d;
        countHandOffs (d, 1.0e-3, 0.3e-3, 100, 0.0, true);
        EXPECT_FALSE (d.shouldHandOff (0, true));
    }

    {
        SCOPED_TRACE ("live blocks after an offline render are decided by their trials again");
        MixerHandOffDecision d;
        countHandOffs (d, 1.0e-3, 2.0e-3, 1000, 0.0, true);
        EXPECT_LT (countHandOffs (d, 1.0e-3, 2.0e-3, 10000), 100);
    }
}

//==============================================================================
// Each round of a job hands every input out once, a thread's own share first (in order, so
// that its chains stay on it from block to block), then the others' shares from their ends.
TEST (MixerRenderJob, TakesEachInputOncePerRoundOwnShareFirst)
{
    constexpr int numInputs = 10, numThreadSlots = 4;
    std::vector<AudioNode*> inputs (numInputs, nullptr);
    MultiCPU::MixerRenderJob job;
    job.prepare (inputs.data(), numInputs, 2, 16);

    struct Case { int slot; std::vector<int> order; };

    // Shares of 10 inputs over 4 slots: 0-1, 2-4, 5-6, 7-9.
    const Case cases[] = {
        { 0, { 0, 1, 9, 8, 7, 6, 5, 4, 3, 2 } },
        { 1, { 2, 3, 4, 9, 8, 7, 6, 5, 1, 0 } },
        { 3, { 7, 8, 9, 6, 5, 4, 3, 2, 1, 0 } },
        { 7, { 7, 8, 9, 6, 5, 4, 3, 2, 1, 0 } },   // a slot past the last counts as the last
    };

    for (const auto& c : cases)
    {
        job.startRound();
        std::vector<int> taken;

        for (int i = 0; i < numInputs; ++i)
            taken.push_back (job.takeInput (c.slot, numThreadSlots));

        EXPECT_EQ (taken, c.order) << "slot " << c.slot;
        EXPECT_EQ (job.takeInput (c.slot, numThreadSlots), -1) << "an input handed out twice in one round";
    }

    // Takers of every share at once: each input exactly once per round.
    for (int round = 0; round < 200; ++round)
    {
        job.startRound();
        std::atomic<int> counts[numInputs] {};
        std::vector<std::thread> takers;

        for (int slot = 0; slot < numThreadSlots; ++slot)
            takers.emplace_back ([&, slot]
            {
                // Bounded: a job that never runs out would otherwise hang the test.
                for (int n = 0, i; n <= numInputs && (i = job.takeInput (slot, numThreadSlots)) >= 0; ++n)
                    ++counts[i];
            });

        for (auto& t : takers)
            t.join();

        for (int i = 0; i < numInputs; ++i)
            ASSERT_EQ (counts[i].load(), 1) << "input " << i << ", round " << round;
    }
}
