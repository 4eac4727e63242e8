#pragma once

#include <complex>

namespace fervaline
{

//==============================================================================
/**
    A mono filter as the suite's collections, response graphs and signal paths see it.

    `smoothingSamplesLeft` is -1 until coefficients were first set; `smoothingLength` is the ramp
    (in samples) a new coefficient set comes in over, 0 for at once. Filters that ramp no
    coefficients leave both alone.
*/
class FilterBase
{
public:
    virtual ~FilterBase() = default;

    /** Filters one mono block in place. */
    virtual void process (float* samples, int numSamples) = 0;

    /** Filters with a ramp of coefficients where the filter has one. */
    virtual void processSmoothed (float* samples, int numSamples)     { process (samples, numSamples); }

    /** The response at a frequency in cycles per sample (frequency / sample rate). */
    virtual std::complex<double> getResponse (double /*normalisedFrequency*/)  { return { 1.0, 0.0 }; }

    int smoothingSamplesLeft = -1;
    int smoothingLength = 0;
};

/** |getResponse|, scaled against overflow. */
inline double getMagnitude (FilterBase& filter, double normalisedFrequency)
{
    return std::abs (filter.getResponse (normalisedFrequency));
}

} // namespace fervaline
