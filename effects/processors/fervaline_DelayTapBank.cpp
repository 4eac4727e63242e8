/*
 * Runs a bank of delay taps over a stereo block and mixes their sum with the dry signal in place.
 * The per-block update turns the settings into ramp targets and picks the tap that feeds back;
 * process then works on a copy of the input, so feedback can be added for the taps while the
 * caller's buffer still holds the untouched dry signal for the final mix. Preparation comes first,
 * since it sizes the taps' lines and sets the length of the gain ramps.
 */
#include "fervaline_DelayTapBank.h"

#include <effects/dsp/fervaline_ScratchBuffer.h>

namespace fervaline
{

DelayTapBank::DelayTapBank()
{
    for (int i = 0; i < TapBankSettings::numTaps; ++i)
        taps[(size_t) i].setIndex (i);
}

void DelayTapBank::prepare (double newSampleRate)
{
    for (auto& tap : taps)
        tap.prepare ((float) newSampleRate);

    // The trip through float gives the bank's ramps exactly the rate the taps were prepared with.
    sampleRate = (double) (float) newSampleRate;

    for (auto* r : { &feedbackGain, &dryGain, &wetGain })
        r->resetRamp (sampleRate, 0.01);
}

void DelayTapBank::update (const TapBankSettings& s)
{
    for (size_t i = 0; i < taps.size(); ++i)
        taps[i].update (s.taps[i], s.feedbackLevelDecibels);

    // At -100 dB or less the gain is exactly 0; -6 dB gives about 0.501.
    feedbackGain.setTarget (s.feedbackLevelDecibels <= -100.0f ? 0.0f : std::pow (10.0f, s.feedbackLevelDecibels / 20.0f));
    feedbackEnabled = s.feedbackEnable == 1.0f;

    // A stored tap number outside 1 .. 20 is held to the nearest tap.
    feedbackTapIndex = feedbackEnabled ? juce::jlimit (0, TapBankSettings::numTaps - 1, juce::roundToInt (s.feedbackTap) - 1)
                                       : -1;
    dryGain.setTarget (s.dry / 100.0f);
    wetGain.setTarget (s.wet / 100.0f);
}

void DelayTapBank::process (juce::AudioBuffer<float>& buffer, int n)
{
    if (buffer.getNumChannels() < 2 || n <= 0)
        return;

    ScratchBuffer inputScratch (2, n), wetScratch (2, n);
    auto& input = inputScratch.buffer;
    auto& wet = wetScratch.buffer;
    input.copyFrom (0, 0, buffer, 0, 0, n);
    input.copyFrom (1, 0, buffer, 1, 0, n);
    wet.clear();

    if (feedbackTapIndex >= 0)
    {
        // Runs while wet is still empty, so the loop below adds this tap's output alone to the
        // input. After the other taps, their sound would be fed in as well.
        taps[(size_t) feedbackTapIndex].process (input, wet, 0, n, true);

        auto* in0 = input.getWritePointer (0);
        auto* in1 = input.getWritePointer (1);
        const auto* wet0 = wet.getReadPointer (0);
        const auto* wet1 = wet.getReadPointer (1);

        for (int i = 0; i < n; ++i)
        {
            const auto g = feedbackGain.getNextValue();
            in0[i] += wet0[i] * g;
            in1[i] += wet1[i] * g;
        }
    }

    for (auto& tap : taps)
        if (tap.getIndex() != feedbackTapIndex)
            tap.process (input, wet, 0, n, false);

    // A view of the caller's first two channels, not a copy: the dry ramp scales them in place and
    // any further channels stay as they are.
    float* outputChannels[] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
    juce::AudioBuffer<float> output (outputChannels, 2, n);
    applyGainRampToBuffer (dryGain, output);
    applyGainRampToBuffer (wetGain, wet);
    output.addFrom (0, 0, wet, 0, 0, n);
    output.addFrom (1, 0, wet, 1, 0, n);
}

} // namespace fervaline
