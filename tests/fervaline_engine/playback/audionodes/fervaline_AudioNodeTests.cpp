/*
 * Checks the two adapters that let a node implement one kind of rendering and get the other from
 * it, and a wrapper node that owns a single input. The adapter tests put known audio and MIDI in
 * the buffers first, so the results show whether earlier content was kept or cleared. The wrapper
 * is tried with an input and with none.
 */
#include "fervaline_TestNodes.h"
#include <fervaline_engine/playback/audionodes/fervaline_SingleInputAudioNode.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using fervaline_test::ConstantNode;

TEST (AudioNode, RenderAddingUsingRenderOverKeepsEarlierContent)
{
    struct Case { const char* name; bool withDestination; };
    const Case cases[] = { { "with destination", true }, { "MIDI only", false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConstantNode node (0.25f, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        buffer.setSample (1, 10, 1.0f);
        juce::Array<juce::MidiMessage> midi;
        // The cast picks the overload with a byte velocity; a plain 1 would be ambiguous between
        // that and the float one.
        midi.add (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1));

        NodeRenderContext rc;
        // Without a destination the MIDI must still be merged, which the note checks after the
        // render cover for both cases.
        rc.destBuffer = c.withDestination ? &buffer : nullptr;
        rc.bufferStartSample = 8;
        rc.bufferNumSamples = 16;
        rc.midiBuffer = &midi;

        node.renderAddingUsingRenderOver (rc);

        // Stops the test here if the count is wrong, as the lines below index into the array.
        ASSERT_EQ (midi.size(), 2);
        EXPECT_EQ (midi.getReference (0).getNoteNumber(), 1);
        EXPECT_EQ (midi.getReference (1).getNoteNumber(), 64);

        if (c.withDestination)
        {
            // The block covers samples 8 to 23, so 7 and 24 on either side must stay untouched.
            EXPECT_EQ (buffer.getSample (1, 7), 0.0f);
            EXPECT_EQ (buffer.getSample (0, 8), 0.25f);
            // Sample 10 lies 2 into the block, which gives the 2/1024, and the 1.0 was there
            // before. All the parts are sums of powers of two, so an exact comparison works.
            EXPECT_EQ (buffer.getSample (1, 10), 1.0f + 0.25f + 2.0f / 1024.0f);
            EXPECT_EQ (buffer.getSample (1, 24), 0.0f);
        }
    }
}

TEST (AudioNode, RenderOverUsingRenderAddingClearsFirst)
{
    // Its renderOver goes through the adapter, which calls renderAdding, so renderAdding has to do
    // the real work; calling back to renderOver from there would never end.
    struct AddingNode  : public ConstantNode
    {
        AddingNode()  : ConstantNode (0.5f, 70) {}
        void renderOver (const NodeRenderContext& rc) override   { renderOverUsingRenderAdding (rc); }
        void renderAdding (const NodeRenderContext& rc) override
        {
            // Reads from the start of a 16-sample source, so the block must not be longer than
            // that.
            for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                rc.destBuffer->addFrom (c, rc.bufferStartSample, constant, 0, 0, rc.bufferNumSamples);

            rc.midiBuffer->add (juce::MidiMessage::noteOn (1, midiNote, (juce::uint8) 1));
        }

        juce::AudioBuffer<float> constant { 1, 16 };
    };

    AddingNode node;
    node.constant.clear();
    juce::FloatVectorOperations::fill (node.constant.getWritePointer (0), 0.5f, 16);

    juce::AudioBuffer<float> buffer (1, 16);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 9.0f, 16);
    juce::Array<juce::MidiMessage> midi;
    midi.add (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1));

    NodeRenderContext rc;
    rc.destBuffer = &buffer;
    rc.bufferNumSamples = 16;
    rc.midiBuffer = &midi;
    node.renderOver (rc);

    // Had the 9.0 not been cleared, this would be 9.5, and the earlier note 1 would still be in
    // the list.
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);
    ASSERT_EQ (midi.size(), 1);
    EXPECT_EQ (midi.getReference (0).getNoteNumber(), 70);
}

TEST (SingleInputAudioNode, ForwardsToItsInputOrActsSilentWithoutOne)
{
    bool deleted = false;

    {
        auto* input = new ConstantNode (0.25f, 60);
        input->deletedFlag = &deleted;
        SingleInputAudioNode wrapper (input);

        NodeProperties p;
        wrapper.getNodeProperties (p);
        EXPECT_TRUE (p.hasAudio && p.hasMidi);
        EXPECT_EQ (p.numberOfChannels, 2);
        EXPECT_TRUE (wrapper.purgeSubNodes (false, true));

        struct Counter  : AudioNode::Visitor { int n = 0; void visit (AudioNode*) override { ++n; } } counter;
        wrapper.visitNodes (counter);
        // One visit for the wrapper and one for its input.
        EXPECT_EQ (counter.n, 2);
    }

    EXPECT_TRUE (deleted);

    SingleInputAudioNode empty (nullptr);
    NodeProperties p;
    empty.getNodeProperties (p);
    EXPECT_FALSE (p.hasAudio || p.hasMidi);
    EXPECT_FALSE (empty.purgeSubNodes (true, true));
    EXPECT_TRUE (empty.isReadyToRender());
    EXPECT_EQ (empty.getFilter(), nullptr);
    // There is no result to compare; the test passes if the call returns.
    empty.renderOver ({});
}
