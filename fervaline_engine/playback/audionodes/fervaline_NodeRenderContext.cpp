/*
 * Carries out the operations a node asks of its block context on the buffers the context points
 * to. They are const because only the pointed-to audio and MIDI change, and a context without an
 * audio or MIDI buffer is accepted.
 */
#include "fervaline_NodeRenderContext.h"
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>
#include <fervaline_engine/utilities/fervaline_ChannelRoom.h>

namespace fervaline_engine
{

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
    // clearQuick keeps the array's storage, so refilling it during the block need not allocate.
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
    // A play head is required here, unlike the buffers above: the assertion checks it in debug
    // builds only, and the next line dereferences it.
    jassert (playHead != nullptr);
    return playHead->streamTimeToEditWindow (streamTime.getStart(), streamTime.getEnd());
}


} // namespace fervaline_engine
