#include "fervaline_ButterworthDesign.h"

#include <algorithm>
#include <cmath>

namespace fervaline::design
{

namespace
{
    using Complex = std::complex<double>;
    constexpr double pi = 3.141592653589793238462643383279502884;

    // The edges stay this far inside (0, fs / 2): tan() of the pre-warp is finite there, and the
    // poles stay inside the unit circle.
    constexpr double lowestEdge = 1.0e-5;     // of the sample rate
    constexpr double highestEdge = 0.4999;    // of the sample rate
    constexpr double narrowestBand = 1.01;    // ratio of the upper to the lower edge: a band no narrower rings out soon

    // A NaN or infinity that reached the state would stay there for good: it goes with the tiny values.
    double flushed (double v) noexcept          { return std::isfinite (v) && std::abs (v) >= 1.0e-20 ? v : 0.0; }

    Complex bilinear (Complex s, double k) noexcept   { return (k + s) / (k - s); }

    Complex sectionResponse (const SectionCascade::Section& s, Complex e1) noexcept
    {
        auto e2 = e1 * e1;
        return (s.b0 + s.b1 * e1 + s.b2 * e2) / (1.0 + s.a1 * e1 + s.a2 * e2);
    }

    struct SectionBuilder
    {
        SectionCascade& cascade;
        int count = 0;
        double normalisedAt;   // where the filter is scaled to unity gain
        bool eachSection;      // every section scaled, or the whole gain in the first

        void add (double b0, double b1, double b2, Complex z1, Complex z2, bool secondOrder) noexcept
        {
            auto& s = cascade.sections[(size_t) count];

            if (count >= cascade.numSections)
                s.w1 = s.w2 = 0.0;   // a section new to the cascade starts quiet

            s.a1 = secondOrder ? -(z1 + z2).real() : -z1.real();
            s.a2 = secondOrder ? (z1 * z2).real() : 0.0;
            s.b0 = b0; s.b1 = b1; s.b2 = b2;
            ++count;

            if (eachSection)
                scale (s, 1.0 / std::abs (sectionResponse (s, reference())));
        }

        void finish() noexcept
        {
            cascade.numSections = count;

            if (! eachSection)
                scale (cascade.sections[0], 1.0 / std::abs (cascade.response (normalisedAt)));
        }

        Complex reference() const noexcept  { return std::polar (1.0, -2.0 * pi * normalisedAt); }

        static void scale (SectionCascade::Section& s, double g) noexcept
        {
            s.b0 *= g; s.b1 *= g; s.b2 *= g;
        }
    };

    bool isUsable (const Parameters& p) noexcept
    {
        return std::isfinite (p[0]) && p[0] > 0.0 && std::isfinite (p[1])
                && std::isfinite (p[2]) && std::isfinite (p[3]);
    }
}

//==============================================================================
void SectionCascade::process (float* samples, int numSamples) noexcept
{
    // Sample by sample through all sections, in double: a sharp band's sections may lift a
    // frequency far above the sample's range before the next brings it down.
    for (int n = 0; n < numSamples; ++n)
    {
        auto v = (double) samples[n];

        for (int i = 0; i < numSections; ++i)
        {
            auto& s = sections[(size_t) i];
            auto w = v - s.a1 * s.w1 - s.a2 * s.w2;
            v = s.b0 * w + s.b1 * s.w1 + s.b2 * s.w2;
            s.w2 = s.w1;
            s.w1 = w;
        }

        samples[n] = (float) v;
    }

    for (int i = 0; i < numSections; ++i)
    {
        auto& s = sections[(size_t) i];
        s.w1 = flushed (s.w1);
        s.w2 = flushed (s.w2);
    }
}

std::complex<double> SectionCascade::response (double normalisedFrequency) const noexcept
{
    auto e1 = std::polar (1.0, -2.0 * pi * normalisedFrequency);
    Complex h (1.0, 0.0);

    for (int i = 0; i < numSections; ++i)
        h *= sectionResponse (sections[(size_t) i], e1);

    return h;
}

void SectionCascade::reset() noexcept
{
    for (auto& s : sections)
        s.w1 = s.w2 = 0.0;
}

//==============================================================================
bool designButterworth (Shape shape, int maxOrder, const Parameters& p, SectionCascade& cascade) noexcept
{
    if (! isUsable (p))
        return false;

    auto fs = p[0];
    auto order = (int) std::clamp (std::round (p[1]), 1.0, (double) std::min (maxOrder, SectionCascade::maxSections));
    auto k = 2.0 * fs;
    auto warp = [fs, k] (double f) { return k * std::tan (pi * std::clamp (f, lowestEdge * fs, highestEdge * fs) / fs); };

    auto prototypePole = [order] (int i) { return std::polar (1.0, pi * (2 * i + order - 1) / (2.0 * order)); };
    auto numPairs = order / 2;
    auto hasRealPole = (order % 2) != 0;

    if (shape == Shape::bandPass)
    {
        auto lo = std::clamp (p[2] - 0.5 * p[3], lowestEdge * fs, highestEdge * fs);
        auto hi = std::clamp (p[2] + 0.5 * p[3], lowestEdge * fs, highestEdge * fs);

        if (hi < lo * narrowestBand)
        {
            hi = std::min (lo * narrowestBand, highestEdge * fs);
            lo = hi / narrowestBand;
        }

        auto wl = warp (lo), wh = warp (hi);
        auto w0 = std::sqrt (wl * wh), bw = wh - wl;
        // Each section at unity in the band's centre keeps the states of a narrow order-10 band
        // in range.
        SectionBuilder build { cascade, 0, std::atan (w0 / k) / pi, true };

        // Each prototype pole p becomes the two roots of s^2 - p bw s + w0^2.
        auto bandPoles = [&] (Complex pole, Complex& s1, Complex& s2)
        {
            auto root = std::sqrt (pole * pole * bw * bw - 4.0 * w0 * w0);
            s1 = 0.5 * (pole * bw + root);
            s2 = 0.5 * (pole * bw - root);
        };

        // Poles nearest the unit circle last, as scipy orders them; the zeros (N at z = 1 and N
        // at z = -1) two by two: those at -1 with the first sections, those at 1 with the last.
        std::array<std::pair<Complex, Complex>, SectionCascade::maxSections> pairs;
        int numPolePairs = 0;

        if (hasRealPole)
        {
            Complex s1, s2;
            bandPoles (Complex (-1.0, 0.0), s1, s2);
            pairs[(size_t) numPolePairs++] = { bilinear (s1, k), bilinear (s2, k) };
        }

        for (int i = numPairs; i >= 1; --i)
        {
            Complex s1, s2;
            bandPoles (prototypePole (i), s1, s2);
            auto z1 = bilinear (s1, k), z2 = bilinear (s2, k);
            pairs[(size_t) numPolePairs++] = { z1, std::conj (z1) };
            pairs[(size_t) numPolePairs++] = { z2, std::conj (z2) };
        }

        // A stable insertion sort: std::stable_sort takes a temporary buffer from the heap, and
        // the glide re-designs on the audio thread.
        auto radius = [] (const auto& p) { return std::abs (p.first * p.second); };

        for (int i = 1; i < numPolePairs; ++i)
            for (int j = i; j > 0 && radius (pairs[(size_t) j]) < radius (pairs[(size_t) j - 1]); --j)
                std::swap (pairs[(size_t) j], pairs[(size_t) j - 1]);

        for (int i = 0; i < numPolePairs; ++i)
        {
            auto b1 = i < order / 2 ? 2.0 : (hasRealPole && i == order / 2 ? 0.0 : -2.0);
            build.add (1.0, b1, b1 == 0.0 ? -1.0 : 1.0, pairs[(size_t) i].first, pairs[(size_t) i].second, true);
        }

        build.finish();
        return true;
    }

    auto wc = warp (p[2]);
    auto lowPass = shape == Shape::lowPass;
    auto analogPole = [&] (Complex pole) { return lowPass ? wc * pole : wc / pole; };
    auto zeroSign = lowPass ? 1.0 : -1.0;   // zeros at z = -1 (low-pass) or z = 1 (high-pass)
    // The whole gain in the first section: a glide then kicks the direct-form states less.
    SectionBuilder build { cascade, 0, lowPass ? 0.0 : 0.5, false };

    // Lowest q first, as scipy orders them: the sharp sections come last and ring least.
    if (hasRealPole)
        build.add (1.0, zeroSign, 0.0, bilinear (analogPole (Complex (-1.0, 0.0)), k), {}, false);

    for (int i = numPairs; i >= 1; --i)
    {
        auto z = bilinear (analogPole (prototypePole (i)), k);
        build.add (1.0, 2.0 * zeroSign, 1.0, z, std::conj (z), true);
    }

    build.finish();
    return true;
}

//==============================================================================
std::complex<double> Filter::response (double normalisedFrequency) const noexcept
{
    return designed ? cascade.response (normalisedFrequency) : Complex (1.0, 0.0);
}

void FilterDesign::setParams (const Parameters& newParams) noexcept
{
    if (designButterworth (shape, maxOrder, newParams, cascade))
    {
        params = newParams;
        designed = true;
        ++numDesigns;
    }
}

void FilterDesign::process (float* samples, int numSamples) noexcept
{
    if (designed)
        cascade.process (samples, numSamples);
}

//==============================================================================
void SmoothedFilterDesign::setParams (const Parameters& newParams) noexcept
{
    if (! isUsable (newParams))
        return;

    params = newParams;

    if (! designed || transitionSamples <= 0)
    {
        current = newParams;
        samplesLeft = 0;
        designed = designButterworth (shape, maxOrder, current, cascade);
        return;
    }

    // Rate and order change what the sections are: they cannot glide.
    auto shapeChanged = current[0] != newParams[0] || current[1] != newParams[1];
    current[0] = newParams[0];
    current[1] = newParams[1];

    auto glides = false;

    for (size_t i = 2; i < current.size(); ++i)
        glides = glides || current[i] != newParams[i];

    samplesLeft = glides ? transitionSamples : 0;

    if (shapeChanged)
        designButterworth (shape, maxOrder, current, cascade);

}

void SmoothedFilterDesign::process (float* samples, int numSamples) noexcept
{
    if (! designed)
        return;

    while (samplesLeft > 0 && numSamples > 0)
    {
        auto chunk = std::min ({ redesignInterval, samplesLeft, numSamples });
        auto fraction = (double) chunk / samplesLeft;

        for (size_t i = 2; i < current.size(); ++i)
            current[i] += (params[i] - current[i]) * fraction;

        samplesLeft -= chunk;

        if (samplesLeft == 0)
            current = params;

        designButterworth (shape, maxOrder, current, cascade);
        cascade.process (samples, chunk);
        samples += chunk;
        numSamples -= chunk;
    }

    if (numSamples > 0)
        cascade.process (samples, numSamples);
}

} // namespace fervaline::design
