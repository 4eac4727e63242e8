#pragma once

#include "fervaline_AudioNode.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The base of nodes that wrap one input: forwards every operation to it and does nothing (or
    answers as a silent node would) without one. Subclasses override what they change.

    Owns its input. Threads as for AudioNode.
*/
class SingleInputAudioNode  : public AudioNode
{
public:
    explicit SingleInputAudioNode (AudioNode* inputToOwn);
    ~SingleInputAudioNode() override;

    AudioNode* getInput() const noexcept        { return input.get(); }

    //==============================================================================
    void getNodeProperties (NodeProperties&) override;
    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    bool purgeSubNodes (bool keepAudio, bool keepMidi) override;
    void releaseResources() override;
    void visitNodes (Visitor&) override;
    AudioFilter* getFilter() override;
    void prepareForNextBlock (const NodeRenderContext&) override;
    bool isReadyToRender() override;
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

protected:
    std::unique_ptr<AudioNode> input;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleInputAudioNode)
};

} // namespace fervaline_engine
