#pragma once

#include "fervaline_RampedValue.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline
{

//==============================================================================
/**
    The low-frequency oscillator the chorus, the flanger and the tape delay sweep their delay
    times with: one control value per sample, a sine, triangle, saw or square (any other shape is
    the sine), a phase offset and an output offset. Every setting glides over 10 ms; the output
    fades in over the level ramp when the oscillator starts moving and out when it stops. The
    phase can follow the host: sync mode 0 runs free, 1 chases fmod (host seconds × rate, 1),
    2 follows the host's tempo and bar (beatsPerCycle beats a cycle). A block whose host time is
    not where the last one ended (a locate, the first block) snaps phase and ramps.

    A plain record: every field is public and nothing allocates. One audio thread.
*/
struct ModulationOscillator
{
    enum Shape { sine = 0, triangle = 1, saw = 2, square = 3 };
    enum SyncMode { freeRunning = 0, hostTime = 1, hostTempo = 2 };

    /** The mode word: sync mode in the low 32 bits, shape in the high 32. */
    static juce::uint64 makeModeWord (int syncMode, int shape) noexcept
    {
        return (juce::uint64) (juce::uint32) syncMode | ((juce::uint64) (juce::uint32) shape << 32);
    }

    // The settings as last given.
    float rate = 0.0f, phaseOffset = 0.0f, outputOffset = 0.0f, beatsPerCycle = 0.0f;
    juce::uint64 modeWord = 0;

    RampedValue rateRamp, phaseOffsetRamp, outputOffsetRamp, levelRamp;

    bool jumped = false;
    bool recompute = true;

    /** Where the host's time should be at the next block (seconds), -1 before the first block.
        Kept in double: a float's rounding at a long song's seconds passes the 0.1 ms tolerance
        and would take every block for a locate. */
    double expectedTime = -1.0;

    double phase = 0.0, targetPhase = 0.0;
    double rateIncrement = 0.0, tempoIncrement = 0.0;
    float sampleRate = 0.0f;
    bool playing = false;

    //==============================================================================
    void resetOscillator() noexcept;
    void setOscillatorSampleRate (float newRate) noexcept;
    void setOscillatorParameters (float newRate, float newPhaseOffset, float newOutputOffset,
                                  float newBeatsPerCycle, juce::uint64 newModeWord) noexcept;

    /** Renders count values; position is null when the host gives none (the oscillator then
        keeps its own clock and counts as playing). */
    void renderOscillator (const juce::AudioPlayHead::CurrentPositionInfo* position, float* output, int count) noexcept;

    int getSyncMode() const noexcept    { return (int) (juce::uint32) (modeWord & 0xffffffffu); }
    int getShape() const noexcept;

    /** The waveform of a shape at phase p in [0, 1). */
    static float waveform (int shape, double p) noexcept;

private:
    void syncToPosition (const juce::AudioPlayHead::CurrentPositionInfo*, int numSamples) noexcept;
    void processSteady (const juce::AudioPlayHead::CurrentPositionInfo*, float* output, int count) noexcept;
    void recomputeIncrement() noexcept;
    double advancePhase() noexcept;
    void snapRamps() noexcept;
    bool anyRampMoving() const noexcept;
};

/** Normally distributed values (mean 0, standard deviation 1) by the polar method, drawing the
    pairs from the generator in order; the caller seeds it. */
void fillWithGaussianNoise (juce::Random&, float* output, int count) noexcept;

} // namespace fervaline
