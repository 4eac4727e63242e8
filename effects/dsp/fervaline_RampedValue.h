#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline
{

//==============================================================================
/**
    A value that moves to its target along a short straight line, so that a gain or setting
    that changes never clicks. Effects reset it when prepared (10 ms unless they need other) and
    set the target once per block. Belongs to one audio thread.
*/
struct RampedValue
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    juce::int32 samplesLeft = 0;
    juce::int32 rampLength = 0;

    /** Starts a ramp to v over rampLength samples (at once when the length is 0); a v equal to
        the target leaves a running ramp alone. */
    void setTarget (float v) noexcept
    {
        if (v == target)
            return;

        target = v;
        samplesLeft = rampLength;

        if (rampLength > 0)
            step = (target - current) / (float) rampLength;
        else
            current = target;
    }

    /** The next sample's value: one step further while the ramp runs, else the target. */
    float getNextValue() noexcept
    {
        if (samplesLeft > 0)
        {
            --samplesLeft;
            current += step;
            return current;
        }

        return target;
    }

    /** Sets the ramp's length (a sample rate or a time of 0 gives a ramp of 0: jumps) and
        ends any ramp at its target. */
    void resetRamp (double sampleRate, double seconds) noexcept
    {
        rampLength = (juce::int32) juce::jmax (0.0, std::floor (sampleRate * seconds));
        current = target;
        samplesLeft = 0;
    }

    bool isMoving() const noexcept      { return samplesLeft > 0; }
};

//==============================================================================
// Gain helpers: each moves the ramp on by the samples it treats. The per-sample ones take
// getNextValue for every sample (the first sample already one step on); the block ones give the
// first sample the ramp's current value, as the toolkit's ramped buffer operations do.

/** One getNextValue per sample index, multiplying that sample of every channel. */
void applyGainRamp (RampedValue&, float* const* channels, int numChannels, int numSamples) noexcept;

/** Each sample multiplied by getNextValue. */
void applyGainRampToChannel (float* samples, RampedValue&, int numSamples) noexcept;

/** The block form over every channel of the buffer. */
void applyGainRampToBuffer (RampedValue&, juce::AudioBuffer<float>&) noexcept;

/** The block form over one channel of samples. */
void applyGainRampToSamples (float* samples, RampedValue&, int numSamples) noexcept;

/** Adds every source channel into the same destination channel with the ramp as gain, over the
    destination's length (the source has at least as many samples). */
void addGainRampedBuffer (RampedValue&, juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source) noexcept;

/** Runs the processing on the samples and mixes it with the dry samples by the mix ramp: a
    settled mix of exactly 1 processes in place, any other settled mix leaves them dry; while the
    mix moves, the processing runs on a scratch copy and each sample is mixed by getNextValue.
    The processing is a callable taking (float*, int). */
template <typename Processing>
void processWithCrossfade (Processing&& processing, RampedValue& mix, float* samples, int numSamples);

//==============================================================================
/** The seconds of a note at the host's tempo and time signature: index 1 a quarter of a bar,
    2 an eighth, 3 a sixteenth, any other a half. */
float getSyncedNoteSeconds (const juce::AudioPlayHead::CurrentPositionInfo&, int noteIndex) noexcept;

/** The seconds of that fraction of a bar at the host's tempo and time signature. */
float getBarFractionSeconds (const juce::AudioPlayHead::CurrentPositionInfo&, float fraction) noexcept;

} // namespace fervaline

#include "fervaline_ScratchBuffer.h"

namespace fervaline
{

template <typename Processing>
void processWithCrossfade (Processing&& processing, RampedValue& mix, float* samples, int numSamples)
{
    if (! mix.isMoving())
    {
        if (mix.target == 1.0f)
            processing (samples, numSamples);

        return;
    }

    ScratchBuffer wet (1, numSamples);
    auto* processed = wet.buffer.getWritePointer (0);
    juce::FloatVectorOperations::copy (processed, samples, numSamples);
    processing (processed, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto m = mix.getNextValue();
        samples[i] = processed[i] * m + samples[i] * (1.0f - m);
    }
}

} // namespace fervaline
