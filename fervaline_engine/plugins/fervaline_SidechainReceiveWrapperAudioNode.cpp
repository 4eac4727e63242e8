/*
 * Reads the block's channel count, lets the owned node render into the same context, then sets the
 * count back if it has changed.
 */
#include "fervaline_SidechainReceiveWrapperAudioNode.h"

namespace fervaline_engine
{

SidechainReceiveWrapperAudioNode::SidechainReceiveWrapperAudioNode (AudioNode* pluginNodeToOwn)
    : SingleInputAudioNode (pluginNodeToOwn)
{
}

void SidechainReceiveWrapperAudioNode::renderOver (const NodeRenderContext& rc)
{
    if (input == nullptr)
    {
        rc.clear();
        return;
    }

    // Read before the input renders, since the input may change the count on this same buffer: 2
    // may become 4 and return to 2.
    const int chainChannels = rc.destBuffer != nullptr ? rc.destBuffer->getNumChannels() : 0;
    input->renderOver (rc);

    // Channels that come back into use are cleared; dropped ones leave the view.
    if (rc.destBuffer != nullptr && rc.destBuffer->getNumChannels() != chainChannels)
        rc.setNumChannels (chainChannels);
}

void SidechainReceiveWrapperAudioNode::renderAdding (const NodeRenderContext& rc)
{
    renderAddingUsingRenderOver (rc);
}

} // namespace fervaline_engine
