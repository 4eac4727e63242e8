#pragma once

#include "fervaline_SingleInputAudioNode.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Renders its input ahead in chunks of at least a requested size (a whole number of blocks)
    and hands them out block by block, so that the plug-ins of a track work on larger blocks.

    Owned by its graph (an audio track wraps its node in one when the device manager's internal
    buffer multiple is above 1). Sized while preparing; renders on the audio thread without
    allocating audio memory.
*/
class BufferingAudioNode  : public SingleInputAudioNode
{
public:
    BufferingAudioNode (AudioNode* input, int requestedBufferSizeSamples);

    /** The chunk size the input renders in once prepared. */
    int getBufferSize() const noexcept              { return buffer.getNumSamples(); }

    void getNodeProperties (NodeProperties&) override;
    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    void prepareForNextBlock (const NodeRenderContext&) override {}
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

private:
    //==============================================================================
    const int requestedSize;
    int samplesLeft = 0;
    double sampleRate = 44100.0;
    juce::AudioBuffer<float> buffer { 2, 0 };
    juce::Array<juce::MidiMessage> bufferedMidi;

    void refill (const NodeRenderContext&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferingAudioNode)
};

} // namespace fervaline_engine
