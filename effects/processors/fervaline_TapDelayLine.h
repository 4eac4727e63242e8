#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace fervaline
{

//==============================================================================
/**
    A circular line of samples that Echo Atelier's taps and pitch shifters write one sample at a
    time and read behind the write position with linear interpolation. Sized on prepare (the only
    time it allocates); owned by its tap. Audio thread.
*/
struct TapDelayLine
{
    int length = 1;
    float sampleRate = 44100.0f;
    int writePosition = 0;
    std::vector<float> samples = std::vector<float> (1, 0.0f);

    /** ceil (rate x seconds) samples of silence, written from the start. */
    void prepare (float newSampleRate, double seconds)
    {
        sampleRate = newSampleRate;
        length = juce::jmax (1, (int) std::ceil ((double) newSampleRate * seconds));
        samples.assign ((size_t) length, 0.0f);
        writePosition = 0;
    }

    /** The value positionInSamples behind the sample that would be written offset samples from
        now, between the two neighbours: (1 - frac) of the newer, frac of the older. */
    float read (double positionInSamples, int offset) const noexcept
    {
        const auto whole = (int) std::floor (positionInSamples);
        const auto frac = (float) (positionInSamples - whole);
        const auto index = wrap (writePosition + offset - whole);
        const auto older = index == 0 ? length - 1 : index - 1;
        return (1.0f - frac) * samples[(size_t) index] + frac * samples[(size_t) older];
    }

    /** A read delaySeconds back, as the taps read: never nearer than one sample. The rate's
        "- 1" keeps a 10 s read of a 10.1 s line inside it and is what the taps have always done. */
    float readTap (float delaySeconds, int offset) const noexcept
    {
        return read (juce::jmax ((double) (sampleRate - 1.0f) * (double) delaySeconds, 1.0), offset);
    }

    void write (float sample) noexcept
    {
        samples[(size_t) writePosition] = sample;

        if (++writePosition >= length)
            writePosition = 0;
    }

    void clear() noexcept
    {
        std::fill (samples.begin(), samples.end(), 0.0f);
        writePosition = 0;
    }

private:
    int wrap (int index) const noexcept
    {
        index %= length;
        return index < 0 ? index + length : index;
    }
};

} // namespace fervaline
