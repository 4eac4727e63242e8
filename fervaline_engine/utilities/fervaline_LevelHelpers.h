#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

namespace fervaline_engine
{

/*  Conversions and sample operations that must give the same numbers wherever levels, pans and
    fades are computed. Free functions; any thread unless noted. The buffer operations never
    allocate, so the audio thread may use them.

    Levels: gain is linear (1.0 = 0 dB), -100 dB stands for minus infinity. A fader position p
    maps to decibels as 20 ln (p) + 6.
*/

//==============================================================================
/** 20 log10 (g) for g > 0, else -100. */
float gainToDecibels (float gain) noexcept;

/** 10^(dB / 20). */
float decibelsToGain (float decibels) noexcept;

/** 20 ln (p) + 6 for p > 0, else -100. */
float faderPositionToDecibels (float position) noexcept;

/** The inverse of faderPositionToDecibels: 0 for -100 dB and below. */
float decibelsToFaderPosition (float decibels) noexcept;

float faderPositionToGain (float position) noexcept;
float gainToFaderPosition (float gain) noexcept;

/** The level as a decibel text with 2 decimals (-100 dB and below read as minus infinity). */
juce::String gainToDecibelString (float gain,
                                  const juce::String& customMinusInfinityString = {},
                                  bool shouldIncludeSuffix = true);

/** -100 for a text containing "INF"; otherwise the number made of the text's digits, '.' and '-'. */
float parseDecibelString (const juce::String& text);

/** 0 for a text containing "INF"; otherwise the gain of parseDecibelString. */
float decibelStringToGain (const juce::String& text);

//==============================================================================
/** "Centre", "-0.500 Left" or "+0.500 Right". */
juce::String getPanString (float pan);

/** The pan-law names in the order of their numbers 0 to 4, preceded by "(Use Default)" when asked. */
juce::StringArray getPanLawChoices (bool includeDefault);

/** The process-wide default pan law (0 linear to 4 "-6.0 dB Center"); set at start-up. */
int getDefaultPanLaw() noexcept;
void setDefaultPanLaw (int panLaw) noexcept;

/** The left and right gains of a fader position and a pan (-1 left to +1 right) under a pan law. */
void getGainsFromVolumeAndPan (int panLaw, float volume, float pan, float& left, float& right) noexcept;

/** "+3 semitones", "-1 semitone", "+0.50 semitones". */
juce::String getSemitonesString (double semitones);

//==============================================================================
/** Clamps samples beyond +-limit to +-limit and zeroes those strictly inside +-zeroThreshold. */
void clampBufferSamples (juce::AudioBuffer<float>& buffer, int startSample, float limit,
                         int numSamples, float zeroThreshold) noexcept;

/** When the processor flagged a denormal operand, clears the flag and clamps the buffer's
    samples to +-100 with a zero threshold of 2^-18 (unless the buffer is marked clear). */
void sanitiseAfterDenormals (juce::AudioBuffer<float>& buffer) noexcept;

/** Whether the processor flagged a denormal operand since the flags were last cleared; clears them. */
bool checkAndClearDenormalFlag() noexcept;

/** The processor's floating-point status and control word (SSE's MXCSR on this platform). */
juce::uint32 getFloatingPointStatus() noexcept;

/** Clears the floating-point status flags; rounding and flush-to-zero modes are kept. */
void resetFloatingPoint() noexcept;

/** Adds 4.5e-8 to every sample; a buffer marked clear gets the value instead of stale data. */
void addAntiDenormalNoise (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

/** True when the first, the middle and the peak sample all lie within +-0.000125. NaN counts as
    audible, so a broken signal is never mistaken for silence. */
bool isSilent (const float* samples, int numSamples) noexcept;

/** abs (x) > 0.000125. */
bool isAudible (float sample) noexcept;

/** Reinterprets each sample as a 32-bit signed integer and replaces it with that integer x 2^-31. */
void convertIntToFloat (juce::AudioBuffer<float>& buffer) noexcept;

/** Replaces each sample with its value x (2^31 - 1) as a 32-bit integer, saturating at +-1. */
void convertFloatToInt (juce::AudioBuffer<float>& buffer) noexcept;

/** dest += source x g, with g moving from startGain towards endGain over the samples. */
void addFromWithRamp (juce::AudioBuffer<float>& dest, int destChannel, int destStartSample,
                      const juce::AudioBuffer<float>& source, int sourceChannel, int sourceStartSample,
                      int numSamples, float startGain, float endGain) noexcept;

/** Fade curve types used by applyGainRamp and drawFadeCurve. */
enum FadeCurveType
{
    linearFade  = 1,
    convexFade  = 2,    // sin (v pi/2)
    concaveFade = 3,    // 1 - cos (v pi/2)
    sCurveFade  = 4
};

/** The gain a fade curve gives for a ramp value v (any unknown type counts as linear). */
float getFadeCurveGain (int curveType, float v) noexcept;

/** Multiplies the samples by a ramp from startGain towards endGain shaped by the curve type. */
void applyGainRamp (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                    int curveType, float startGain, float endGain) noexcept;

/** Fills a fade's shape over the area: a fade-in rises from the bottom left, a fade-out falls to
    the bottom right. Message thread (painting). */
void drawFadeCurve (juce::Graphics& g, int curveType, juce::Rectangle<float> area, bool isFadeIn);

//==============================================================================
float mapRange (float x, float sourceMin, float sourceMax, float targetMin, float targetMax) noexcept;
float mapFromProportion (float proportion, float min, float max) noexcept;
float mapFromProportionLog (float proportion, float min, float max) noexcept;
float proportionOf (float x, float min, float max) noexcept;
float proportionOfLog (float x, float min, float max) noexcept;

/** The frequency band (lower, upper) of a centre frequency and a width in bands per octave. */
juce::Range<float> getBandRange (float centreFrequency, float width) noexcept;

/** The same band as (middle of lower and upper, upper - lower). */
std::pair<float, float> getBandCentreAndSpan (float centreFrequency, float width) noexcept;

} // namespace fervaline_engine
