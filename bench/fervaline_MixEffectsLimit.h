#pragma once

// The limit the mix-effects benches compare with: what the equaliser (four bands on) and the
// compressor compute for one track, written inline with no nodes, plug-ins or calls per sample.
// The settings are the benches' own: shelves at 80 Hz +3 dB and 17 kHz -3 dB, peaks at 3 kHz
// -4 dB and 5 kHz +2 dB, all at Q 0.5; compressor attack 5 ms, release 100 ms, the rest default.

#include <fervaline_engine/plugins/fervaline_CompressorFilter.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>

namespace fervaline_bench
{

/** The bench's equaliser settings as the equaliser's FILTER properties. */
inline const char* mixEffectsEqualiserProperties()
{
    return "loGain=\"3\" midGain1=\"-4\" midGain2=\"2\" hiGain=\"-3\"";
}

/** The same four biquads per channel (JUCE's form) and the same detector, inline. */
struct InlineMixEffectsTrack
{
    struct Biquad
    {
        float c[5] {}, v1 = 0.0f, v2 = 0.0f;

        float process (float in) noexcept
        {
            const float out = c[0] * in + v1;
            v1 = c[1] * in - c[3] * out + v2;
            v2 = c[2] * in - c[4] * out;
            return out;
        }
    };

    explicit InlineMixEffectsTrack (double sampleRate = 48000.0)  : rate (sampleRate)
    {
        const juce::IIRCoefficients designs[] = {
            juce::IIRCoefficients::makeLowShelf (rate, 80.0, 0.5, juce::Decibels::decibelsToGain (3.0f)),
            juce::IIRCoefficients::makePeakFilter (rate, 3000.0, 0.5, juce::Decibels::decibelsToGain (-4.0f)),
            juce::IIRCoefficients::makePeakFilter (rate, 5000.0, 0.5, juce::Decibels::decibelsToGain (2.0f)),
            juce::IIRCoefficients::makeHighShelf (rate, 17000.0, 0.5, juce::Decibels::decibelsToGain (-3.0f)) };

        for (int ch = 0; ch < 2; ++ch)
            for (int band = 0; band < 4; ++band)
                std::copy (designs[band].coefficients, designs[band].coefficients + 5, bands[ch][band].c);
    }

    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* d = buffer.getWritePointer (ch);

            for (int i = 0; i < numSamples; ++i)
            {
                float x = d[i] + 4.5e-8f;

                for (auto& bq : bands[ch])
                    x = bq.process (x);

                d[i] = x;
            }
        }

        const double a = fervaline_engine::CompressorFilter::timeToCoefficient (5.0, rate),
                     r = fervaline_engine::CompressorFilter::timeToCoefficient (100.0, rate);
        const double T = 0.5011872, k = 0.5;
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            e = std::abs (left[i] + right[i]) * 0.050000012f + e * 0.9f;
            level = (level - e) * (e > T ? a : r) + e;
            const float g = level > T ? (float) (((level - T) * k + T) / level) : 1.0f;
            left[i] *= g;
            right[i] *= g;
        }
    }

    double rate;
    Biquad bands[2][4];
    float e = 0.0f;
    double level = 0.0;
};

} // namespace fervaline_bench
