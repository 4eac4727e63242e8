/*
 * Queues audio frames in a ring: the fifo keeps the read and write positions, the buffer holds the
 * samples. Each transfer checks that the whole block fits or is ready, gets up to two spans from
 * the fifo, copies them and only then moves the position.
 */
#include "fervaline_AudioFifo.h"

namespace fervaline_engine
{

AudioFifo::AudioFifo (int numChannels, int numSamples)
    : fifo (juce::jmax (1, numSamples)), buffer (juce::jmax (1, numChannels), juce::jmax (1, numSamples))
{
    buffer.clear();
}

void AudioFifo::setSize (int numChannels, int numSamples)
{
    numChannels = juce::jmax (1, numChannels);
    numSamples = juce::jmax (1, numSamples);
    // Setting the total size also puts both positions back to the start, so frames queued before
    // are gone.
    fifo.setTotalSize (numSamples);
    buffer.setSize (numChannels, numSamples);
    buffer.clear();
}

template <typename CopyFunction>
bool AudioFifo::writeWith (int numSamples, CopyFunction&& copy) noexcept
{
    if (numSamples <= 0)
        return true;

    if (fifo.getFreeSpace() < numSamples)
        return false;

    int start1, size1, start2, size2;
    fifo.prepareToWrite (numSamples, start1, size1, start2, size2);

    // In an empty ring of 8 with both positions at 6, writing 4 frames gives spans 6-7 and 0-1;
    // the second span takes its frames from offset 2 of the source.
    if (size1 > 0)
        copy (start1, size1, 0);

    if (size2 > 0)
        copy (start2, size2, size1);

    // Moves the write position after the copying, so a reader is never offered frames still being
    // written.
    fifo.finishedWrite (size1 + size2);
    return true;
}

bool AudioFifo::write (const juce::AudioBuffer<float>& source, int startSample, int numSamples) noexcept
{
    return writeWith (numSamples, [&] (int fifoStart, int num, int offset)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            if (c < source.getNumChannels())
                buffer.copyFrom (c, fifoStart, source, c, startSample + offset, num);
            else
                buffer.clear (c, fifoStart, num);
        }
    });
}

bool AudioFifo::writeSilence (int numSamples) noexcept
{
    return writeWith (numSamples, [this] (int fifoStart, int num, int)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.clear (c, fifoStart, num);
    });
}

bool AudioFifo::read (juce::AudioBuffer<float>& destination, int startSample, int numSamples) noexcept
{
    if (numSamples <= 0)
        return true;

    if (fifo.getNumReady() < numSamples)
        return false;

    int start1, size1, start2, size2;
    fifo.prepareToRead (numSamples, start1, size1, start2, size2);
    // Never below 0, as the constructor and setSize keep at least one channel. Reading a mono
    // queue into stereo copies channel 0 to both sides.
    const int lastChannel = buffer.getNumChannels() - 1;

    for (int c = 0; c < destination.getNumChannels(); ++c)
    {
        const int from = juce::jmin (c, lastChannel);

        if (size1 > 0)
            destination.copyFrom (c, startSample, buffer, from, start1, size1);

        if (size2 > 0)
            destination.copyFrom (c, startSample + size1, buffer, from, start2, size2);
    }

    fifo.finishedRead (size1 + size2);
    return true;
}

} // namespace fervaline_engine
