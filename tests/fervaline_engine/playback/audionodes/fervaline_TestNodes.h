/*
 * A stand-alone audio and MIDI source for node tests, with output that can be predicted from its
 * constructor arguments. Rendering writes a rising pattern and an optional note, and also counts
 * the calls and stores the contexts received, so a test can check both what a parent node produced
 * and how it called its inputs.
 */
#pragma once

#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>

namespace fervaline_test
{

//==============================================================================
/** A source that writes value + index / 1024 into every channel (exact in float and double, so
    that sums do not depend on their order) and one MIDI note stamped with its context's offset. */
class ConstantNode  : public fervaline_engine::AudioNode
{
public:
    ConstantNode (float v, int note = -1, bool audio = true, int channels = 2)
        : value (v), midiNote (note), producesAudio (audio), numChannels (channels) {}

    // Lets a test see that an owner deleted the node; the flag must outlive it.
    ~ConstantNode() override    { if (deletedFlag != nullptr) *deletedFlag = true; }

    void getNodeProperties (fervaline_engine::NodeProperties& p) override
    {
        // Merges into what is already there, so several inputs can report into one object.
        p.hasAudio = p.hasAudio || producesAudio;
        p.hasMidi = p.hasMidi || midiNote >= 0;
        p.numberOfChannels = juce::jmax (p.numberOfChannels, numChannels);
    }

    void prepareAudioNodeToPlay (const fervaline_engine::NodePrepareInfo& info) override  { preparedStartTime = info.startTime; }
    bool purgeSubNodes (bool keepAudio, bool keepMidi) override     { return (keepAudio && producesAudio) || (keepMidi && midiNote >= 0); }
    void releaseResources() override                                {}
    void visitNodes (Visitor& v) override                           { v.visit (this); }
    bool isReadyToRender() override                                 { return true; }
    void prepareForNextBlock (const fervaline_engine::NodeRenderContext&) override  { ++numPrepareForNextBlock; }

    void renderOver (const fervaline_engine::NodeRenderContext& rc) override
    {
        ++numRenderOver;
        lastContext = rc;

        if (rc.destBuffer != nullptr && rc.bufferNumSamples > 0)
        {
            for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
            {
                auto* d = rc.destBuffer->getWritePointer (c, rc.bufferStartSample);

                // The ramp starts again at the first rendered sample, not at the buffer's start:
                // value 0.5 gives 1.0 at i = 512. Without audio it writes zeros, because
                // renderOver has to replace old content.
                for (int i = 0; i < rc.bufferNumSamples; ++i)
                    d[i] = producesAudio ? value + (float) i / 1024.0f : 0.0f;
            }
        }

        if (rc.midiBuffer != nullptr)
        {
            rc.midiBuffer->clearQuick();

            if (midiNote >= 0)
                rc.midiBuffer->add (juce::MidiMessage::noteOn (1, midiNote, (juce::uint8) 100).withTimeStamp (rc.midiBufferOffset));
        }
    }

    void renderAdding (const fervaline_engine::NodeRenderContext& rc) override
    {
        ++numRenderAdding;
        // Kept apart from lastContext, which renderOver sets.
        lastAddingContext = rc;
        renderAddingUsingRenderOver (rc);
    }

    float value;
    int midiNote;
    bool producesAudio;
    int numChannels;
    bool* deletedFlag = nullptr;
    // The counters are atomic, but the contexts are not: read those when no render is running.
    std::atomic<int> numRenderOver { 0 }, numRenderAdding { 0 }, numPrepareForNextBlock { 0 };
    fervaline_engine::NodeRenderContext lastContext, lastAddingContext;
    double preparedStartTime = -1.0;
};

} // namespace fervaline_test
