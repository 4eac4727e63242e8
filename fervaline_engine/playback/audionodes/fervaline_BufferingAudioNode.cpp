/*
 * Serves small blocks from a larger chunk that the input renders in one go. Preparing fixes the
 * chunk size; renderAdding refills the chunk when needed, then adds the next slice of audio and
 * hands over the MIDI that is due. samplesLeft counts down from the chunk size, and the read
 * position for both audio and MIDI follows from it.
 */
#include "fervaline_BufferingAudioNode.h"

namespace fervaline_engine
{

BufferingAudioNode::BufferingAudioNode (AudioNode* inputToOwn, int requestedBufferSizeSamples)
    : SingleInputAudioNode (inputToOwn), requestedSize (requestedBufferSizeSamples)
{
}

void BufferingAudioNode::getNodeProperties (NodeProperties& p)
{
    // The caller's record may already hold other nodes' properties: size from the input's own.
    NodeProperties own;
    SingleInputAudioNode::getNodeProperties (own);

    p.hasAudio = p.hasAudio || own.hasAudio;
    p.hasMidi = p.hasMidi || own.hasMidi;
    p.numberOfChannels = juce::jmax (p.numberOfChannels, own.numberOfChannels);

    auto channels = juce::jmax (1, own.numberOfChannels);

    if (buffer.getNumChannels() != channels)
        buffer.setSize (channels, buffer.getNumSamples());
}

void BufferingAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    if (input == nullptr)
        return;

    const int blockSize = juce::jmax (1, info.blockSizeSamples);
    int size = blockSize;

    // Rounds up to whole blocks: 1000 requested samples with blocks of 256 give 4 blocks, so 1024.
    if (blockSize < requestedSize)
        size = ((requestedSize + blockSize - 1) / blockSize) * blockSize;

    if (buffer.getNumSamples() != size)
        buffer.setSize (buffer.getNumChannels(), size);

    bufferedMidi.ensureStorageAllocated (256);
    sampleRate = info.sampleRate;
    samplesLeft = 0;

    // The input is asked for whole chunks, so it must be prepared for the chunk size, not the
    // caller's block size.
    auto inner = info;
    inner.blockSizeSamples = size;
    input->prepareAudioNodeToPlay (inner);
}

void BufferingAudioNode::renderOver (const NodeRenderContext& rc)
{
    renderOverUsingRenderAdding (rc);
}

void BufferingAudioNode::refill (const NodeRenderContext& rc)
{
    const int size = buffer.getNumSamples();

    auto chunk = rc;
    chunk.destBuffer = &buffer;
    chunk.bufferStartSample = 0;
    chunk.bufferNumSamples = size;
    chunk.midiBuffer = &bufferedMidi;
    chunk.streamTime = { rc.streamTime.getStart(), rc.streamTime.getStart() + size / sampleRate };
    chunk.clear();

    samplesLeft = size;
    // This node's own prepareForNextBlock does nothing, so the input gets its call here, once per
    // chunk and with the chunk's context.
    input->prepareForNextBlock (chunk);
    input->renderAdding (chunk);
}

void BufferingAudioNode::renderAdding (const NodeRenderContext& rc)
{
    if (input == nullptr || buffer.getNumSamples() == 0)
        return;

    // After a jump the rest of the chunk belongs to the old position, so it is dropped and
    // rendered anew.
    if ((rc.continuity & NodeRenderContext::blockContinuous) == 0 || samplesLeft < rc.bufferNumSamples)
        refill (rc);

    // With a chunk of 1024 and 768 samples left, reading resumes at sample 256.
    const int readPos = buffer.getNumSamples() - samplesLeft;
    const double offset = readPos / sampleRate;

    if (rc.destBuffer != nullptr)
    {
        const int num = juce::jmin (rc.bufferNumSamples, samplesLeft);

        if (num > 0 && ! buffer.hasBeenCleared())
            for (int c = juce::jmin (buffer.getNumChannels(), rc.destBuffer->getNumChannels()); --c >= 0;)
                rc.destBuffer->addFrom (c, rc.bufferStartSample, buffer, c, readPos, num, 1.0f);
    }

    if (rc.midiBuffer != nullptr && ! bufferedMidi.isEmpty())
    {
        const double end = juce::jmax (offset, offset + rc.streamTime.getLength());
        int numToMove = 0;

        // Stops at the first later event, so this relies on the buffered messages being in time
        // order.
        while (numToMove < bufferedMidi.size() && bufferedMidi.getReference (numToMove).getTimeStamp() <= end)
            ++numToMove;

        for (int i = 0; i < numToMove; ++i)
        {
            auto& m = bufferedMidi.getReference (i);
            // Buffered times count from the chunk's start. With an offset of 0.01 s, an event at
            // 0.012 leaves at 0.002.
            m.addToTimeStamp (-offset);
            rc.midiBuffer->add (m);
        }

        bufferedMidi.removeRange (0, numToMove);
    }

    // Counted down even without a destination buffer, so that the MIDI offset keeps up with the
    // stream.
    samplesLeft -= rc.bufferNumSamples;
}

} // namespace fervaline_engine
