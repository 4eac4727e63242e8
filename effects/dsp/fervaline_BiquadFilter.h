#pragma once

#include "fervaline_FilterBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline
{

//==============================================================================
/**
    A single-precision biquad (transposed direct form II) whose coefficients are set directly and,
    with a `smoothingLength`, ramped in linearly over that many samples, across blocks.

    Never given coefficients, it outputs silence. Coefficients may be set and the response read on
    the message thread while the audio thread processes: the recursive lock guards the five floats.
    Reading them (`getCoefficients`, `getResponse`) holds it only for the copy, so a drawing editor
    never keeps the audio thread waiting.
*/
class BiquadFilter  : public FilterBase
{
public:
    BiquadFilter();

    void process (float* samples, int numSamples) override;
    void processSmoothed (float* samples, int numSamples) override;

    /** |H| + 0i of the target set. */
    std::complex<double> getResponse (double normalisedFrequency) override;

    /** The target set; the first set ever takes effect at once, later ones ramp over
        `smoothingLength` from wherever the current set stands.
    */
    void setCoefficients (const juce::IIRCoefficients&);
    juce::IIRCoefficients getCoefficients() const;

    /** Clears the filter's memory (a NaN that reached it stays there until then); the
        coefficients stay. */
    void reset() noexcept;

private:
    //==============================================================================
    juce::CriticalSection lock;
    float z1 = 0.0f, z2 = 0.0f;
    juce::IIRCoefficients targetCoefficients, currentCoefficients;

    void run (const float* c, float* samples, int numSamples) noexcept;
    void flushState() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BiquadFilter)
};

//==============================================================================
/** Cookbook coefficients (a0 divided out); the band-pass peaks at 0 dB. The band-pass and
    band-stop hold q to [0.00001, 1000]; low- and high-pass take it as it is.
*/
juce::IIRCoefficients makeLowPassCoefficients (double sampleRate, double frequency, double q);
juce::IIRCoefficients makeHighPassCoefficients (double sampleRate, double frequency, double q);
juce::IIRCoefficients makeBandPassCoefficients (double sampleRate, double frequency, double q);
juce::IIRCoefficients makeBandStopCoefficients (double sampleRate, double frequency, double q);

} // namespace fervaline
