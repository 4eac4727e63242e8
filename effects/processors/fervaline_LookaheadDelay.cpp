/*
 * A circular buffer that writes each sample first and then reads back from behind it. setDelay
 * keeps the old delay beside the new one; the next process call fades between them and makes them
 * equal, after which blocks take the fixed path.
 */
#include "fervaline_LookaheadDelay.h"

namespace fervaline
{

int LookaheadDelay::readIndexFor (float delaySamples) const noexcept
{
    // A negative index wraps once: at write index 2, a delay of 5 in a buffer of 8 gives -3, then
    // slot 5.
    auto r = (float) writeIndex - delaySamples;

    if (r < 0.0f)
        r += (float) size;

    // A fractional delay reads the sample before: it acts as the delay rounded up.
    return juce::jlimit (0, size - 1, (int) r);
}

void LookaheadDelay::process (float* samples, int numSamples) noexcept
{
    if (delay == previousDelay)
    {
        processFixedDelay (samples, numSamples);
        return;
    }

    if (size > 0 && numSamples > 0)
    {
        const auto fadeStep = 1.0f / (float) numSamples;
        // Over 4 samples the new delay weighs 0, 0.25, 0.5 and 0.75; the next block then uses it
        // alone.
        float newWeight = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            writeIndex = (writeIndex + 1) % size;
            buffer[writeIndex] = samples[i];
            samples[i] = buffer[readIndexFor (previousDelay)] * (1.0f - newWeight)
                       + buffer[readIndexFor (delay)] * newWeight;
            newWeight += fadeStep;
        }
    }

    // Done even for an empty block or buffer, which ends the fade without sound.
    previousDelay = delay;
}

void LookaheadDelay::processFixedDelay (float* samples, int numSamples) noexcept
{
    if (size <= 0)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        writeIndex = (writeIndex + 1) % size;
        buffer[writeIndex] = samples[i];
        samples[i] = buffer[readIndexFor (delay)];
    }
}

void LookaheadDelay::setDelay (float newDelaySamples) noexcept
{
    // Call this at most once between process calls: a second call replaces the delay still being
    // heard as the starting point of the fade.
    previousDelay = delay;
    // A delay of the whole buffer would read the sample just written: the longest is size - 1.
    delay = juce::jlimit (0.0f, (float) juce::jmax (0, size - 1), newDelaySamples);
}

void LookaheadDelay::resize (juce::int32 newSize)
{
    newSize = juce::jmax (0, newSize);

    if (newSize != size)
    {
        buffer.free();

        if (newSize > 0)
            buffer.allocate ((size_t) newSize, true);

        size = newSize;
        // Both delays are brought inside the new size, so that the reads stay within the buffer.
        delay = juce::jmin ((float) juce::jmax (0, size - 1), std::floor (delay));
        previousDelay = juce::jmin (previousDelay, delay);
        writeIndex = 0;
    }

    if (size > 0)
        juce::FloatVectorOperations::clear (buffer.get(), size);
}

} // namespace fervaline
