/*
 * Renders the input one block ahead of the stream while still passing on the audio and MIDI that
 * belong to the current block. The block rendered ahead is kept in latest; at the next block's
 * preparation it moves to pending, which is what the node outputs. When playback jumps, starts or
 * stops, the block kept from before no longer fits, so the current block is rendered afresh into
 * pending. prepareForNextBlock must therefore run before renderOver in every block.
 */
#include "fervaline_SidechainSendAudioNode.h"

namespace fervaline_engine
{

SidechainSendAudioNode::SidechainSendAudioNode (AudioNode* inputToOwn, ProjectItemID sourceTrackID)
    : SingleInputAudioNode (inputToOwn), sourceId (sourceTrackID)
{
}

void SidechainSendAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    SingleInputAudioNode::prepareAudioNodeToPlay (info);

    const int blockSize = juce::jmax (0, info.blockSizeSamples);
    // The distance to look ahead, in seconds: 480 samples at 48000 Hz give 0.01.
    blockLength = info.sampleRate > 0.0 ? blockSize / info.sampleRate : 0.0;

    for (auto* b : { &pending, &latest })
    {
        b->setSize (2, blockSize);
        b->clear();
    }

    latestMidi.ensureStorageAllocated (256);
    pendingMidi.ensureStorageAllocated (256);
    // Nothing has been rendered ahead yet, so the first block takes the path that renders the
    // current block itself.
    nothingAhead = true;
}

// Records the state it compares against, so it must be called once per block: a second call would
// find no change. A block ending at the loop end (1 + 4 = 5) still has the continuous bit and
// keeps its ahead block, whereas one starting at the loop start (8) lacks it and is stale.
bool SidechainSendAudioNode::isAheadStale (const NodeRenderContext& rc) noexcept
{
    bool stale = nothingAhead || (rc.continuity & NodeRenderContext::blockContinuous) == 0;
    nothingAhead = false;

    if (rc.playHead != nullptr)
    {
        const auto interaction = rc.playHead->getLastUserInteractionTime();
        const bool playing = rc.playHead->isPlaying();

        stale = stale || interaction != lastInteraction || playing != wasPlaying;
        lastInteraction = interaction;
        wasPlaying = playing;
    }

    return stale;
}

void SidechainSendAudioNode::renderCurrentBlockIntoPending (const NodeRenderContext& rc)
{
    // On this path the input is prepared and rendered for the current block before it is prepared
    // for the ahead one, so it sees the two in stream order.
    SingleInputAudioNode::prepareForNextBlock (rc);

    auto now = rc;
    now.destBuffer = &pending;
    now.bufferStartSample = 0;
    now.bufferNumSamples = juce::jmin (juce::jmax (0, rc.bufferNumSamples), pending.getNumSamples());
    // The channel room belongs to the caller's buffer, not to pending.
    now.channelRoom = nullptr;
    pendingMidi.clearQuick();
    now.midiBuffer = rc.midiBuffer != nullptr ? &pendingMidi : nullptr;

    pending.clear();
    SingleInputAudioNode::renderOver (now);
}

NodeRenderContext SidechainSendAudioNode::aheadOf (const NodeRenderContext& rc) const noexcept
{
    auto ahead = rc;
    ahead.streamTime += blockLength;
    return ahead;
}

void SidechainSendAudioNode::prepareForNextBlock (const NodeRenderContext& rc)
{
    if (isAheadStale (rc))
    {
        renderCurrentBlockIntoPending (rc);
    }
    else
    {
        // The block rendered ahead last time is the current one now.
        if (latest.hasBeenCleared())
            pending.clear();
        else
            for (int c = 0; c < pending.getNumChannels(); ++c)
                pending.copyFrom (c, 0, latest, c, 0, pending.getNumSamples());

        // Swapping moves the messages without copying them. What lands in latestMidi is leftover,
        // which renderOver swaps out again.
        pendingMidi.swapWith (latestMidi);
    }

    SingleInputAudioNode::prepareForNextBlock (aheadOf (rc));
}

void SidechainSendAudioNode::renderOver (const NodeRenderContext& rc)
{
    // The caller's buffers serve as the workspace here: after this call they hold the next block,
    // not yet the current one.
    SingleInputAudioNode::renderOver (aheadOf (rc));

    if (rc.midiBuffer != nullptr)
        rc.midiBuffer->swapWith (latestMidi);

    if (rc.destBuffer != nullptr && rc.bufferNumSamples > 0)
    {
        const int num = juce::jmin (rc.bufferNumSamples, latest.getNumSamples());
        // Read before the loop, because writing the first channel of the destination can change
        // the flag for the channels after it.
        const bool destIsClear = rc.destBuffer->hasBeenCleared();

        for (int c = 0; c < juce::jmin (rc.destBuffer->getNumChannels(), latest.getNumChannels()); ++c)
        {
            // The ahead block must be saved before the destination is overwritten below, as that
            // is its only copy.
            if (destIsClear)
                latest.clear (c, 0, latest.getNumSamples());
            else
                latest.copyFrom (c, 0, *rc.destBuffer, c, rc.bufferStartSample, num);

            if (pending.hasBeenCleared())
                rc.destBuffer->clear (c, rc.bufferStartSample, rc.bufferNumSamples);
            else
                rc.destBuffer->copyFrom (c, rc.bufferStartSample, pending, c, 0, num);
        }
    }

    // Second half of the exchange: the caller receives the current block's messages, and the
    // leftovers it held go to pendingMidi, to be cleared or swapped away at the next preparation.
    if (rc.midiBuffer != nullptr)
        rc.midiBuffer->swapWith (pendingMidi);
}

void SidechainSendAudioNode::renderAdding (const NodeRenderContext& rc)
{
    renderAddingUsingRenderOver (rc);
}

} // namespace fervaline_engine
