#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace fervaline
{

/** How a detector turns a sample into the level it follows. */
enum class DetectionMode : juce::int32
{
    peak = 0,
    squared = 1,
    rms = 2
};

//==============================================================================
/**
    An attack/hold/release follower of a detector level, with its detection stage. A plain
    record kept by value in its owner; the owner sets the times and rate and calls the
    updates. Used by one thread; nothing allocates.
*/
struct EnvelopeFollower
{
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float envelope = 0.0f;
    float attackMs = 0.0f, holdMs = 0.0f, releaseMs = 0.0f;
    float sampleRate = 44100.0f;

    /** The coefficients reach 1 - e^-2 (86.5 %) of a step in the given time. */
    float timeConstantNumerator = -2.0f;
    juce::int32 holdSamples = 0, holdCounter = 0;
    DetectionMode detectionMode = DetectionMode::rms;
    float rmsState = 0.0f;
    float rmsCoefficient = 1.0f;

    /** exp (numerator / samples of the time); a time of 0 gives 0, so the envelope jumps. */
    float coefficientFor (float timeMs) const noexcept
    {
        const auto samples = sampleRate * timeMs * 0.001f;
        return samples > 0.0f ? std::exp (timeConstantNumerator / samples) : 0.0f;
    }

    void setTimes (float attack, float hold, float release) noexcept
    {
        attackMs = attack;
        attackCoefficient = coefficientFor (attack);
        holdMs = hold;
        holdSamples = (juce::int32) juce::jlimit (0.0, (double) std::numeric_limits<juce::int32>::max(),
                                                  (double) hold * 0.001 * (double) sampleRate);
        releaseMs = release;
        releaseCoefficient = coefficientFor (release);
    }

    /** For a new rate: the 100 Hz rms smoother and the times again, the levels forgotten. */
    void prepare (float newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        rmsCoefficient = newSampleRate > 0.0f ? 1.0f - std::exp (-628.31854f / newSampleRate) : 1.0f;
        rmsState = 0.0f;
        envelope = 0.0f;
        holdCounter = 0;
        setTimes (attackMs, holdMs, releaseMs);
    }

    /** The detected value of a rectified detector sample. */
    float detect (float x) noexcept
    {
        switch (detectionMode)
        {
            case DetectionMode::peak:       return std::abs (x);
            case DetectionMode::squared:    return x * x;
            case DetectionMode::rms:
            default:
                rmsState = (x * x - rmsState) * rmsCoefficient + rmsState;
                return std::sqrt (rmsState);
        }
    }

    /** Follows one detected value; gives the envelope, within [0, 1]. */
    float follow (float x) noexcept
    {
        if (x > envelope)
        {
            holdCounter = holdSamples;
            envelope = (envelope - x) * attackCoefficient + x;
        }
        else if (holdCounter > 0)
        {
            --holdCounter;
        }
        else
        {
            envelope = (envelope - x) * releaseCoefficient + x;
        }

        if (std::abs (envelope) <= 1.0e-8f)
            envelope = 0.0f;

        // A NaN detector value must not stay in the envelope for good.
        envelope = envelope >= 0.0f ? juce::jmin (envelope, 1.0f) : 0.0f;

        if (! std::isfinite (rmsState))
            rmsState = 0.0f;

        return envelope;
    }
};

} // namespace fervaline
