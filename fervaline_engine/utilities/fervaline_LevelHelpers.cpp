/*
 * Converts between gains, decibels and fader positions, works out pan gains, processes sample
 * buffers in place and maps values onto ranges. Decibels are the hub of the level conversions, so
 * a fader position becomes a gain by way of them. The only state outside the arguments is an
 * atomic default pan law and the calling thread's MXCSR register, whose denormal flag decides
 * whether sanitiseAfterDenormals touches a buffer. Most buffer loops go through forEachChannel,
 * which trims the range first; applyGainRamp trims its own, while addFromWithRamp leaves that to
 * its caller.
 */
#include "fervaline_LevelHelpers.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <xmmintrin.h>

namespace fervaline_engine
{

namespace
{
    // The decibel floor that stands for silence. decibelsToGain still turns -100 into 0.00001, so
    // functions that need a true zero, such as faderPositionToGain, test for silence themselves.
    constexpr float minusInfinityDb = -100.0f;
    constexpr float audibleThreshold = 0.000125f;
    constexpr float halfPi = juce::MathConstants<float>::halfPi;
    constexpr juce::uint32 denormalFlag = 0x0002;   // MXCSR "denormal operand" status bit
    constexpr juce::uint32 statusFlags  = 0x003f;   // every MXCSR exception status bit

    // Atomic so that one thread can change it while another reads it. getGainsFromVolumeAndPan
    // doesn't consult it: its caller passes the law in.
    std::atomic<int> defaultPanLaw { 0 };

    /** Steps a shaped fade sample by sample. The angle v pi/2 moves by a fixed step, so its sine
        and cosine follow by rotation (in double, to keep the drift far below a float's step)
        instead of two library calls per sample. */
    struct FadeCurveStepper
    {
        // startGain and step are positions along the curve, where 1 is a quarter turn, and not
        // final gains.
        FadeCurveStepper (int curveType, float startGain, float step) noexcept
            : curve (curveType), v (startGain), dv (step)
        {
            auto angle = (double) startGain * juce::MathConstants<double>::halfPi;
            auto angleStep = (double) step * juce::MathConstants<double>::halfPi;
            sine = std::sin (angle);
            cosine = std::cos (angle);
            sineStep = std::sin (angleStep);
            cosineStep = std::cos (angleStep);
        }

        float next() noexcept
        {
            double gain;

            switch (curve)
            {
                case convexFade:   gain = sine; break;
                case concaveFade:  gain = 1.0 - cosine; break;
                // Blends from the concave shape at v = 0 to the convex one at v = 1. Halfway,
                // 0.293 and 0.707 count equally and give 0.5.
                default:           gain = (1.0 - cosine) * (1.0 - v) + sine * v; break;
            }

            // The angle-addition formulas for sine and cosine. Both need the old sine, so the new
            // one waits in nextSine until the cosine has been updated.
            auto nextSine = sine * cosineStep + cosine * sineStep;
            cosine = cosine * cosineStep - sine * sineStep;
            sine = nextSine;
            v += dv;
            return (float) gain;
        }

        int curve;
        double v, dv, sine, cosine, sineStep, cosineStep;
    };

    // At the centre each side's sine is 0.7071, or -3 dB, and an exponent multiplies those
    // decibels: 0.8333 gives -2.5, 1.5 gives -4.5 and 2 gives -6. Law 2 and unknown numbers keep
    // the plain sine.
    float getPanLawExponent (int panLaw) noexcept
    {
        switch (panLaw)
        {
            case 1:  return 0.8333333f;
            case 3:  return 1.5f;
            case 4:  return 2.0f;
            default: return 1.0f;
        }
    }

    template <typename Function>
    void forEachChannel (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, Function&& function) noexcept
    {
        // Start 90 and count 50 in a 100-sample buffer are trimmed to 10 samples. An empty range
        // returns before getWritePointer, which would drop the buffer's cleared flag.
        startSample = juce::jlimit (0, buffer.getNumSamples(), startSample);
        numSamples = juce::jlimit (0, buffer.getNumSamples() - startSample, numSamples);

        if (numSamples == 0)
            return;

        for (int channel = buffer.getNumChannels(); --channel >= 0;)
            function (buffer.getWritePointer (channel, startSample), numSamples);
    }
}

//==============================================================================
float gainToDecibels (float gain) noexcept
{
    return gain > 0.0f ? 20.0f * std::log10 (gain) : minusInfinityDb;
}

float decibelsToGain (float decibels) noexcept
{
    return std::pow (10.0f, decibels * 0.05f);
}

float faderPositionToDecibels (float position) noexcept
{
    // The logarithm is natural, not base 10: position 1 is +6 dB, 0.5 is about -7.9 dB and 0 dB
    // sits near 0.741. decibelsToFaderPosition inverts this formula, so the two must change
    // together.
    return position > 0.0f ? 20.0f * std::log (position) + 6.0f : minusInfinityDb;
}

float decibelsToFaderPosition (float decibels) noexcept
{
    return decibels > minusInfinityDb ? std::exp ((decibels - 6.0f) * 0.05f) : 0.0f;
}

float faderPositionToGain (float position) noexcept
{
    return position > 0.0f ? decibelsToGain (faderPositionToDecibels (position)) : 0.0f;
}

float gainToFaderPosition (float gain) noexcept
{
    return gain > 0.0f ? decibelsToFaderPosition (gainToDecibels (gain)) : 0.0f;
}

juce::String gainToDecibelString (float gain, const juce::String& customMinusInfinityString, bool shouldIncludeSuffix)
{
    auto decibels = gain > 0.0f ? gainToDecibels (gain) : minusInfinityDb;
    // Anything at or below the floor prints as minus infinity, so a gain of 0.000001 (-120 dB)
    // reads the same as zero.
    return juce::Decibels::toString (decibels, 2, minusInfinityDb, shouldIncludeSuffix, customMinusInfinityString);
}

float parseDecibelString (const juce::String& text)
{
    // The match is case-sensitive. Other text loses everything but digits, points and minus signs,
    // so "-3.50 dB" gives -3.5, and text without digits gives 0 dB.
    if (text.contains ("INF"))
        return minusInfinityDb;

    return text.retainCharacters ("0123456789.-").getFloatValue();
}

float decibelStringToGain (const juce::String& text)
{
    if (text.contains ("INF"))
        return 0.0f;

    return decibelsToGain (parseDecibelString (text));
}

//==============================================================================
juce::String getPanString (float pan)
{
    // Without this band a pan of -0.0004 would print as a zero with a side.
    if (std::abs (pan) < 0.001f)
        return TRANS ("Centre");

    if (pan < 0.0f)
        return juce::String (pan, 3) + " " + TRANS ("Left");

    return "+" + juce::String (pan, 3) + " " + TRANS ("Right");
}

juce::StringArray getPanLawChoices (bool includeDefault)
{
    juce::StringArray choices;

    // Without this entry an item's index equals the law number that getGainsFromVolumeAndPan
    // takes. With it each law moves up by one, so "-3.0 dB Center" goes from 2 to 3. The order of
    // the names below must therefore stay.
    if (includeDefault)
        choices.add ("(" + TRANS ("Use Default") + ")");

    for (auto* name : { "Linear", "-2.5 dB Center", "-3.0 dB Center", "-4.5 dB Center", "-6.0 dB Center" })
        choices.add (juce::translate (name));

    return choices;
}

int getDefaultPanLaw() noexcept               { return defaultPanLaw.load(); }
void setDefaultPanLaw (int panLaw) noexcept   { defaultPanLaw.store (panLaw); }

void getGainsFromVolumeAndPan (int panLaw, float volume, float pan, float& left, float& right) noexcept
{
    auto gain = faderPositionToGain (volume);

    if (panLaw == 0)
    {
        // The linear law keeps both sides at full gain in the centre and doubles the favoured side
        // at the extreme: pan 1 gives left 0 and right twice the gain. The other laws peak at the
        // gain itself.
        left  = gain * (1.0f - pan);
        right = gain * (1.0f + pan);
        return;
    }

    // Maps -1..1 to 0..1, so that the sines cover a quarter turn. Pan must stay in that range:
    // beyond it one sine turns negative and a fractional exponent yields NaN.
    auto p = (pan + 1.0f) * 0.5f;
    auto exponent = getPanLawExponent (panLaw);

    left  = gain * std::pow (std::sin ((1.0f - p) * halfPi), exponent);
    right = gain * std::pow (std::sin (p * halfPi), exponent);
}

juce::String getSemitonesString (double semitones)
{
    auto wholePart = (int) semitones;   // truncation towards zero
    // A value within 0.01 of its whole part prints without decimals; 2.5 becomes "+2.50
    // semitones".
    auto number = std::abs (semitones - wholePart) < 0.01 ? juce::String (wholePart)
                                                          : juce::String (semitones, 2);
    if (semitones > 0.0)
        number = "+" + number;

    if (std::abs (semitones) == 1.0)
        return TRANS ("1 semitone").replace ("1", number);

    // The 33 is a placeholder inside the translatable text, so a translation has to keep it for
    // the number to appear.
    return TRANS ("33 semitones").replace ("33", number);
}

//==============================================================================
void clampBufferSamples (juce::AudioBuffer<float>& buffer, int startSample, float limit,
                         int numSamples, float zeroThreshold) noexcept
{
    // With limit 1 and threshold 0.1, 1.5 becomes 1, -0.3 stays and 0.05 becomes 0.
    forEachChannel (buffer, startSample, numSamples, [=] (float* samples, int num)
    {
        for (int i = 0; i < num; ++i)
        {
            auto x = samples[i];

            if (x >= zeroThreshold)
            {
                if (x > limit)
                    samples[i] = limit;
            }
            else if (x <= -zeroThreshold)
            {
                if (x < -limit)
                    samples[i] = -limit;
            }
            else
            {
                samples[i] = 0.0f;   // also what a NaN becomes
            }
        }
    });
}

juce::uint32 getFloatingPointStatus() noexcept
{
    return (juce::uint32) _mm_getcsr();
}

void resetFloatingPoint() noexcept
{
    // Rounding mode, exception masks and flush modes share this register, so only the status bits
    // are cleared.
    _mm_setcsr (_mm_getcsr() & ~statusFlags);
}

bool checkAndClearDenormalFlag() noexcept
{
    // The flag is sticky and belongs to the thread: it tells that some operation here met a
    // denormal since the last clear, not which buffer held it.
    if ((getFloatingPointStatus() & denormalFlag) == 0)
        return false;

    resetFloatingPoint();
    return true;
}

void sanitiseAfterDenormals (juce::AudioBuffer<float>& buffer) noexcept
{
    // The flag is tested first so that it gets cleared even when the buffer is marked as cleared
    // and needs no clamp.
    if (checkAndClearDenormalFlag() && ! buffer.hasBeenCleared())
    {
        clampBufferSamples (buffer, 0, 100.0f, buffer.getNumSamples(), 0.000003814697f);

        // The clamp compared the denormals it removed, which raised the flag again.
        checkAndClearDenormalFlag();
    }
}

void addAntiDenormalNoise (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    constexpr float noise = 4.5e-8f;
    // Read before the loop, because getWritePointer drops the cleared flag.
    auto wasClear = buffer.hasBeenCleared();

    forEachChannel (buffer, startSample, numSamples, [=] (float* samples, int num)
    {
        if (wasClear)
            juce::FloatVectorOperations::fill (samples, noise, num);
        else
            juce::FloatVectorOperations::add (samples, noise, num);
    });
}

bool isAudible (float sample) noexcept
{
    return std::abs (sample) > audibleThreshold;
}

bool isSilent (const float* samples, int numSamples) noexcept
{
    // No samples count as silent. Below, a level of exactly 0.000125 (about -78 dB) is still
    // quiet, matching isAudible, and the negated comparison catches a NaN because every ordered
    // comparison with one is false.
    if (samples == nullptr || numSamples <= 0)
        return true;

    // The peak test covers the first and the middle sample too; a NaN is never quiet.
    for (int i = 0; i < numSamples; ++i)
        if (! (std::abs (samples[i]) <= audibleThreshold))
            return false;

    return true;
}

void convertIntToFloat (juce::AudioBuffer<float>& buffer) noexcept
{
    forEachChannel (buffer, 0, buffer.getNumSamples(), [] (float* samples, int num)
    {
        for (int i = 0; i < num; ++i)
        {
            // The float slots hold 32-bit integers, and memcpy reads their bits without breaking
            // the aliasing rules. The scale takes the lowest integer to -1 and 1073741824 to 0.5.
            juce::int32 value;
            std::memcpy (&value, samples + i, sizeof (value));
            samples[i] = (float) (value * (1.0 / 2147483648.0));
        }
    });
}

void convertFloatToInt (juce::AudioBuffer<float>& buffer) noexcept
{
    forEachChannel (buffer, 0, buffer.getNumSamples(), [] (float* samples, int num)
    {
        for (int i = 0; i < num; ++i)
        {
            auto x = samples[i];
            juce::int32 value;

            // Full scale is settled first, so lround gets only values that fit 32 bits; 0.5
            // becomes 1073741824. A NaN fails both comparisons and reaches the third test.
            if (x <= -1.0f)           value = std::numeric_limits<juce::int32>::min();
            else if (x >= 1.0f)       value = std::numeric_limits<juce::int32>::max();
            else if (std::isnan (x))  value = 0;
            else                      value = (juce::int32) std::lround ((double) x * 2147483647.0);

            std::memcpy (samples + i, &value, sizeof (value));
        }
    });
}

void addFromWithRamp (juce::AudioBuffer<float>& dest, int destChannel, int destStartSample,
                      const juce::AudioBuffer<float>& source, int sourceChannel, int sourceStartSample,
                      int numSamples, float startGain, float endGain) noexcept
{
    // Returning before getWritePointer leaves the destination's cleared flag as it was.
    if (source.hasBeenCleared() || numSamples <= 0)
        return;

    if (startGain == endGain)
    {
        dest.addFrom (destChannel, destStartSample, source, sourceChannel, sourceStartSample, numSamples, startGain);
        return;
    }

    auto* d = dest.getWritePointer (destChannel, destStartSample);
    auto* s = source.getReadPointer (sourceChannel, sourceStartSample);
    // endGain belongs to the sample after the range, so adjoining ramps meet without repeating a
    // gain: 0 to 1 over 4 samples gives 0, 0.25, 0.5, 0.75.
    auto step = (endGain - startGain) / (float) numSamples;
    auto gain = startGain;

    for (int i = 0; i < numSamples; ++i)
    {
        d[i] += s[i] * gain;
        gain += step;
    }
}

float getFadeCurveGain (int curveType, float v) noexcept
{
    switch (curveType)
    {
        case convexFade:   return std::sin (v * halfPi);
        case concaveFade:  return 1.0f - std::cos (v * halfPi);
        case sCurveFade:   return (1.0f - std::cos (v * halfPi)) * (1.0f - v) + std::sin (v * halfPi) * v;
        default:           return v;
    }
}

// For the shaped curves startGain and endGain are positions on the curve: convex from 0 to 1 over
// 4 samples gives 0, 0.383, 0.707, 0.924. An unknown curve type is treated as linear.
void applyGainRamp (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                    int curveType, float startGain, float endGain) noexcept
{
    if (buffer.hasBeenCleared())
        return;

    startSample = juce::jlimit (0, buffer.getNumSamples(), startSample);
    numSamples = juce::jlimit (0, buffer.getNumSamples() - startSample, numSamples);

    if (numSamples == 0)
        return;

    auto step = (endGain - startGain) / (float) numSamples;

    if (curveType != convexFade && curveType != concaveFade && curveType != sCurveFade)
    {
        // Each gain from its index: summing the step drifts by a few samples over a long fade.
        for (int channel = buffer.getNumChannels(); --channel >= 0;)
        {
            auto* samples = buffer.getWritePointer (channel, startSample);

            for (int i = 0; i < numSamples; ++i)
                samples[i] *= (float) (startGain + (double) step * i);
        }

        return;
    }

    if (buffer.getNumChannels() == 2)
    {
        auto* left  = buffer.getWritePointer (0, startSample);
        auto* right = buffer.getWritePointer (1, startSample);
        FadeCurveStepper curve (curveType, startGain, step);

        for (int i = 0; i < numSamples; ++i)
        {
            auto gain = curve.next();
            left[i]  *= gain;
            right[i] *= gain;
        }

        return;
    }

    for (int channel = buffer.getNumChannels(); --channel >= 0;)
    {
        auto* samples = buffer.getWritePointer (channel, startSample);
        // Each channel needs a fresh stepper, since next() advances it and a shared one would
        // carry the fade on into the next channel.
        FadeCurveStepper curve (curveType, startGain, step);

        for (int i = 0; i < numSamples; ++i)
            samples[i] *= curve.next();
    }
}

void drawFadeCurve (juce::Graphics& g, int curveType, juce::Rectangle<float> area, bool isFadeIn)
{
    // Also keeps gainAt from dividing by a zero width.
    if (area.isEmpty())
        return;

    auto gainAt = [&] (float x)
    {
        auto proportion = (x - area.getX()) / area.getWidth();
        // A fade-out is the fade-in mirrored from right to left.
        return getFadeCurveGain (curveType, isFadeIn ? proportion : 1.0f - proportion);
    };

    auto yFor = [&] (float gain) { return area.getBottom() - gain * area.getHeight(); };

    juce::Path path;
    path.startNewSubPath (area.getX(), area.getBottom());

    if (curveType == linearFade)
    {
        path.lineTo (area.getX(), yFor (gainAt (area.getX())));
        path.lineTo (area.getRight(), yFor (gainAt (area.getRight())));
    }
    else
    {
        // A width of 10 gives points at offsets 0, 3, 6 and 9; the line after the loop adds the
        // exact right edge.
        for (auto x = area.getX(); x < area.getRight(); x += 3.0f)
            path.lineTo (x, yFor (gainAt (x)));

        path.lineTo (area.getRight(), yFor (gainAt (area.getRight())));
    }

    path.lineTo (area.getRight(), area.getBottom());
    path.closeSubPath();
    g.fillPath (path);
}

//==============================================================================
float mapRange (float x, float sourceMin, float sourceMax, float targetMin, float targetMax) noexcept
{
    // Nothing is clamped, so x outside the source range extrapolates, and the source limits must
    // differ. 5 in 0..10 maps to 150 in 100..200.
    return (x - sourceMin) * (targetMax - targetMin) / (sourceMax - sourceMin) + targetMin;
}

float mapFromProportion (float proportion, float min, float max) noexcept
{
    return min + proportion * (max - min);
}

float mapFromProportionLog (float proportion, float min, float max) noexcept
{
    // Equal steps multiply by equal ratios: halfway from 20 to 20000 is about 632. Both limits
    // must be above zero, here and in the inverse, proportionOfLog.
    return min * std::pow (max / min, proportion);
}

float proportionOf (float x, float min, float max) noexcept
{
    return (x - min) / (max - min);
}

float proportionOfLog (float x, float min, float max) noexcept
{
    return (std::log10 (x) - std::log10 (min)) / (std::log10 (max) - std::log10 (min));
}

juce::Range<float> getBandRange (float centreFrequency, float width) noexcept
{
    // The band spans 1/width octaves, so a larger width makes it narrower. For 1000 and width 1
    // the ratio is 2 and the band runs from about 707 to 1414, with 1000 as its geometric mean.
    auto ratio = std::pow (2.0f, 1.0f / width);
    auto lower = centreFrequency / std::sqrt (ratio);
    return { lower, lower * ratio };
}

std::pair<float, float> getBandCentreAndSpan (float centreFrequency, float width) noexcept
{
    auto band = getBandRange (centreFrequency, width);
    // This centre is the arithmetic midpoint, which lies above the frequency passed in: 1000 with
    // width 1 gives about 1061 and a span of 707.
    return { (band.getEnd() + band.getStart()) * 0.5f, band.getLength() };
}

} // namespace fervaline_engine
