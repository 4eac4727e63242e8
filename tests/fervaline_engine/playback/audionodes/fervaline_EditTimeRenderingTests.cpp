/*
 * Plays a play head straight and looped through a mixer, a combining node and a clip that writes
 * edit times, and compares every output sample with the time worked out from the stream position.
 * EditWindowDriver calls the clip back with a part of the block and its edit range, so a wrong
 * split at a loop end shows up as wrong samples. The clip also counts the parts flagged as loop
 * starts.
 */
#include <fervaline_engine/playback/audionodes/fervaline_CombiningAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_EditWindowDriver.h>

#include <gtest/gtest.h>
#include <functional>

using namespace fervaline_engine;

namespace
{
    /** A clip stand-in that writes each sample's own edit time, so that the output shows exactly
        which edit time every sample of the block was given. */
    struct EditTimeNode  : public AudioNode
    {
        void getNodeProperties (NodeProperties& p) override     { p.hasAudio = true; p.numberOfChannels = juce::jmax (1, p.numberOfChannels); }
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override {}
        bool purgeSubNodes (bool, bool) override                { return true; }
        void releaseResources() override                        {}
        void visitNodes (Visitor& v) override                   { v.visit (this); }
        bool isReadyToRender() override                         { return true; }
        void renderOver (const NodeRenderContext& rc) override  { renderOverUsingRenderAdding (rc); }

        void renderAdding (const NodeRenderContext& rc) override
        {
            EditWindowDriver::render (rc, [this] (const NodeRenderContext& c, double a, double b)
            {
                if (c.continuity == NodeRenderContext::startsAtLoopStart)
                    ++numLoopStarts;

                // Writes from the part's own start sample, as a part after a loop end begins in
                // mid-block.
                auto* d = c.destBuffer->getWritePointer (0, c.bufferStartSample);

                // The end time b is never written, as it belongs to the next sample: for a block
                // from 0.5 to 0.5625, sample 32 gets 0.53125.
                for (int i = 0; i < c.bufferNumSamples; ++i)
                    d[i] += (float) (a + (b - a) * i / c.bufferNumSamples);
            });
        }

        int numLoopStarts = 0;
    };

    constexpr double rate = 1024.0;     // binary fractions keep every boundary on a sample
    constexpr int blockSize = 64;
}

TEST (EditTimeRendering, EverySampleGetsItsEditTime)
{
    struct Case
    {
        const char* name;
        std::function<void (PlayHead&)> start;
        std::function<double (double streamTime)> expected;
        int expectedLoopStarts;     // the first block starts at the loop start too
    };

    // Each case plays 4096 samples. A 0.5 s loop is 512 samples, giving 8 starts; 0.40625 s is 416
    // samples, or 6.5 blocks, giving starts at 0, 416 and so on to 3744, which is 10.
    const Case cases[] =
    {
        { "linear from 0.5",   [] (PlayHead& p) { p.play (0.5, 100, false); },
                               [] (double t) { return 0.5 + t; }, 0 },
        { "loop 1.0 to 1.5",   [] (PlayHead& p) { p.play (1.0, 1.5, true); },
                               [] (double t) { return 1.0 + std::fmod (t, 0.5); }, 8 },
        { "loop not on block", [] (PlayHead& p) { p.play (1.0, 1.40625, true); },
                               [] (double t) { return 1.0 + std::fmod (t, 0.40625); }, 10 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayHead playHead;
        c.start (playHead);

        MixerAudioNode mixer (true, false);
        auto* track = new CombiningAudioNode();
        auto* clip = new EditTimeNode();
        track->addInput (0.0, 200.0, clip);
        // The mixer owns the track and the track owns the clip, so clip stays valid for the count
        // read at the end.
        mixer.addInput (track);
        mixer.prepareAudioNodeToPlay ({});

        // Reused for every block and not cleared here: the clip adds to it, so renderOver has to
        // replace what it held.
        juce::AudioBuffer<float> out (1, blockSize);
        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.destBuffer = &out;
        rc.bufferNumSamples = blockSize;

        const int numBlocks = 64;   // 4 seconds

        for (int b = 0; b < numBlocks; ++b)
        {
            rc.streamTime = { b * blockSize / rate, (b + 1) * blockSize / rate };
            // Even though the first block is passed in as a jump, the clip must see it as a loop
            // start when looping, and the expected counts include it.
            rc.continuity = b == 0 ? NodeRenderContext::positionJumped : NodeRenderContext::blockContinuous;
            mixer.prepareForNextBlock (rc);
            mixer.renderOver (rc);

            for (int i = 0; i < blockSize; ++i)
            {
                auto t = (b * blockSize + i) / rate;
                // The tolerance is far below the 1 / 1024 s between samples, so being one sample
                // off fails.
                ASSERT_NEAR (out.getSample (0, i), c.expected (t), 1.0e-6) << "block " << b << " sample " << i;
            }
        }

        EXPECT_EQ (clip->numLoopStarts, c.expectedLoopStarts);
    }
}
