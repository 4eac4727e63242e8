#pragma once

// What the allocation probes build their chains from: a source node, a node that widens its
// buffer the way a careless effect would (the probes' control case), and a loop that renders
// blocks one after another as a device callback would.

#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>
#include <fervaline_engine/playback/fervaline_PlayHead.h>

/** A source of audio and MIDI at the head of a probe's chain; its renderOver says what it plays. */
struct ProbeSource  : public fervaline_engine::AudioNode
{
    explicit ProbeSource (int channels) : numChannels (channels) {}

    void getNodeProperties (fervaline_engine::NodeProperties& p) override     { p.hasAudio = p.hasMidi = true; p.numberOfChannels = numChannels; }
    void prepareAudioNodeToPlay (const fervaline_engine::NodePrepareInfo&) override {}
    bool purgeSubNodes (bool, bool) override                { return true; }
    void releaseResources() override                        {}
    void visitNodes (Visitor& v) override                   { v.visit (this); }
    bool isReadyToRender() override                         { return true; }
    void renderAdding (const fervaline_engine::NodeRenderContext& rc) override { renderAddingUsingRenderOver (rc); }

    const int numChannels;
};

/** A steady level and four note-ons in every block. */
struct SteadyProbeSource  : public ProbeSource
{
    using ProbeSource::ProbeSource;

    void renderOver (const fervaline_engine::NodeRenderContext& rc) override
    {
        rc.clearMidiBuffer();

        if (rc.destBuffer != nullptr)
            for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (rc.destBuffer->getWritePointer (c, rc.bufferStartSample), 0.125f, rc.bufferNumSamples);

        if (rc.midiBuffer != nullptr)
            for (int i = 0; i < 4; ++i)
                rc.midiBuffer->add (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100)
                                      .withTimeStamp (rc.streamTime.getLength() * i / 4.0));
    }
};

/** Widens its buffer with AudioBuffer::setSize, as a node without the chain's channel room would
    have to: the probes' control case, which must be caught allocating. */
struct SetSizeWidener  : public fervaline_engine::AudioNode
{
    explicit SetSizeWidener (fervaline_engine::AudioNode* in) : input (in) {}

    void getNodeProperties (fervaline_engine::NodeProperties& p) override     { input->getNodeProperties (p); p.numberOfChannels = 2; }
    void prepareAudioNodeToPlay (const fervaline_engine::NodePrepareInfo& i) override { input->prepareAudioNodeToPlay (i); }
    bool purgeSubNodes (bool a, bool m) override            { return input->purgeSubNodes (a, m); }
    void releaseResources() override                        { input->releaseResources(); }
    void visitNodes (Visitor& v) override                   { v.visit (this); input->visitNodes (v); }
    bool isReadyToRender() override                         { return true; }
    void renderAdding (const fervaline_engine::NodeRenderContext& rc) override { renderAddingUsingRenderOver (rc); }

    void renderOver (const fervaline_engine::NodeRenderContext& rc) override
    {
        input->renderOver (rc);
        rc.destBuffer->setSize (2, rc.destBuffer->getNumSamples(), true, false, false);
    }

    std::unique_ptr<fervaline_engine::AudioNode> input;
};

/** Renders blocks of a prepared chain with a position jump every jumpEvery blocks. The buffers
    are the caller's, sized before counting starts. */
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
