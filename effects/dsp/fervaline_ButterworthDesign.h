#pragma once

#include <array>
#include <complex>

namespace fervaline::design
{

//==============================================================================
/** A design's parameter record: sample rate, order, cutoff or centre frequency (Hz), band width
    (Hz), then four values the Butterworth designs leave unused.
*/
using Parameters = std::array<double, 8>;

enum class Shape
{
    lowPass,
    highPass,
    bandPass
};

//==============================================================================
/**
    Up to ten second-order sections in direct form II, double coefficients and state, run on
    single-precision samples. A first-order stage is a section whose b2 and a2 are 0.

    Audio thread: no allocation; re-setting the coefficients keeps the state.
*/
struct SectionCascade
{
    static constexpr int maxSections = 10;

    struct Section
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double w1 = 0, w2 = 0;
    };

    std::array<Section, maxSections> sections;
    int numSections = 0;

    void process (float* samples, int numSamples) noexcept;
    std::complex<double> response (double normalisedFrequency) const noexcept;
    void reset() noexcept;
};

//==============================================================================
/** Butterworth designs from the analog prototype: edges pre-warped, bilinear transform, one
    section per conjugate pole pair (a band-pass of order N has N sections, as scipy's
    `butter (N, [lo, hi], 'bandpass')`).

    Parameters that cannot give a filter (a sample rate that is not a positive finite number, a
    frequency or width that is not finite) leave the cascade's coefficients as they were and
    return false. The order is held to [1, maxOrder]; the cutoff and the band edges
    (centre ± width / 2) are held inside (0, fs / 2), so that a band asked past Nyquist stays a
    stable band-pass.
*/
bool designButterworth (Shape, int maxOrder, const Parameters&, SectionCascade&) noexcept;

//==============================================================================
/**
    A filter design of the kit: parameters in, one mono channel filtered in place, its complex
    response out. Owned by a `DspFilter`; used from one thread at a time (its owner's).
*/
class Filter
{
public:
    virtual ~Filter() = default;

    /** Takes a new setting; how it reaches the sound is the design's (at once or glided). */
    virtual void setParams (const Parameters&) noexcept = 0;
    const Parameters& getParams() const noexcept     { return params; }

    virtual void process (float* samples, int numSamples) noexcept = 0;

    /** The response of the sections now in use; frequency in cycles per sample. A design that
        never had valid parameters passes everything (1 + 0i).
    */
    std::complex<double> response (double normalisedFrequency) const noexcept;

    int getNumSections() const noexcept     { return cascade.numSections; }

protected:
    Filter (Shape s, int maxOrderToUse) noexcept : shape (s), maxOrder (maxOrderToUse) {}

    const Shape shape;
    const int maxOrder;
    Parameters params {};
    SectionCascade cascade;
    bool designed = false;
};

//==============================================================================
/** Applies every setting at once; the sections keep their state. */
class FilterDesign  : public Filter
{
public:
    FilterDesign (Shape s, int maxOrderToUse) noexcept : Filter (s, maxOrderToUse) {}

    void setParams (const Parameters&) noexcept override;
    void process (float* samples, int numSamples) noexcept override;

    /** How many times the sections were designed; a seam for the tests of callers that must not
        re-design for nothing.
    */
    int getNumDesigns() const noexcept      { return numDesigns; }

private:
    int numDesigns = 0;
};

//==============================================================================
/**
    Applies its first setting at once; a later one is glided to: frequency and width move
    linearly from wherever the glide stands to the new values over the transition samples, the
    sections re-designed every 32 samples and keeping their state. Sample rate and order are the
    filter's shape, so they take effect at once.
*/
class SmoothedFilterDesign  : public Filter
{
public:
    SmoothedFilterDesign (Shape s, int maxOrderToUse, int transitionSamplesToUse) noexcept
        : Filter (s, maxOrderToUse), transitionSamples (transitionSamplesToUse) {}

    void setParams (const Parameters&) noexcept override;
    void process (float* samples, int numSamples) noexcept override;

    /** The setting now sounding (mid-glide, between the old one and `getParams`). */
    const Parameters& getCurrentParams() const noexcept     { return current; }
    int getTransitionSamplesLeft() const noexcept          { return samplesLeft; }

    static constexpr int redesignInterval = 32;

private:
    const int transitionSamples;
    Parameters current {};
    int samplesLeft = 0;
};

} // namespace fervaline::design
