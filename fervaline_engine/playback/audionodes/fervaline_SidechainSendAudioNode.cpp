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
    blockLength = info.sampleRate > 0.0 ? blockSize / info.sampleRate : 0.0;

    for (auto* b : { &pending, &latest })
    {
        b->setSize (2, blockSize);
        b->clear();
    }

    latestMidi.ensureStorageAllocated (256);
    pendingMidi.ensureStorageAllocated (256);
}

NodeRenderContext SidechainSendAudioNode::aheadOf (const NodeRenderContext& rc) const noexcept
{
    auto ahead = rc;
    ahead.streamTime += blockLength;
    return ahead;
}

void SidechainSendAudioNode::prepareForNextBlock (const NodeRenderContext& rc)
{
    SingleInputAudioNode::prepareForNextBlock (aheadOf (rc));

    // The block rendered ahead last time is the current one now.
    if (latest.hasBeenCleared())
        pending.clear();
    else
        for (int c = 0; c < pending.getNumChannels(); ++c)
            pending.copyFrom (c, 0, latest, c, 0, pending.getNumSamples());

    pendingMidi.swapWith (latestMidi);
}

void SidechainSendAudioNode::renderOver (const NodeRenderContext& rc)
{
    SingleInputAudioNode::renderOver (aheadOf (rc));

    if (rc.midiBuffer != nullptr)
        rc.midiBuffer->swapWith (latestMidi);

    if (rc.destBuffer != nullptr && rc.bufferNumSamples > 0)
    {
        const int num = juce::jmin (rc.bufferNumSamples, latest.getNumSamples());
        const bool destIsClear = rc.destBuffer->hasBeenCleared();

        for (int c = 0; c < juce::jmin (rc.destBuffer->getNumChannels(), latest.getNumChannels()); ++c)
        {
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

    if (rc.midiBuffer != nullptr)
        rc.midiBuffer->swapWith (pendingMidi);
}

void SidechainSendAudioNode::renderAdding (const NodeRenderContext& rc)
{
    renderAddingUsingRenderOver (rc);
}

} // namespace fervaline_engine
