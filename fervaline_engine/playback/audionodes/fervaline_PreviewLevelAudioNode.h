#pragma once

#include "fervaline_SingleInputAudioNode.h"
#include <fervaline_engine/playback/fervaline_SharedLevelMeasurer.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Feeds what a preview plays into a measurer shared by every preview of one meter; the first
    preview node to reach a block measures the previous block of all of them together.

    Owned by the preview Edit's graph; audio thread (or any render thread), no allocation.
*/
class PreviewLevelAudioNode  : public SingleInputAudioNode
{
public:
    /** The measurer may be null: the node then only passes its input on. */
    PreviewLevelAudioNode (AudioNode* input, SharedLevelMeasurer::Ptr measurer);

    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    void prepareForNextBlock (const NodeRenderContext&) override;
    bool preparesSharedState() override                 { return true; }    // the measurer is shared
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

private:
    const SharedLevelMeasurer::Ptr measurer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewLevelAudioNode)
};

} // namespace fervaline_engine
