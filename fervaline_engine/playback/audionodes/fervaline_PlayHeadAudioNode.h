#pragma once

#include "fervaline_SingleInputAudioNode.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The top of every playback tree: renders nothing while the transport is stopped, and marks
    the block after a jump (the user moved the position, or playback started) as
    `positionJumped` with the all-notes-off marker, so that held notes end and sources reposition.
    The first block after preparing never counts as a jump.

    Owned by the playback context's graph; audio thread, no allocation.
*/
class PlayHeadAudioNode  : public SingleInputAudioNode
{
public:
    explicit PlayHeadAudioNode (AudioNode* input);

    void getNodeProperties (NodeProperties&) override;
    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

private:
    //==============================================================================
    juce::int64 lastInteraction = 0;
    bool hasContent = false, wasPlaying = false, firstBlock = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayHeadAudioNode)
};

} // namespace fervaline_engine
