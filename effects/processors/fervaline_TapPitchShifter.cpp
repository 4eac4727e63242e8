/*
 * Shifts pitch by reading recent input at a delay that changes with each sample. setPitchRatio()
 * sets the speed of that change, step() moves the two heads and hands over between them, and
 * processSample() mixes their reads by the gains step() left behind. prepare() must run first,
 * since it sizes the buffers and sets the sample rate used for the speed.
 */
#include "fervaline_TapPitchShifter.h"

namespace fervaline
{

void TapPitchShifter::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;
    bufferA.prepare (newSampleRate, 0.05);
    bufferB.prepare (newSampleRate, 0.05);
    delayA = 0.02f;
    gainA = 1.0f;
    activeA = true;
    delayB = 0.0f;
    gainB = 0.0f;
    activeB = false;
    rate.resetRamp (newSampleRate, 0.01);
}

void TapPitchShifter::setPitchRatio (float ratio) noexcept
{
    // A ratio of 2 shrinks the delay by one sample per sample, so the head reads at double speed;
    // 0.5 lets it grow by half a sample, and 1 holds it still.
    rate.setTarget (-(ratio - 1.0f) / sampleRate);
}

void TapPitchShifter::process (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = processSample (samples[i]);
}

float TapPitchShifter::processSample (float input) noexcept
{
    step (rate.getNextValue());

    float output = 0.0f;
    const auto readScale = (double) (bufferA.sampleRate - 1.0f);

    if (activeA)
        output += gainA * bufferA.read (readScale * (double) delayA, 0);

    if (activeB)
        output += gainB * bufferB.read (readScale * (double) delayB, 0);

    // Both lines take the input even while their head is idle, so that a head starting 40 ms back
    // finds real signal there.
    bufferA.write (input);
    bufferB.write (input);
    return output;
}

void TapPitchShifter::step (float r) noexcept
{
    // Heads are visited A then B; one that A starts is already stepped in the same sample.
    auto moveHead = [r] (float& delay, bool& active, float& otherDelay, bool& otherActive)
    {
        const auto x = delay + r;

        if (r > 0.0f)
        {
            // Tests for the crossing, not the position, so the other head is started once per
            // pass. It begins at delay 0, where its gain is 0 too.
            if (x >= restartPoint && delay < restartPoint)
            {
                otherActive = true;
                otherDelay = 0.0f;
            }
            else if (x >= maximumDelay)
            {
                active = false;
            }
        }
        else
        {
            // The mirror image for a shrinking delay: the other head enters at 40 ms, where the
            // cosine is 0, and this one has its last 12 ms to fade out.
            if (x <= fadeLength && delay > fadeLength)
            {
                otherActive = true;
                otherDelay = maximumDelay;
            }
            else if (x <= 0.0f)
            {
                active = false;
            }
        }

        delay = x;
    };

    if (activeA)
        moveHead (delayA, activeA, delayB, activeB);

    if (activeB)
        moveHead (delayB, activeB, delayA, activeA);

    gainA = gainForDelay (delayA);
    gainB = gainForDelay (delayB);
}

float TapPitchShifter::gainForDelay (float d) noexcept
{
    // Halfway through a handover one head is at 6 ms and the other at 34 ms: sin and cos of 45
    // degrees give 0.707 each, so the squares add up to 1.
    if (d < fadeLength)
        return std::sin (juce::MathConstants<float>::halfPi * d / fadeLength);

    if (d > restartPoint)
        return std::cos (juce::MathConstants<float>::halfPi * (d - restartPoint) / fadeLength);

    return 1.0f;
}

} // namespace fervaline
