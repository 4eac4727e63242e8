/*
 * Collects what sends add to an aux bus and mixes it into the return's own signal one block later.
 * Senders add to the write buffer; prepareForNextBlock swaps the two buffers, and applyToBuffer
 * then plays the one just filled. The sample counts travel with the buffers and say how much of
 * each is valid, so the buffers themselves are not cleared between blocks.
 */
#include "fervaline_AuxReturnFilter.h"
#include "fervaline_AuxSendFilter.h"
#include "fervaline_FilterStateCopy.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

AuxReturnFilter::AuxReturnFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    busNumber.referTo (state, IDs::busNum, &edit.getUndoManager(), 0);
}

AuxReturnFilter::~AuxReturnFilter()
{
    deleteAutomatableParameters();
}

//==============================================================================
int AuxReturnFilter::getBusNumber() const
{
    // Limited on each read, so an out-of-range stored number stays in the node as it is.
    return limitAuxBusNumber (busNumber.get());
}

juce::String AuxReturnFilter::getName() const
{
    auto busName = edit.getAuxBusName (getBusNumber());

    if (busName.isNotEmpty())
        return "R:" + busName;

    // Bus numbers count from 0 but are shown from 1: bus 0 without a name reads "Aux Return #1".
    return TRANS ("Aux Return") + " #" + juce::String (getBusNumber() + 1);
}

juce::String AuxReturnFilter::getShortName (int) const
{
    auto busName = edit.getAuxBusName (getBusNumber());

    if (busName.isNotEmpty())
        return "R:" + busName;

    return "Ret:" + juce::String (getBusNumber() + 1);
}

void AuxReturnFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    copyPropertiesToCachedValues (v, busNumber);
}

//==============================================================================
void AuxReturnFilter::initialiseFilter (const NodePrepareInfo& info)
{
    // Twice the prepared block size, so that a somewhat longer block still fits without
    // allocating.
    const int size = 2 * juce::jmax (1, info.blockSizeSamples);
    const juce::ScopedLock sl (bufferLock);

    readBuffer = std::make_unique<juce::AudioBuffer<float>> (2, size);
    writeBuffer = std::make_unique<juce::AudioBuffer<float>> (2, size);
    numReadSamples = 0;
    numWrittenSamples = 0;
    initialised = true;
}

void AuxReturnFilter::deinitialiseFilter()
{
    const juce::ScopedLock sl (bufferLock);

    // Cleared under the lock together with the buffers, so a send that arrives later returns early
    // instead of writing.
    initialised = false;
    numReadSamples = 0;
    numWrittenSamples = 0;
    readBuffer.reset();
    writeBuffer.reset();
}

void AuxReturnFilter::prepareForNextBlock (const NodeRenderContext&)
{
    const juce::ScopedLock sl (bufferLock);

    std::swap (readBuffer, writeBuffer);
    // The count has to follow its buffer. Zeroing the write count makes the next send overwrite
    // the old audio, and if no send arrives, the following swap gives a silent bus.
    numReadSamples = numWrittenSamples;
    numWrittenSamples = 0;
}

//==============================================================================
void AuxReturnFilter::addToReturnBuffer (const juce::AudioBuffer<float>& source, int startSample, int numSamples, float gain)
{
    addToWriteBuffer (source, startSample, numSamples, gain, gain);
}

void AuxReturnFilter::addToReturnBufferWithRamp (const juce::AudioBuffer<float>& source, int startSample, int numSamples,
                                                 float startGain, float endGain)
{
    addToWriteBuffer (source, startSample, numSamples, startGain, endGain);
}

void AuxReturnFilter::addToWriteBuffer (const juce::AudioBuffer<float>& source, int startSample, int numSamples,
                                        float startGain, float endGain)
{
    const juce::ScopedLock sl (bufferLock);

    if (! initialised || writeBuffer == nullptr || numSamples <= 0 || source.getNumChannels() == 0)
        return;

    auto& dest = *writeBuffer;
    // No samples written yet means this is the block's first send: it sets the length and copies
    // over stale audio, and later sends add to it.
    const bool first = numWrittenSamples == 0;

    if (first)
    {
        numWrittenSamples = numSamples;

        // Only a block longer than twice the prepared size gets here; both bus channels stay.
        if (dest.getNumSamples() < numSamples)
            dest.setSize (2, numSamples, false, false, true);
    }

    // Later sends stay within the first one's length, since beyond it the buffer holds old audio:
    // after a first send of 256 samples, one of 512 adds 256.
    const int n = first ? numSamples : juce::jmin (numWrittenSamples, numSamples);
    const int c = juce::jmin (source.getNumChannels(), dest.getNumChannels());

    // From the last bus channel down, the source channel steps down with it and stops at 0:
    // a mono source feeds every bus channel.
    for (int k = dest.getNumChannels(), s = c; --k >= 0;)
    {
        // For a stereo source s starts at 2, so bus channel 1 takes source 1 and channel 0 takes
        // source 0. For mono s starts at 1, and both take source 0.
        s = juce::jmax (0, s - 1);
        auto* src = source.getReadPointer (s, startSample);

        if (first)
        {
            // Equal gains take the plain copy, with no ramp to work out.
            if (startGain == endGain)
                dest.copyFrom (k, 0, src, n, startGain);
            else
                dest.copyFromWithRamp (k, 0, src, n, startGain, endGain);
        }
        else
        {
            if (startGain == endGain)
                dest.addFrom (k, 0, src, n, startGain);
            else
                dest.addFromWithRamp (k, 0, src, n, startGain, endGain);
        }
    }
}

//==============================================================================
void AuxReturnFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr || numReadSamples <= 0 || readBuffer == nullptr)
        return;

    auto& dest = *rc.destBuffer;
    auto& bus = *readBuffer;
    // The shortest of the three lengths, so neither the filled part of the bus nor the block being
    // rendered is overrun.
    const int n = juce::jmin (numReadSamples, rc.bufferNumSamples, bus.getNumSamples());

    if (n <= 0)
        return;

    // The bus goes on top of the return's own input.
    if (dest.getNumChannels() == 1 && bus.getNumChannels() > 0)
    {
        // A mono destination gets the sum of both bus channels, each at full level.
        for (int i = 0; i < bus.getNumChannels(); ++i)
            dest.addFrom (0, rc.bufferStartSample, bus, i, 0, n);

        return;
    }

    // Destination channels beyond the bus's two keep their input unchanged.
    for (int i = juce::jmin (dest.getNumChannels(), bus.getNumChannels()); --i >= 0;)
        dest.addFrom (i, rc.bufferStartSample, bus, i, 0, n);
}

} // namespace fervaline_engine
