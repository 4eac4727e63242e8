#pragma once

// Renders blocks of a prepared node chain one after another, as a device callback would, with a
// position jump every jumpEvery blocks. The buffers are the caller's, sized before counting
// starts, so the rendering itself allocates nothing a probe does not want to see.

#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>
#include <fervaline_engine/playback/fervaline_PlayHead.h>

struct ChainBlocks
{
    fervaline_engine::AudioNode& chain;
    fervaline_engine::PlayHead& playHead;
    juce::AudioBuffer<float>& out;
    juce::Array<juce::MidiMessage>& midi;
    double rate;
    int numChannels, blockSize;
    int jumpEvery;

    /** Each block starts from the caller's buffer shape (a control case may have widened it). */
    bool restoreShape = true;

    void render (int first, int count)
    {
        using fervaline_engine::NodeRenderContext;

        for (int b = first; b < first + count; ++b)
        {
            if (restoreShape)
                out.setSize (numChannels, blockSize, false, false, true);

            NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.destBuffer = &out;
            rc.bufferNumSamples = blockSize;
            rc.midiBuffer = &midi;
            rc.streamTime = { b * blockSize / rate, (b + 1) * blockSize / rate };
            rc.continuity = (b % jumpEvery) == 0 ? NodeRenderContext::positionJumped : NodeRenderContext::blockContinuous;
            chain.prepareForNextBlock (rc);
            chain.renderOver (rc);
        }
    }
};
