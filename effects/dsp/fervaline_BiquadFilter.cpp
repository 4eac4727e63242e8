/*
 * Filters samples in place with one second-order section and computes the coefficient sets for it.
 * A new set becomes the target if it is stable; processSmoothed walks the current set towards it,
 * then hands over to process, which runs the target directly. Both share the two state values, so
 * switching between them keeps the filter's memory. The lock guards sets and state alike.
 */
#include "fervaline_BiquadFilter.h"

#include <algorithm>
#include <cmath>

namespace fervaline
{

namespace
{
    // A set that is not finite, or whose poles leave the unit circle, would fill the state with
    // infinities for good; such a set is refused (a cookbook set with q <= 0 or a sample rate of 0
    // gives one).
    bool isStable (const juce::IIRCoefficients& c) noexcept
    {
        for (auto v : c.coefficients)
            if (! std::isfinite (v))
                return false;

        auto a1 = c.coefficients[3], a2 = c.coefficients[4];
        // Both poles lie inside the unit circle exactly when these two hold. With a1 = -1.8, a2 =
        // 0.85 passes (1.8 < 1.85) and a2 = 0.75 is refused (1.8 > 1.75).
        return std::abs (a2) < 1.0f && std::abs (a1) < 1.0f + a2;
    }
}

BiquadFilter::BiquadFilter() = default;

// The caller holds the lock. The state is worked on in locals and stored back at the end, so
// consecutive calls, even of one sample, continue the same signal.
void BiquadFilter::run (const float* c, float* samples, int numSamples) noexcept
{
    auto b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    auto s1 = z1, s2 = z2;

    for (int i = 0; i < numSamples; ++i)
    {
        auto x = samples[i];
        auto y = b0 * x + s1;
        samples[i] = y;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
    }

    z1 = s1;
    z2 = s2;
}

void BiquadFilter::flushState() noexcept
{
    // Values far below the sample's resolution become 0, keeping the loop out of denormals.
    volatile float bias = 0.1f;
    // Floats near 0.1 are about 7.5e-9 apart, so a state of 1e-12 vanishes in the sum and comes
    // back as 0. The volatile keeps the compiler from cancelling the two operations.
    z1 = (z1 + bias) - bias;
    z2 = (z2 + bias) - bias;

    // A NaN or an infinity that came in would otherwise stay in the state for good.
    if (! std::isfinite (z1) || ! std::isfinite (z2))
        z1 = z2 = 0.0f;
}

void BiquadFilter::reset() noexcept
{
    const juce::ScopedLock sl (lock);
    z1 = 0.0f;
    z2 = 0.0f;
}

void BiquadFilter::process (float* samples, int numSamples)
{
    const juce::ScopedLock sl (lock);

    if (numSamples <= 0)
        return;

    run (targetCoefficients.coefficients, samples, numSamples);
    flushState();
}

void BiquadFilter::processSmoothed (float* samples, int numSamples)
{
    const juce::ScopedLock sl (lock);

    if (smoothingSamplesLeft <= 0)
    {
        // Takes the lock a second time on this thread, which a CriticalSection allows.
        process (samples, numSamples);
        return;
    }

    if (numSamples <= 0)
        return;

    auto n = std::min (smoothingSamplesLeft, numSamples);
    float step[5];
    auto* current = currentCoefficients.coefficients;
    auto* target = targetCoefficients.coefficients;

    // Dividing what is left of the way by what is left of the time carries a ramp across blocks:
    // after 64 of 100 samples, the remaining distance is spread over 36, giving the same step
    // again.
    for (int c = 0; c < 5; ++c)
        step[c] = (target[c] - current[c]) / (float) smoothingSamplesLeft;

    for (int i = 0; i < n; ++i)
    {
        run (current, samples + i, 1);
        --smoothingSamplesLeft;

        for (int c = 0; c < 5; ++c)
            current[c] += step[c];
    }

    flushState();

    // The added steps collect rounding errors, so the end of the ramp is set exactly.
    if (smoothingSamplesLeft < 1)
        currentCoefficients = targetCoefficients;

    if (n < numSamples)
        process (samples + n, numSamples - n);
}

std::complex<double> BiquadFilter::getResponse (double normalisedFrequency)
{
    auto c = getCoefficients();
    const auto* k = c.coefficients;

    // The frequency is in cycles per sample, 0.5 being half the sample rate. This z is the
    // one-sample delay, and the z2 below is its square, hiding the state member of that name.
    auto z = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * normalisedFrequency);
    auto z2 = z * z;
    auto h = ((double) k[0] + (double) k[1] * z + (double) k[2] * z2)
           / (1.0 + (double) k[3] * z + (double) k[4] * z2);

    return { std::abs (h), 0.0 };
}

void BiquadFilter::setCoefficients (const juce::IIRCoefficients& newCoefficients)
{
    // A refused set leaves the target and any running ramp as they were.
    if (! isStable (newCoefficients))
        return;

    const juce::ScopedLock sl (lock);
    targetCoefficients = newCoefficients;

    // -1 means no set has arrived yet. Making current equal to the target gives the ramp started
    // below steps of zero, so the first set does not fade in from silence.
    if (smoothingSamplesLeft == -1)
    {
        currentCoefficients = newCoefficients;
        smoothingSamplesLeft = 0;
    }

    smoothingSamplesLeft = smoothingLength;
}

juce::IIRCoefficients BiquadFilter::getCoefficients() const
{
    const juce::ScopedLock sl (lock);
    return targetCoefficients;
}

//==============================================================================
namespace
{
    struct CookbookTerms
    {
        float cosW, alpha;
        double k;
    };

    // k is 1 / a0. At 48000 Hz, a frequency of 12000 and q 0.5 give cosW about 0, alpha 1 and k
    // 0.5; the low-pass is then 0.25, 0.5, 0.25 with a1 and a2 about 0.
    CookbookTerms cookbookTerms (double sampleRate, double frequency, double q)
    {
        auto w = (float) ((1.0 / sampleRate) * (frequency * 6.2831854820251465));
        auto cosW = std::cos (w);
        auto alpha = std::sin (w) / (2.0f * (float) q);
        return { cosW, alpha, 1.0 / (1.0 + (double) alpha) };
    }

    juce::IIRCoefficients fromTerms (double b0, double b1, double b2, double a1, double a2)
    {
        juce::IIRCoefficients c;
        // Stored in the order run reads them; a0 is already divided out.
        c.coefficients[0] = (float) b0;
        c.coefficients[1] = (float) b1;
        c.coefficients[2] = (float) b2;
        c.coefficients[3] = (float) a1;
        c.coefficients[4] = (float) a2;
        return c;
    }

    double clampedQ (double q)      { return std::clamp (q, 0.00001, 1000.0); }
}

juce::IIRCoefficients makeLowPassCoefficients (double sampleRate, double frequency, double q)
{
    auto t = cookbookTerms (sampleRate, frequency, q);
    auto c = (double) t.cosW;
    auto b0 = (1.0 - c) * 0.5 * t.k;
    return fromTerms (b0, (1.0 - c) * t.k, b0, -2.0 * c * t.k, (1.0 - (double) t.alpha) * t.k);
}

juce::IIRCoefficients makeHighPassCoefficients (double sampleRate, double frequency, double q)
{
    auto t = cookbookTerms (sampleRate, frequency, q);
    auto c = (double) t.cosW;
    auto b0 = (1.0 + c) * 0.5 * t.k;
    return fromTerms (b0, -(1.0 + c) * t.k, b0, -2.0 * c * t.k, (1.0 - (double) t.alpha) * t.k);
}

juce::IIRCoefficients makeBandPassCoefficients (double sampleRate, double frequency, double q)
{
    // Without the clamp, q = 0 would make alpha infinite and the set unusable.
    auto t = cookbookTerms (sampleRate, frequency, clampedQ (q));
    auto a = (double) t.alpha;
    return fromTerms (a * t.k, 0.0, -a * t.k, -2.0 * (double) t.cosW * t.k, (1.0 - a) * t.k);
}

juce::IIRCoefficients makeBandStopCoefficients (double sampleRate, double frequency, double q)
{
    auto t = cookbookTerms (sampleRate, frequency, clampedQ (q));
    auto c = (double) t.cosW;
    return fromTerms (t.k, -2.0 * c * t.k, t.k, -2.0 * c * t.k, (1.0 - (double) t.alpha) * t.k);
}

} // namespace fervaline
