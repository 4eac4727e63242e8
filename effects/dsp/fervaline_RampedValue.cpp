#include "fervaline_RampedValue.h"

namespace fervaline
{

namespace
{
    /** Takes the ramp's next n samples as one straight line: its start and end gains, and how
        many samples the line covers (0 when the ramp has stopped). */
    struct BlockRamp
    {
        float start, end;
        int samples;
    };

    /** Runs op (k) for k from 0 to n - 1, in chunks of a fixed size that the compiler vectorises
        (it leaves a loop of unknown length scalar at -O2). */
    template <typename Op>
    inline void forEachIndex (int n, Op&& op) noexcept
    {
        constexpr int chunk = 16;
        int k = 0;

        for (; k + chunk <= n; k += chunk)
            for (int j = 0; j < chunk; ++j)
                op (k + j);

        for (; k < n; ++k)
            op (k);
    }

    BlockRamp takeBlock (RampedValue& ramp, int numSamples) noexcept
    {
        const int c = ramp.samplesLeft > 0 ? juce::jmin ((int) ramp.samplesLeft, numSamples) : 0;

        if (c <= 0)
            return { ramp.target, ramp.target, 0 };

        const float start = ramp.current;
        float end;

        if (ramp.samplesLeft < c)
        {
            end = ramp.target;
            ramp.samplesLeft = 0;
        }
        else
        {
            end = ramp.current + (float) c * ramp.step;
            ramp.samplesLeft -= c;
        }

        ramp.current = end;
        return { start, end, c };
    }
}

void applyGainRamp (RampedValue& ramp, float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto gain = ramp.getNextValue();

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= gain;
    }
}

void applyGainRampToChannel (float* samples, RampedValue& ramp, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] *= ramp.getNextValue();
}

// The line's gains are start + k * (end - start) / c, each from its own index rather than summed
// sample after sample as the toolkit's ramps do: the loop vectorises (the toolkit's form ran four
// times slower than a plain loop), and the gains agree within a rounding.
void applyGainRampToBuffer (RampedValue& ramp, juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    const auto block = takeBlock (ramp, n);

    if (buffer.hasBeenCleared())
        return;

    const float increment = block.samples > 0 ? (block.end - block.start) / (float) block.samples : 0.0f;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* s = buffer.getWritePointer (c);

        forEachIndex (block.samples, [=] (int k) { s[k] *= block.start + increment * (float) k; });
    }

    if (n > block.samples)
        buffer.applyGain (block.samples, n - block.samples, ramp.target);
}

void applyGainRampToSamples (float* samples, RampedValue& ramp, int numSamples) noexcept
{
    float* channels[] = { samples };
    juce::AudioBuffer<float> buffer (channels, 1, numSamples);
    applyGainRampToBuffer (ramp, buffer);
}

void addGainRampedBuffer (RampedValue& ramp, juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source) noexcept
{
    const int n = destination.getNumSamples();
    const int numChannels = juce::jmin (destination.getNumChannels(), source.getNumChannels());
    const auto block = takeBlock (ramp, n);

    const float increment = block.samples > 0 ? (block.end - block.start) / (float) block.samples : 0.0f;

    for (int c = 0; c < numChannels; ++c)
    {
        if (block.samples > 0)
        {
            auto* d = destination.getWritePointer (c);
            auto* s = source.getReadPointer (c);

            forEachIndex (block.samples, [=] (int k) { d[k] += s[k] * (block.start + increment * (float) k); });
        }

        if (n > block.samples)
            destination.addFrom (c, block.samples, source, c, block.samples, n - block.samples, ramp.target);
    }
}

//==============================================================================
namespace
{
    float secondsPerBar (const juce::AudioPlayHead::CurrentPositionInfo& position) noexcept
    {
        // A host that gives no tempo gives no length, rather than an infinity.
        if (! (position.bpm > 0.0))
            return 0.0f;

        return (1.0f / ((float) position.bpm / 60.0f)) * (float) position.timeSigNumerator;
    }
}

float getSyncedNoteSeconds (const juce::AudioPlayHead::CurrentPositionInfo& position, int noteIndex) noexcept
{
    const float fraction = noteIndex == 1 ? 0.25f
                         : noteIndex == 2 ? 0.125f
                         : noteIndex == 3 ? 0.0625f
                                          : 0.5f;
    return secondsPerBar (position) * fraction;
}

float getBarFractionSeconds (const juce::AudioPlayHead::CurrentPositionInfo& position, float fraction) noexcept
{
    return secondsPerBar (position) * fraction;
}

} // namespace fervaline
