#include "fervaline_NodeRenderContext.h"
#include <fervaline_engine/utilities/fervaline_ChannelRoom.h>

namespace fervaline_engine
{

namespace
{
    // The shared utility of the same name will replace this at merge; kept local to avoid a clash.
    void addAntiDenormalNoise (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
    {
        constexpr float noise = 4.5e-8f;

        if (numSamples <= 0)
            return;

        auto wasClear = buffer.hasBeenCleared();

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* d = buffer.getWritePointer (c, startSample);   // marks the buffer not clear

            if (wasClear)
                juce::FloatVectorOperations::fill (d, noise, numSamples);
            else
                juce::FloatVectorOperations::add (d, noise, numSamples);
        }
    }
}

void NodeRenderContext::clear() const
{
    clearAudioBuffer();
    clearMidiBuffer();
}

void NodeRenderContext::clearAudioBuffer() const
{
    if (destBuffer != nullptr && bufferNumSamples > 0)
        destBuffer->clear (bufferStartSample, bufferNumSamples);
}

void NodeRenderContext::clearMidiBuffer() const
{
    if (midiBuffer != nullptr)
        midiBuffer->clearQuick();
}

void NodeRenderContext::addAntiDenormalisationNoise() const
{
    if (destBuffer != nullptr && bufferNumSamples > 0)
        addAntiDenormalNoise (*destBuffer, bufferStartSample, bufferNumSamples);
}

bool NodeRenderContext::setNumChannels (int numChannels) const
{
    return destBuffer != nullptr && ChannelRoom::setNumChannels (*destBuffer, channelRoom, numChannels);
}

EditWindowRanges NodeRenderContext::getEditTime() const
{
    jassert (playHead != nullptr);
    return playHead->streamTimeToEditWindow (streamTime.getStart(), streamTime.getEnd());
}


} // namespace fervaline_engine
