/*
 * Keeps samples in a ring: the AbstractFifo hands out positions, the buffer holds the audio, and
 * both are sized together. Writes and reads get up to two runs, since a block may wrap past the
 * end, and move the position on after copying, so the other side never sees samples that are not
 * there yet.
 */
#include "fervaline_AudioSampleFifo.h"

namespace fervaline
{

void AudioSampleFifo::setSize (int numPlaces)
{
    // One place stays empty to tell full from empty, so a single place could hold nothing.
    numPlaces = juce::jmax (2, numPlaces);
    fifo.setTotalSize (numPlaces);
    buffer.setSize (1, numPlaces);
    buffer.clear();
    fifo.reset();
}

void AudioSampleFifo::setSize (int numChannels, int numPlaces)
{
    numPlaces = juce::jmax (2, numPlaces);
    fifo.setTotalSize (numPlaces);
    buffer.setSize (juce::jmax (1, numChannels), numPlaces);
    buffer.clear();
    fifo.reset();
    // Moves the write position over the zeros: with 1024 places, 1023 silent samples are ready and
    // nothing fits until some are taken.
    fifo.finishedWrite (fifo.getFreeSpace());
}

void AudioSampleFifo::write (const float* const* channels, int numChannels, int n) noexcept
{
    if (n <= 0 || numChannels <= 0 || channels == nullptr)
        return;

    int start1, size1, start2, size2;
    // With 8 places, the write position at 6 and room for 4 samples, the runs are 2 at place 6 and
    // 2 at place 0.
    fifo.prepareToWrite (n, start1, size1, start2, size2);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* source = channels[juce::jmin (c, numChannels - 1)];

        if (size1 > 0)
            buffer.copyFrom (c, start1, source, size1);

        if (size2 > 0)
            buffer.copyFrom (c, start2, source + size1, size2);
    }

    fifo.finishedWrite (size1 + size2);
}

void AudioSampleFifo::copyOut (juce::AudioBuffer<float>& dest, int n) const noexcept
{
    int start1, size1, start2, size2;
    fifo.prepareToRead (n, start1, size1, start2, size2);

    for (int c = 0; c < juce::jmin (dest.getNumChannels(), buffer.getNumChannels()); ++c)
    {
        if (size1 > 0)
            dest.copyFrom (c, 0, buffer, c, start1, size1);

        if (size2 > 0)
            dest.copyFrom (c, size1, buffer, c, start2, size2);
    }
}

bool AudioSampleFifo::read (juce::AudioBuffer<float>& dest, int n) noexcept
{
    // Tested first because prepareToRead would quietly hand out shorter runs.
    if (n <= 0 || fifo.getNumReady() < n || dest.getNumSamples() < n)
        return false;

    copyOut (dest, n);
    fifo.finishedRead (n);
    return true;
}

bool AudioSampleFifo::peek (juce::AudioBuffer<float>& dest, int n) const noexcept
{
    if (n <= 0 || fifo.getNumReady() < n || dest.getNumSamples() < n)
        return false;

    copyOut (dest, n);
    return true;
}

void AudioSampleFifo::discard (int n) noexcept
{
    fifo.finishedRead (juce::jlimit (0, fifo.getNumReady(), n));
}

} // namespace fervaline
