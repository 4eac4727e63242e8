#pragma once

#include "fervaline_SingleInputAudioNode.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Lets its input run (so that plug-ins keep their state moving) but passes nothing on: no audio,
    no MIDI.

    Owned by its graph; audio thread, no allocation beyond what its input does.
*/
class MuteAudioNode  : public SingleInputAudioNode
{
public:
    explicit MuteAudioNode (AudioNode* input);

    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MuteAudioNode)
};

} // namespace fervaline_engine
