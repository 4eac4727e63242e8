#pragma once

#include "fervaline_AudioClipBase.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Builds the chain of audio nodes that plays an audio clip: the file node over the clip's
    playback file, the clip's plug-ins, a speed ramp and the level fades; the node of a clip played
    through its ARA reader, and that reader's set-up.

    Holds nothing but the clip: the clip makes one on the stack for each call it forwards here.
    Message thread (the nodes it makes render on the audio thread).
*/
class AudioClipBase::NodeBuilder
{
public:
    explicit NodeBuilder (AudioClipBase& c) noexcept  : clip (c) {}

    AudioNode* createAudioNode (CreateAudioNodeParams&);
    AudioNode* createNodeForFile (LiveClipLevel, bool allowARA, juce::Range<double> editRange);
    AudioNode* createMelodyneAudioNode();
    bool setupARA (Edit&, bool suppressErrors);

private:
    AudioClipBase& clip;

    JUCE_DECLARE_NON_COPYABLE (NodeBuilder)
};

} // namespace fervaline_engine
