/*
 * Renders a modulation signal block by block. The setters only store values and start ramps;
 * renderOscillator then places the block against the host's clock with syncToPosition, steps the
 * phase once per sample in advancePhase and shapes it with waveform. A block that begins with no
 * ramp moving goes to processSteady, which reads the settled settings directly. Until a sample
 * rate above 0 is set, the output is zeros. The noise function at the end shares none of this
 * state.
 */
#include "fervaline_ModulationOscillator.h"

#include <cmath>

namespace fervaline
{

namespace
{
    /** Into [0, 1): the remainder by 1, then a whole cycle added when it is negative. */
    double wrapPhase (double p) noexcept
    {
        p = std::fmod (p, 1.0);

        if (p < 0.0)
            p += 1.0;

        // Adding 1 to a tiny negative remainder such as -1e-20 rounds to exactly 1.0, which would
        // fall outside the range.
        return p >= 1.0 ? 0.0 : p;
    }

    int tenMilliseconds (float rate) noexcept     { return (int) std::floor (rate * 0.01f); }
    int fiftyMilliseconds (float rate) noexcept   { return (int) std::floor (rate * 0.05f); }

    void snapTo (RampedValue& ramp, int length) noexcept
    {
        ramp.rampLength = length;
        ramp.current = ramp.target;
        ramp.samplesLeft = 0;
    }
}

//==============================================================================
void ModulationOscillator::resetOscillator() noexcept
{
    *this = ModulationOscillator();
}

void ModulationOscillator::setOscillatorSampleRate (float newRate) noexcept
{
    if (newRate == sampleRate)
        return;

    sampleRate = newRate;
    recompute = true;

    // Ramp lengths are counted in samples, so they are worked out again for the new rate; a glide
    // under way ends at its target.
    for (auto* r : { &rateRamp, &phaseOffsetRamp, &outputOffsetRamp, &levelRamp })
        snapTo (*r, tenMilliseconds (newRate));
}

void ModulationOscillator::setOscillatorParameters (float newRate, float newPhaseOffset, float newOutputOffset,
                                                    float newBeatsPerCycle, juce::uint64 newModeWord) noexcept
{
    // Callers can pass the same settings every block: an exact match neither restarts a ramp nor
    // asks for a new increment.
    if (newRate == rate && newPhaseOffset == phaseOffset && newOutputOffset == outputOffset
         && newBeatsPerCycle == beatsPerCycle && newModeWord == modeWord)
        return;

    rate = newRate;
    phaseOffset = newPhaseOffset;
    outputOffset = newOutputOffset;
    // The beats and the mode word have no ramp and act from the next rendered block.
    beatsPerCycle = newBeatsPerCycle;
    modeWord = newModeWord;

    rateRamp.setTarget (newRate);
    phaseOffsetRamp.setTarget (newPhaseOffset);
    outputOffsetRamp.setTarget (newOutputOffset);
    recompute = true;
}

int ModulationOscillator::getShape() const noexcept
{
    // Compared unsigned, so a shape packed from -1 becomes a huge value and falls back to the
    // sine.
    const auto shape = (juce::uint32) (modeWord >> 32);
    return shape <= (juce::uint32) square ? (int) shape : (int) sine;
}

float ModulationOscillator::waveform (int shape, double p) noexcept
{
    const auto x = (float) p;

    switch (shape)
    {
        // Starts at its lowest point: p of 0, 0.25, 0.5 and 0.75 give -1, 0, 1 and 0.
        case triangle:  return x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x;
        case saw:       return 2.0f * x - 1.0f;
        case square:    return x < 0.5f ? -1.0f : 1.0f;
        default:        return std::sin (3.1415927f * 2.0f * x);
    }
}

bool ModulationOscillator::anyRampMoving() const noexcept
{
    return rateRamp.isMoving() || phaseOffsetRamp.isMoving() || outputOffsetRamp.isMoving() || levelRamp.isMoving();
}

void ModulationOscillator::snapRamps() noexcept
{
    for (auto* r : { &rateRamp, &phaseOffsetRamp, &outputOffsetRamp, &levelRamp })
        snapTo (*r, tenMilliseconds (sampleRate));
}

//==============================================================================
void ModulationOscillator::syncToPosition (const juce::AudioPlayHead::CurrentPositionInfo* position, int numSamples) noexcept
{
    // Without a host position only the first block counts as a jump, since expectedTime is
    // negative only until then.
    const bool continuous = position != nullptr ? std::abs (expectedTime - position->timeInSeconds) <= 0.0001
                                                : expectedTime >= 0.0;
    jumped = ! continuous;
    playing = position != nullptr ? position->isPlaying : true;
    const double time = position != nullptr ? position->timeInSeconds : juce::jmax (0.0, expectedTime);

    if (playing)
    {
        const int syncMode = getSyncMode();
        // Beats per cycle of 0 (what the effects pass outside mode 2) would divide by zero.
        const double beats = beatsPerCycle > 0.0f ? (double) beatsPerCycle : 1.0;

        if (syncMode == hostTempo)
        {
            const double bpm = position != nullptr ? position->bpm : 120.0;
            tempoIncrement = bpm / 60.0 / beats / (double) sampleRate;
            // Counted from the bar's start: 2 quarter notes into the bar with 4 beats a cycle
            // gives phase 0.5.
            targetPhase = position != nullptr ? wrapPhase ((position->ppqPosition - position->ppqPositionOfLastBarStart) / beats)
                                              : wrapPhase (time * (120.0 / 60.0 / beats));
        }
        else if (syncMode == hostTime)
        {
            targetPhase = wrapPhase (time * (double) rate);
        }

        // When running free, targetPhase was not set above, so the phase takes the value that
        // advancePhase last stepped it to.
        if (jumped)
            phase = targetPhase;

        expectedTime = time + (double) numSamples / (double) sampleRate;
    }
    else
    {
        // A stopped host repeats its time. Expecting that same time keeps the stopped blocks, and
        // a restart from the same spot, from counting as jumps.
        expectedTime = time;
    }

    if (jumped)
        snapRamps();
}

double ModulationOscillator::advancePhase() noexcept
{
    const int syncMode = getSyncMode();
    const double inc = syncMode == hostTempo ? tempoIncrement : rateIncrement;

    // Both phases take the same step, so the gap between them changes only through the correction
    // below. One subtraction is enough to wrap as long as a step is shorter than a cycle.
    phase += inc;
    if (phase >= 1.0) phase -= 1.0;
    targetPhase += inc;
    if (targetPhase >= 1.0) targetPhase -= 1.0;

    if (playing && syncMode != freeRunning && phase != targetPhase)
    {
        // Within half a step the phase locks onto the target; smaller corrections would otherwise
        // keep stepping around it.
        if (std::abs (phase - targetPhase) < inc * 0.5)
        {
            phase = targetPhase;
        }
        else
        {
            // Goes the shorter way round the cycle, a quarter step at a time, so the phase runs at
            // 1.25 or 0.75 speed instead of leaping. Phase 0.9 with target 0.1 has 0.2 to go
            // forward and speeds up; phase 0.1 with target 0.9 has 0.8 and slows down.
            const double forward = (targetPhase < phase ? targetPhase + 1.0 : targetPhase) - phase;
            phase = wrapPhase (phase + (forward < 0.5 ? inc * 0.25 : -inc * 0.25));
        }
    }

    return phase;
}

void ModulationOscillator::recomputeIncrement() noexcept
{
    // Uses up one step of the rate ramp, so this may run at most once per sample. Rates below 0.05
    // count as standing still.
    const float r = rateRamp.getNextValue();
    const double newIncrement = r >= 0.05f ? (double) r / (double) sampleRate : 0.0;

    if (newIncrement != rateIncrement)
    {
        if (jumped)
        {
            // After a jump the level goes straight to its end value; the length set here serves
            // the later fades.
            levelRamp.target = newIncrement > 0.0 ? 1.0f : 0.0f;
            snapTo (levelRamp, fiftyMilliseconds (sampleRate));
        }
        else if (rateIncrement == 0.0 && newIncrement != 0.0)
        {
            levelRamp.setTarget (1.0f);
        }
        else if (newIncrement == 0.0)
        {
            // The phase stands still from here on while the level fades out, so the output glides
            // to 0 from its last value.
            levelRamp.setTarget (0.0f);
        }

        rateIncrement = newIncrement;
    }
}

void ModulationOscillator::renderOscillator (const juce::AudioPlayHead::CurrentPositionInfo* position,
                                             float* output, int count) noexcept
{
    if (count <= 0)
        return;

    // Not prepared: increments would divide by zero.
    if (! (sampleRate > 0.0f))
    {
        juce::FloatVectorOperations::clear (output, count);
        return;
    }

    // Decided once, before the block: a ramp that ends partway is still finished by the loop
    // below, and the steady path starts with the next block.
    if (! anyRampMoving())
    {
        processSteady (position, output, count);
        return;
    }

    syncToPosition (position, count);

    // The level ramp must have come to rest first; clearing during a fade-out would cut it off
    // with a click.
    if (getSyncMode() != hostTempo && ! rateRamp.isMoving() && rateRamp.target == 0.0f && ! levelRamp.isMoving())
    {
        juce::FloatVectorOperations::clear (output, count);
        return;
    }

    const int shape = getShape();

    for (int i = 0; i < count; ++i)
    {
        // The flag forces one evaluation even when the rate ramp is at rest, as after a sample
        // rate change. The else keeps the ramp from stepping twice in a sample.
        if (recompute)
        {
            recompute = false;
            recomputeIncrement();
        }
        else if (rateRamp.isMoving())
        {
            recomputeIncrement();
        }

        const double p = advancePhase();
        const double readPhase = wrapPhase (p + (double) phaseOffsetRamp.getNextValue());
        const float v = waveform (shape, readPhase);
        // The offset is added before the level is applied, so a fade takes the whole output to 0,
        // not just the waveform.
        output[i] = (outputOffsetRamp.getNextValue() + v) * levelRamp.getNextValue();
    }
}

void ModulationOscillator::processSteady (const juce::AudioPlayHead::CurrentPositionInfo* position,
                                          float* output, int count) noexcept
{
    syncToPosition (position, count);

    if (getSyncMode() != hostTempo && rate == 0.0f)
    {
        juce::FloatVectorOperations::clear (output, count);
        return;
    }

    rateIncrement = rate > 0.05f ? (double) rate / (double) sampleRate : 0.0;
    levelRamp.target = rate != 0.0f ? 1.0f : 0.0f;
    // The level is not applied in this path, but it is left settled so that a later fade starts
    // from the right end.
    snapTo (levelRamp, fiftyMilliseconds (sampleRate));

    const int shape = getShape();
    const double offset = (double) phaseOffsetRamp.target;
    const float offsetOut = outputOffsetRamp.target;

    for (int i = 0; i < count; ++i)
        output[i] = waveform (shape, wrapPhase (advancePhase() + offset)) + offsetOut;
}

//==============================================================================
void fillWithGaussianNoise (juce::Random& random, float* output, int count) noexcept
{
    constexpr double scale = 1.0 / 4294967296.0;
    int i = 0;

    while (i < count)
    {
        // The cast makes the draw non-negative, so u lies in [-1, 1): a draw of -2147483648
        // becomes 2147483648, scales to 0.5 and gives 0.
        const double u = 2.0 * ((double) (juce::uint32) random.nextInt() * scale) - 1.0;
        const double v = 2.0 * ((double) (juce::uint32) random.nextInt() * scale) - 1.0;
        const double s = u * u + v * v;

        // s of 0 would give an infinity; the polar method rejects it as it rejects s >= 1.
        if (s >= 1.0 || s == 0.0)
            continue;

        const double k = std::sqrt (-2.0 * std::log (s) / s);
        output[i++] = (float) (k * u);

        // With an odd count the last v is dropped, not kept for the next call, so two calls of 3
        // do not give the same values as one call of 6.
        if (i < count)
            output[i++] = (float) (k * v);
    }
}

} // namespace fervaline
