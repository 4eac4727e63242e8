/*
 * Runs the input into the caller's own destination and then wipes that range, so the input
 * advances while nothing is passed on.
 */
#include "fervaline_MuteAudioNode.h"

namespace fervaline_engine
{

MuteAudioNode::MuteAudioNode (AudioNode* inputToOwn)  : SingleInputAudioNode (inputToOwn) {}

void MuteAudioNode::renderOver (const NodeRenderContext& rc)
{
    // The result is discarded, so adding to whatever the destination already holds does no harm.
    SingleInputAudioNode::renderAdding (rc);
    rc.clear();
}

void MuteAudioNode::renderAdding (const NodeRenderContext& rc)
{
    renderAddingUsingRenderOver (rc);
}

} // namespace fervaline_engine
