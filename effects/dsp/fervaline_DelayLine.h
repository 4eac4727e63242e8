#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace fervaline
{

//==============================================================================
/**
    A circular line of samples read at a delay in seconds with linear interpolation, as the
    suite's delays read: D = max ((sampleRate - 1) · t, 1) samples (one sample short of
    sampleRate · t per second; kept as the delays have always sounded), the samples written D and
    D + 1 steps earlier mixed by the fraction. A line is read before it is written within one
    sample, so the shortest delay is one sample. A delay past the line, or one that is not a
    number, is held to what the line can give instead of wrapping.

    `DelayLine` is the Stereo and Tape Delay's, `FractionalDelayLine` the Chorus and Flanger's;
    both are this type. prepare allocates (message or preparing thread); read and write do not.
*/
struct DelayLine
{
    int length = 0;
    float sampleRate = 44100.0f;
    int writePosition = 0;
    std::vector<float> samples;

    /** Holds ceil (rate × seconds) samples (at least 2), all 0, writing at 0. */
    void prepare (float rate, double seconds)
    {
        sampleRate = rate;
        length = juce::jmax (2, (int) std::ceil ((double) rate * seconds));
        samples.assign ((size_t) length, 0.0f);
        writePosition = 0;
    }

    /** Holds exactly that many samples, all 0 (at least 2). */
    void prepareSamples (float rate, int numSamples)
    {
        sampleRate = rate;
        length = juce::jmax (2, numSamples);
        samples.assign ((size_t) length, 0.0f);
        writePosition = 0;
    }

    float read (float seconds) const noexcept
    {
        double d = (double) (sampleRate - 1.0f) * (double) seconds;

        if (! (d >= 1.0))
            d = 1.0;

        // At most the oldest sample: the slot about to be written holds the one from length
        // steps ago.
        d = juce::jmin (d, (double) length);
        int k = (int) d;
        float f = (float) (d - (double) k);

        if (k >= length)
        {
            k = length - 1;
            f = 1.0f;
        }

        int j = writePosition - k;

        if (j < 0)
            j += length;

        const int previous = j == 0 ? length - 1 : j - 1;
        return (1.0f - f) * samples[(size_t) j] + f * samples[(size_t) previous];
    }

    void write (float x) noexcept
    {
        samples[(size_t) writePosition] = x;

        if (++writePosition >= length)
            writePosition = 0;
    }
};

using FractionalDelayLine = DelayLine;

//==============================================================================
/**
    A delay time that moves to a new one along a raised cosine over `length` samples (200 ms in
    the delays), so that the echo bends in pitch instead of clicking. A new target mid-way starts
    from where the glide stands.
*/
struct DelayTimeGlide
{
    float target = 0.0f;    // seconds
    float start = 0.0f;     // seconds
    int position = 0;
    int length = 0;

    /** Computed in double: in float the last steps round to the target one sample early. */
    static double weightAt (int position, int length) noexcept
    {
        const double pi = juce::MathConstants<double>::pi;
        return 0.5 + 0.5 * std::sin (pi * (double) position / (double) length - pi / 2.0);
    }

    /** Finished at its target, with glides of length samples from now on. */
    void reset (int newLength) noexcept
    {
        length = newLength;
        position = length;
        start = target;
    }

    /** A new target, from the glide's present value; an unchanged one leaves it alone. */
    void retarget (float seconds) noexcept
    {
        if (seconds == target)
            return;

        if (position < length)
        {
            const double w = weightAt (position, length);
            start = (float) (w * target + (1.0 - w) * start);
        }
        else
        {
            start = target;
        }

        target = seconds;
        position = 0;
    }

    /** The next sample's delay time. */
    float next() noexcept
    {
        if (position < length)
        {
            ++position;
            const double w = weightAt (position, length);
            return (float) ((1.0 - w) * start + w * target);
        }

        return target;
    }
};

} // namespace fervaline
