#pragma once

#include "fervaline_TapDelayLine.h"

#include <effects/dsp/fervaline_RampedValue.h>

namespace fervaline
{

//==============================================================================
/**
    Echo Atelier's transposition: two read heads over the last 50 ms of the signal whose delays
    glide at the rate the pitch ratio asks (growing to lower the pitch, shrinking to raise it).
    Before a head runs out of its 40 ms the other starts from the far end, and the two crossfade
    with quarter-sine gains over 12 ms. At 0 semitones head A rests at 20 ms: a plain delay.

    Owned by a DelayTap, one per channel. Audio thread: no allocation once prepared.
*/
class TapPitchShifter
{
public:
    TapPitchShifter() = default;

    /** Sizes both buffers and starts head A at 20 ms, alone. */
    void prepare (float sampleRate);

    /** The rate target for a pitch ratio: the head delay's change per sample, in seconds. */
    void setPitchRatio (float ratio) noexcept;

    /** Shifts the samples in place. */
    void process (float* samples, int numSamples) noexcept;

    /** One sample: step the heads, read them, write the input. */
    float processSample (float input) noexcept;

    static constexpr float maximumDelay = 0.04f;
    static constexpr float fadeLength = 0.012f;
    static constexpr float restartPoint = 0.028f;

private:
    //==============================================================================
    TapDelayLine bufferA, bufferB;
    float delayA = 0.02f, delayB = 0.0f;
    float gainA = 1.0f, gainB = 0.0f;
    bool activeA = true, activeB = false;
    RampedValue rate;
    float sampleRate = 44100.0f;

    void step (float r) noexcept;
    static float gainForDelay (float delay) noexcept;

    JUCE_DECLARE_NON_COPYABLE (TapPitchShifter)
};

} // namespace fervaline
