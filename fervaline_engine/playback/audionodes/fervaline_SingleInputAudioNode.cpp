/*
 * Passes calls on to the one wrapped node and stands in for it when there is none: queries then
 * answer with fixed values and the forwarding is skipped. A subclass that overrides a call can
 * still use the version here to reach its input, null check included.
 */
#include "fervaline_SingleInputAudioNode.h"

namespace fervaline_engine
{

SingleInputAudioNode::SingleInputAudioNode (AudioNode* inputToOwn)  : input (inputToOwn) {}
SingleInputAudioNode::~SingleInputAudioNode() = default;

void SingleInputAudioNode::getNodeProperties (NodeProperties& p)
{
    if (input != nullptr)
        input->getNodeProperties (p);
}

void SingleInputAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    if (input != nullptr)
        input->prepareAudioNodeToPlay (info);
}

bool SingleInputAudioNode::purgeSubNodes (bool keepAudio, bool keepMidi)
{
    // Without an input the answer is false, whatever the flags ask to keep.
    return input != nullptr && input->purgeSubNodes (keepAudio, keepMidi);
}

void SingleInputAudioNode::releaseResources()
{
    if (input != nullptr)
        input->releaseResources();
}

void SingleInputAudioNode::visitNodes (Visitor& v)
{
    // The wrapper is visited before its input, so a visitor meets the outer node first.
    v.visit (this);

    if (input != nullptr)
        input->visitNodes (v);
}

AudioFilter* SingleInputAudioNode::getFilter()
{
    return input != nullptr ? input->getFilter() : nullptr;
}

void SingleInputAudioNode::prepareForNextBlock (const NodeRenderContext& rc)
{
    if (input != nullptr)
        input->prepareForNextBlock (rc);
}

bool SingleInputAudioNode::isReadyToRender()
{
    // A missing input counts as ready, so an empty wrapper does not hold up rendering.
    return input == nullptr || input->isReadyToRender();
}

void SingleInputAudioNode::renderOver (const NodeRenderContext& rc)
{
    if (input != nullptr)
        input->renderOver (rc);
}

void SingleInputAudioNode::renderAdding (const NodeRenderContext& rc)
{
    if (input != nullptr)
        input->renderAdding (rc);
}

} // namespace fervaline_engine
