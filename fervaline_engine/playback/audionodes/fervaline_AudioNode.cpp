/*
 * Lets a node implement just one of renderOver and renderAdding and derive the other from it.
 * Routing both through these helpers would make them call each other without end.
 */
#include "fervaline_AudioNode.h"
#include <fervaline_engine/utilities/fervaline_AudioScratchBuffer.h>
#include <fervaline_engine/utilities/fervaline_MidiScratchBuffer.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

namespace fervaline_engine
{

void AudioNode::renderOverUsingRenderAdding (const NodeRenderContext& rc)
{
    rc.clear();
    renderAdding (rc);
}

void AudioNode::renderAddingUsingRenderOver (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr)
    {
        renderOverKeepingMidi (rc);
        return;
    }

    const int numSamples = juce::jmax (0, rc.bufferNumSamples);
    AudioScratchBuffer scratch (rc.destBuffer->getNumChannels(), numSamples);

    auto copy = rc;
    copy.destBuffer = &scratch.buffer;
    // The scratch buffer holds this block alone, so rendering starts at 0 whatever offset the
    // destination uses.
    copy.bufferStartSample = 0;
    renderOverKeepingMidi (copy);

    if (numSamples > 0)
        for (int c = rc.destBuffer->getNumChannels(); --c >= 0;)
            rc.destBuffer->addFrom (c, rc.bufferStartSample, scratch.buffer, c, 0, numSamples, 1.0f);
}

void AudioNode::renderOverKeepingMidi (const NodeRenderContext& rc)
{
    // With no earlier messages to protect, the node can write straight into the caller's buffer.
    if (rc.midiBuffer == nullptr || rc.midiBuffer->isEmpty())
    {
        renderOver (rc);
        return;
    }

    // Only borrowed when the block already carries MIDI that must survive.
    MidiScratchBuffer ownMidi;
    auto copy = rc;
    copy.midiBuffer = &ownMidi.messages;
    renderOver (copy);

    // The new messages go after the existing ones; nothing here sorts the two groups by time.
    rc.midiBuffer->addArray (ownMidi.messages);
}

} // namespace fervaline_engine
