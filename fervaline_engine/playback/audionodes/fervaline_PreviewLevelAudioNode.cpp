/*
 * Passes the input through unchanged and hands a view of each rendered block to a shared level
 * measurer. Each block, the preparation announces the stream start time to the measurer, and the
 * render then adds the samples.
 */
#include "fervaline_PreviewLevelAudioNode.h"

namespace fervaline_engine
{

PreviewLevelAudioNode::PreviewLevelAudioNode (AudioNode* inputToOwn, SharedLevelMeasurer::Ptr m)
    : SingleInputAudioNode (inputToOwn), measurer (std::move (m))
{
}

void PreviewLevelAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    SingleInputAudioNode::prepareAudioNodeToPlay (info);

    if (measurer != nullptr)
        measurer->setSize (info.blockSizeSamples);
}

void PreviewLevelAudioNode::prepareForNextBlock (const NodeRenderContext& rc)
{
    SingleInputAudioNode::prepareForNextBlock (rc);

    if (measurer != nullptr)
        measurer->startNextBlock (rc.streamTime.getStart());
}

void PreviewLevelAudioNode::renderOver (const NodeRenderContext& rc)
{
    // The input must render first, since the measurer reads the finished samples from the
    // destination.
    SingleInputAudioNode::renderOver (rc);

    if (measurer != nullptr && rc.destBuffer != nullptr)
        measurer->addBuffer (*rc.destBuffer, rc.bufferStartSample, rc.bufferNumSamples);
}

// Going through renderOver keeps the measuring in one place for both ways of rendering.
void PreviewLevelAudioNode::renderAdding (const NodeRenderContext& rc)
{
    renderAddingUsingRenderOver (rc);
}

} // namespace fervaline_engine
