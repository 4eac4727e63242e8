#pragma once

#include "../playback/audionodes/fervaline_SingleInputAudioNode.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Wraps the node of a plug-in that takes a side-chain, so that the rest of the chain gets back
    the channel count it handed in: the side-chain channels the receive node added (or a
    mono-output plug-in's missing channels, cleared) never reach the plug-ins after it.

    Inside a chain the block is a view of the chain's room, whose channel count the receive node
    and the plug-in change through NodeRenderContext::setNumChannels; the wrapper sets it back
    the same way, without copying or allocating. A plug-in node given a block without such room
    makes its own (FilterAudioNode), so the caller's buffer keeps its width there anyway.

    Owns the plug-in's node. Threads as for AudioNode.
*/
class SidechainReceiveWrapperAudioNode  : public SingleInputAudioNode
{
public:
    explicit SidechainReceiveWrapperAudioNode (AudioNode* pluginNodeToOwn);

    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidechainReceiveWrapperAudioNode)
};

} // namespace fervaline_engine
