/*
 * Runs each block through the installed design and then a linear gain, which the reported response
 * includes too. Settings pass straight to the design, except that a Butterworth filter first drops
 * repeats. The factories fix shape, highest order and glide length.
 */
#include "fervaline_DspFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline
{

void DspFilter::process (float* samples, int numSamples)
{
    if (design == nullptr || numSamples <= 0)
        return;

    design->process (samples, numSamples);

    if (gain != 1.0f)
        juce::FloatVectorOperations::multiply (samples, gain, numSamples);
}

std::complex<double> DspFilter::getResponse (double normalisedFrequency)
{
    if (design == nullptr)
        return { 0.0, 0.0 };

    return design->response (normalisedFrequency) * (double) gain;
}

void DspFilter::setDesignParameters (const design::Parameters& parameters)
{
    if (design != nullptr)
        design->setParams (parameters);
}

void ButterworthFilter::setDesignParameters (const design::Parameters& parameters)
{
    // All eight values count, so a change in an unused one still reaches the design. The record is
    // kept even with no design installed, so install the design before the first setting.
    if (parameters == lastDesignParameters)
        return;

    DspFilter::setDesignParameters (parameters);
    lastDesignParameters = parameters;
}

//==============================================================================
namespace
{
    std::unique_ptr<ButterworthFilter> withDesign (design::Shape shape)
    {
        auto filter = std::make_unique<ButterworthFilter>();
        // 1024 samples are 32 redesign intervals, about 21 ms at 48 kHz.
        filter->setDesign (std::make_unique<design::SmoothedFilterDesign> (shape, 4, 1024));
        return filter;
    }
}

std::unique_ptr<ButterworthFilter> createButterworthLowPass()   { return withDesign (design::Shape::lowPass); }
std::unique_ptr<ButterworthFilter> createButterworthHighPass()  { return withDesign (design::Shape::highPass); }

std::unique_ptr<design::Filter> createSmoothedButterworthBandPass()
{
    // A band-pass of order 10 needs ten sections, all that SectionCascade::maxSections allows.
    return std::make_unique<design::SmoothedFilterDesign> (design::Shape::bandPass, 10, 1000);
}

std::unique_ptr<design::Filter> createButterworthBandPass()
{
    return std::make_unique<design::FilterDesign> (design::Shape::bandPass, 10);
}

} // namespace fervaline
