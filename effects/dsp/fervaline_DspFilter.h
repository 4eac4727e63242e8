#pragma once

#include "fervaline_ButterworthDesign.h"
#include "fervaline_FilterBase.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace fervaline
{

//==============================================================================
/**
    A filter that runs a design of the suite's kit (`fervaline::design`) and a linear output gain.
    Empty at construction (the block passes unchanged); its owner installs the design.

    No lock: the owner calls `setDesignParameters` and `process` from one thread, or guards them.
*/
class DspFilter  : public FilterBase
{
public:
    DspFilter() = default;

    void process (float* samples, int numSamples) override;

    /** The design's response times `gain`; 0 without a design. */
    std::complex<double> getResponse (double normalisedFrequency) override;

    /** Hands the record (sample rate, order, frequency, width, 0...) to the design. */
    virtual void setDesignParameters (const design::Parameters&);

    /** Replaces any design already there. */
    void setDesign (std::unique_ptr<design::Filter> newDesign)  { design = std::move (newDesign); }
    design::Filter* getDesign() const noexcept                  { return design.get(); }

    float gain = 1.0f;

private:
    std::unique_ptr<design::Filter> design;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DspFilter)
};

//==============================================================================
/**
    A kit filter that ignores a setting equal to the one it last applied, so that repeating one
    never restarts the design's glide.
*/
class ButterworthFilter  : public DspFilter
{
public:
    ButterworthFilter() = default;
    ~ButterworthFilter() override = default;

    void setDesignParameters (const design::Parameters&) override;

private:
    design::Parameters lastDesignParameters {};
};

/** Butterworth low-pass of order up to 4 that glides a new setting in over 1024 samples. */
std::unique_ptr<ButterworthFilter> createButterworthLowPass();
/** Butterworth high-pass of order up to 4 that glides a new setting in over 1024 samples. */
std::unique_ptr<ButterworthFilter> createButterworthHighPass();

/** The crossover's design: Butterworth band-pass of order up to 10; glides over 1000 samples. */
std::unique_ptr<design::Filter> createSmoothedButterworthBandPass();
/** The same band-pass applying every setting at once, for response graphs. */
std::unique_ptr<design::Filter> createButterworthBandPass();

} // namespace fervaline
