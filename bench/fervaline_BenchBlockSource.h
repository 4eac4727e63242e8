#pragma once

#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_NodeRenderContext.h>

namespace fervaline_bench
{

/** A track's source in the mix benches: the same stereo block every time, so that what is
    measured is the chain above it. The block outlives the node. */
struct BlockSource  : public fervaline_engine::AudioNode
{
    explicit BlockSource (const juce::AudioBuffer<float>& b)  : block (b) {}

    void getNodeProperties (fervaline_engine::NodeProperties& p) override   { p.hasAudio = true; p.numberOfChannels = 2; }
    void prepareAudioNodeToPlay (const fervaline_engine::NodePrepareInfo&) override {}
    bool purgeSubNodes (bool, bool) override                                { return true; }
    void releaseResources() override                                        {}
    void visitNodes (Visitor& v) override                                   { v.visit (this); }
    bool isReadyToRender() override                                         { return true; }
    void renderAdding (const fervaline_engine::NodeRenderContext& rc) override { renderAddingUsingRenderOver (rc); }

    void renderOver (const fervaline_engine::NodeRenderContext& rc) override
    {
        for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
            rc.destBuffer->copyFrom (c, rc.bufferStartSample, block, c % block.getNumChannels(), 0, rc.bufferNumSamples);
    }

    const juce::AudioBuffer<float>& block;
};

} // namespace fervaline_bench
