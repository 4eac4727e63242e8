// Counts heap allocations made while a warmed-up chain of the wrapper nodes renders blocks over
// fades, mute ranges and loop wraps, over and adding. Replaces the global allocation functions of
// this process only; prints "mode count" lines.

#include <fervaline_engine/playback/audionodes/fervaline_FadeInOutAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MuteAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_TimedMutingAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_BufferingAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_SidechainSendAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_PreviewLevelAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_PlayHeadAudioNode.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <memory>
#include <vector>

#include "fervaline_AllocationCounter.h"

using namespace fervaline_engine;

namespace
{
    // The innermost node of the chains: a steady stereo signal of 0.125 with no inputs of its own.
    // Its rendering must not allocate, or its allocations would be counted along with those of the
    // wrappers.
    struct Source  : public AudioNode
    {
        void getNodeProperties (NodeProperties& p) override     { p.hasAudio = true; p.numberOfChannels = 2; }
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override {}
        bool purgeSubNodes (bool, bool) override                { return true; }
        void releaseResources() override                        {}
        void visitNodes (Visitor& v) override                   { v.visit (this); }
        bool isReadyToRender() override                         { return true; }
        void renderAdding (const NodeRenderContext& rc) override { renderAddingUsingRenderOver (rc); }

        void renderOver (const NodeRenderContext& rc) override
        {
            // Audio and MIDI are each optional in a context. Only the samples from
            // bufferStartSample on, bufferNumSamples of them, are written, so the rest of the
            // buffer is left alone.
            if (rc.destBuffer != nullptr)
                for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                    juce::FloatVectorOperations::fill (rc.destBuffer->getWritePointer (c, rc.bufferStartSample), 0.125f, rc.bufferNumSamples);

            // clearQuick() empties the array but keeps its storage, whereas clear() would free it
            // and make later additions allocate again.
            if (rc.midiBuffer != nullptr)
                rc.midiBuffer->clearQuick();
        }
    };

    /** The control: a source that allocates while rendering, which the count must catch. */
    struct AllocatingSource  : public Source
    {
        void renderOver (const NodeRenderContext& rc) override
        {
            Source::renderOver (rc);
            // Each call makes one allocation for the int, plus another whenever the vector has to
            // grow. The pointers are kept, so nothing is freed until the node is destroyed.
            kept.push_back (std::make_unique<int> (1));
        }

        std::vector<std::unique_ptr<int>> kept;
    };

    // Builds the chain, warms it up and returns how many allocations were counted over 2000
    // further blocks. The first flag picks renderAdding() or renderOver(); the second swaps in the
    // allocating source.
    long countFor (bool adding, bool control = false)
    {
        SharedLevelMeasurer::Ptr measurer = new SharedLevelMeasurer();
        LevelMeasurer::Client client;
        measurer->addClient (client);

        // Eight quarter-second mutes, one in each second of the 8 second loop: the first is 0.25
        // to 0.5, the last 7.25 to 7.5.
        juce::Array<juce::Range<double>> muteRanges;
        for (int i = 0; i < 8; ++i)
            muteRanges.add ({ i * 1.0 + 0.25, i * 1.0 + 0.5 });

        // Each step wraps the node built so far, so the source is innermost and the
        // PlayHeadAudioNode outermost. From there on everything goes through `top`; `muted` is a
        // separate small chain rendered next to it.
        AudioNode* chain = control ? new AllocatingSource() : new Source();
        chain = new BufferingAudioNode (chain, 2048);
        chain = new SidechainSendAudioNode (chain, ProjectItemID (1, 1));
        chain = new TimedMutingAudioNode (chain, muteRanges);
        chain = new FadeInOutAudioNode (chain, { 0.0, 2.0 }, { 6.0, 8.0 }, sCurveFade, convexFade, true);
        chain = new PreviewLevelAudioNode (chain, measurer);
        std::unique_ptr<AudioNode> top (new PlayHeadAudioNode (chain));
        MuteAudioNode muted (new Source());

        PlayHead playHead;
        playHead.play (0.0, 8.0, true);

        NodeProperties props;
        top->getNodeProperties (props);

        NodePrepareInfo info;
        // 512 is also the length of the output buffer, the context's sample count and the step of
        // the stream time below, so these have to change together.
        info.blockSizeSamples = 512;
        info.playHead = &playHead;
        top->prepareAudioNodeToPlay (info);
        muted.prepareAudioNodeToPlay (info);

        juce::AudioBuffer<float> out (2, 512);
        juce::Array<juce::MidiMessage> midi;
        // Room for 64 messages is reserved before counting starts, so adding up to that many does
        // not make the array grow.
        midi.ensureStorageAllocated (64);

        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.destBuffer = &out;
        rc.bufferNumSamples = 512;
        rc.midiBuffer = &midi;

        auto renderBlocks = [&] (int first, int count)
        {
            for (int b = first; b < first + count; ++b)
            {
                // Both ends are computed from the block index, so each block starts exactly where
                // the last one ended, without accumulated rounding: block 1 runs from about
                // 0.01161 to 0.02322 seconds.
                rc.streamTime = { b * 512 / 44100.0, (b + 1) * 512 / 44100.0 };
                // Only block 0 is a jump. The counted run begins at block 200, straight after the
                // warm-up's block 199, so it is continuous with it.
                rc.continuity = b == 0 ? NodeRenderContext::positionJumped : NodeRenderContext::blockContinuous;
                midi.clearQuick();
                top->prepareForNextBlock (rc);
                muted.prepareForNextBlock (rc);

                if (adding)
                {
                    top->renderAdding (rc);
                    muted.renderAdding (rc);
                }
                else
                {
                    top->renderOver (rc);
                    muted.renderOver (rc);
                }
            }
        };

        renderBlocks (0, 200);   // warm-up: buffers and pools reach their size
        allocations = 0;
        counting = true;
        // 2000 blocks are about 23.2 seconds, nearly three passes of the 8 second loop, so the
        // counted stretch takes in the fades, the mutes and at least two wraps. Counting stops
        // before the clean-up below.
        renderBlocks (200, 2000);
        counting = false;

        // The client is a local variable, so it is taken off the measurer before it goes out of
        // scope.
        measurer->removeClient (client);
        return allocations.load();
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI init;

    std::printf ("over %ld\n", countFor (false));
    std::printf ("adding %ld\n", countFor (true));
    // The control prints 1 or 0 instead of the raw count, which also depends on how the vector
    // grows. A 0 means the counter missed allocations that were made, so the zeros of other modes
    // would prove nothing.
    std::printf ("control %ld\n", countFor (false, true) > 0 ? 1L : 0L);
    return 0;
}
