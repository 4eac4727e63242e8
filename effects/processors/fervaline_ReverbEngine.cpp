/*
 * Renders a stereo reverb sample by sample from circular lines whose write index and read
 * positions step together and wrap at the line's length. reset() and resetTank() turn the stored
 * rate and size into line lengths and tap offsets, so a new rate needs a reset() before the next
 * block. process() ramps the other stored values, apart from the gain, and sends each sample
 * through input filters, early lines, predelay, diffusers and tank. The line contents, the filter
 * states, feedbackLeft and feedbackRight carry the tail from block to block.
 */
#include "fervaline_ReverbEngine.h"

namespace fervaline
{

//==============================================================================
void ReverbEngine::Line::setLength (double samples) noexcept
{
    // Fractions are dropped: 0.0048 s at 44.1 kHz is 211.68 and gives 211. A length of 0 works
    // like 1, since the index then stays at 0 and delay() returns the previous sample. The indices
    // are left alone, so a shortened line wraps at its next advance().
    length = juce::jlimit (0, maxLineLength, (int) samples);
}

void ReverbEngine::Line::clear (std::initializer_list<double> readOffsets) noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    readPosition.fill (0);
    numReadPositions = 0;

    // Above 640 kHz the lengths stop at the buffer while the offsets keep growing: an offset
    // stays below its line's length, so a read never leaves the line.
    for (auto offset : readOffsets)
        readPosition[(size_t) numReadPositions++] = juce::jlimit (0, juce::jmax (0, length - 1), (int) offset);
}

void ReverbEngine::Line::advance() noexcept
{
    // The test is >= and not == because process() may have cut the predelay's length to below the
    // index.
    if (++writeIndex >= length)
        writeIndex = 0;

    for (int k = 0; k < numReadPositions; ++k)
    {
        auto& r = readPosition[(size_t) k];

        if (++r >= length)
            r = 0;
    }
}

void ReverbEngine::StateVariableFilter::updateCoefficient() noexcept
{
    // Above half the audio rate (rate / 8: the filter runs four times per sample) the loop turns
    // unstable with this damping, as 18500 Hz would at 8 kHz; the corner is held there.
    const auto hz = juce::jmin (cutoff, rate / 8.0f);
    // The stored cutoff stays as asked, so a later setRate() works from the full value again. At
    // 44.1 kHz, rate is 176400 and 18500 Hz gives 2 sin (0.3295), about 0.647.
    coefficient = (float) (2.0 * (double) std::sin ((float) (juce::MathConstants<double>::pi * hz / rate)));
}

float ReverbEngine::StateVariableFilter::process (float x) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        // All four passes get the same x; high needs the new low, and band the new high. The tiny
        // constant keeps a silent filter from sinking into slow denormal numbers.
        low += coefficient * band + 1.0e-25f;
        high = x - low - damping * band;
        band += coefficient * high;
        notch = low + high;
    }

    return low;
}

//==============================================================================
ReverbEngine::ReverbEngine()
{
    for (auto* group : { &diffusers, &tankAllpasses, &tankDelays })
        for (auto& line : *group)
            line.gain = 0.5f;

    for (auto& f : filters)
        f.setRate (4.0f * 44100.0f);

    reset();
}

void ReverbEngine::setParameter (int index, float value)
{
    switch (index)
    {
        case damping:    invertedDamping = 1.0f - value; break;
        case density:    densityValue = value; break;
        case bandwidth:  bandwidthValue = value; break;
        case decay:      decayValue = value; break;
        case predelay:   predelayValue = value; break;
        case gain:       gainValue = value; break;
        case mix:        mixValue = value; break;
        case earlyLate:  earlyLateValue = value; break;

        case size:
        {
            const auto s = (float) (0.05 + 0.95 * (double) value);

            // An unchanged size must not clear the tank, or sending it again before each block
            // would cut the tail. The factor runs from 0.05 to 1, so the first tank delay is 330
            // to 6615 samples at 44.1 kHz.
            if (s != sizeFactor)
            {
                sizeFactor = s;
                resetTank();
            }

            break;
        }

        default: break;
    }
}

void ReverbEngine::setSampleRate (float newSampleRate)
{
    sampleRate = newSampleRate;
    coefficientInterval = (int) (newSampleRate / 1000.0f);
}

void ReverbEngine::reset()
{
    const auto fs = (double) sampleRate;

    for (auto& f : filters)
    {
        f.setRate (4.0f * sampleRate);
        f.clear();
    }

    coefficientCounter = 0;
    predelayLine.clear();

    const double diffuserSeconds[] = { 0.0048, 0.0036, 0.0127, 0.0093 };
    const float diffuserGains[] = { 0.75f, 0.75f, 0.625f, 0.625f };

    for (size_t i = 0; i < 4; ++i)
    {
        diffusers[i].setLength (fs * diffuserSeconds[i]);
        diffusers[i].clear();
        diffusers[i].gain = diffuserGains[i];
    }

    resetTank();

    earlyLines[0].setLength (fs * 0.089);
    earlyLines[0].clear ({ fs * 0.0199, fs * 0.0219, fs * 0.0354, fs * 0.0389, fs * 0.0414, fs * 0.0692, 0.0 });
    earlyLines[1].setLength (fs * 0.069);
    earlyLines[1].clear ({ fs * 0.0099, fs * 0.011, fs * 0.0182, fs * 0.0189, fs * 0.0213, fs * 0.0431, 0.0 });
}

void ReverbEngine::resetTank() noexcept
{
    const auto fsS = (double) sampleRate;
    const auto S = (double) sizeFactor;

    auto set = [&] (Line& line, double seconds, std::initializer_list<double> offsets)
    {
        // The length has to come first because clear() holds the offsets below it. Scaling both by
        // S keeps each tap at the same fraction of its line.
        line.setLength (fsS * seconds * S);
        line.clear (offsets);
    };

    auto at = [&] (double seconds) { return fsS * seconds * S; };

    set (tankAllpasses[0], 0.02, {});
    set (tankAllpasses[1], 0.06, { at (0.006), at (0.041), 0.0 });
    set (tankAllpasses[2], 0.03, {});
    set (tankAllpasses[3], 0.089, { at (0.031), at (0.011), 0.0 });
    set (tankDelays[0], 0.15, { at (0.067), at (0.011), at (0.121) });
    set (tankDelays[1], 0.12, { at (0.036), at (0.089), 0.0 });
    set (tankDelays[2], 0.14, { at (0.0089), at (0.099), 0.0 });
    set (tankDelays[3], 0.11, { at (0.067), at (0.0041), 0.0 });

    // What the tank fed back belongs to the tail just cleared (and a NaN that reached it would
    // otherwise outlive every reset).
    feedbackLeft = feedbackRight = 0.0f;
}

void ReverbEngine::process (const float* const in[2], float* const out[2], int numSamples)
{
    if (numSamples <= 0)
        return;

    struct Ramp { float& value; float target; float step; };
    // Each value refers to a member, so the next block starts where this one ended. Going from 0
    // to 0.15 in 512 samples, the mix moves by about 0.0003 a sample.
    Ramp ramps[] = {
        { smoothedMix, mixValue, 0.0f },
        { smoothedEarlyLate, earlyLateValue, 0.0f },
        { smoothedBandwidthHz, 100.0f + 18400.0f * bandwidthValue, 0.0f },
        { smoothedDampingHz, 100.0f + 18400.0f * invertedDamping, 0.0f },
        { smoothedPredelaySamples, predelayValue * 200.0f * (sampleRate / 1000.0f), 0.0f },
        { smoothedDensity, 0.005f + 0.7995f * densityValue, 0.0f },
        { smoothedDecay, 0.005f + 0.7995f * decayValue, 0.0f },
    };

    for (auto& r : ramps)
        r.step = (r.target - r.value) / (float) numSamples;

    for (int i = 0; i < numSamples; ++i)
    {
        // Both inputs are taken before anything is written, which lets in and out be the same
        // buffers.
        const auto inL = in[0][i], inR = in[1][i];

        // The last sample lands on the targets themselves, not near them.
        for (auto& r : ramps)
            r.value = i == numSamples - 1 ? r.target : r.value + r.step;

        if (coefficientCounter >= coefficientInterval)
        {
            coefficientCounter = 0;
            filters[0].setCutoff (smoothedBandwidthHz);
            filters[1].setCutoff (smoothedBandwidthHz);
            filters[2].setCutoff (smoothedDampingHz);
            filters[3].setCutoff (smoothedDampingHz);
        }

        ++coefficientCounter;

        predelayLine.setLength (smoothedPredelaySamples);
        // A decay of 0.5 is smoothed to 0.40475; adding 0.15 gives 0.55475, held at 0.5.
        const auto decayDiffusion = juce::jlimit (0.25f, 0.5f, smoothedDecay + 0.15f);
        tankAllpasses[1].gain = tankAllpasses[3].gain = decayDiffusion;
        tankAllpasses[0].gain = tankAllpasses[2].gain = smoothedDensity;

        const auto xL = filters[0].process (inL);
        const auto xR = filters[1].process (inR);

        auto early = [] (Line& line, float input, double direct)
        {
            // The taps are read before delay() writes and moves on. An offset lies ahead of the
            // write index, so a larger one means a shorter delay: at 44.1 kHz the left line's tap
            // 2 is 965 ahead in 3924 samples and sounds after 2959.
            const double r2 = line.tap (2), r3 = line.tap (3), r4 = line.tap (4), r5 = line.tap (5), r6 = line.tap (6), r7 = line.tap (7);
            const double o = line.delay (input);
            return (float) (o + 0.6 * r2 + 0.4 * r3 + 0.3 * r4 + 0.3 * r5 + 0.1 * r6 + 0.1 * r7 + 0.5 * direct);
        };

        const auto earlyL = early (earlyLines[0], 0.5f * xL + 0.3f * xR, 0.4 * xL + 0.2 * xR);
        const auto earlyR = early (earlyLines[1], 0.3f * xL + 0.5f * xR, 0.2 * xL + 0.4 * xR);

        auto d = predelayLine.delay (0.5f * (xL + xR));

        for (auto& a : diffusers)
            d = a.allpass (d);

        // Each half takes the other's output from the previous sample, which closes the loop. For
        // values within 0 .. 1 smoothedDecay stays at or below 0.8045, so each crossing loses
        // level.
        const auto l1 = tankDelays[0].delay (tankAllpasses[0].allpass (d + feedbackLeft));
        const auto l2 = tankDelays[1].delay (tankAllpasses[1].allpass (filters[2].process (l1)));
        const auto r1 = tankDelays[2].delay (tankAllpasses[2].allpass (d + feedbackRight));
        const auto r2 = tankDelays[3].delay (tankAllpasses[3].allpass (filters[3].process (r1)));
        feedbackRight = smoothedDecay * l2;
        feedbackLeft = smoothedDecay * r2;

        auto& T1 = tankAllpasses[1];
        auto& T3 = tankAllpasses[3];
        auto& D0 = tankDelays[0];
        auto& D1 = tankDelays[1];
        auto& D2 = tankDelays[2];
        auto& D3 = tankDelays[3];
        // The tank lines have all advanced by now. Left adds taps of the right half's delays and
        // subtracts those of its own half; right mirrors this.
        const auto lateL = 0.6f * (D2.tap (2) + D2.tap (1) - T3.tap (1) + D3.tap (1) - D0.tap (1) - T1.tap (1) - D1.tap (1));
        const auto lateR = 0.6f * (D0.tap (3) + D0.tap (2) - T1.tap (2) + D1.tap (2) - D2.tap (3) - T3.tap (2) - D3.tap (2));

        const auto wetL = smoothedEarlyLate * lateL + (1.0f - smoothedEarlyLate) * earlyL;
        const auto wetR = smoothedEarlyLate * lateR + (1.0f - smoothedEarlyLate) * earlyR;
        out[0][i] = (inL + smoothedMix * (wetL - inL)) * gainValue;
        out[1][i] = (inR + smoothedMix * (wetR - inR)) * gainValue;
    }
}

} // namespace fervaline
