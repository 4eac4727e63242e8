/*
 * Checks the arguments for a new kit and, when they hold, builds the one based on Rubber Band.
 */
#include "fervaline_StretchKit.h"
#include "fervaline_RubberBandStretchKit.h"
#include "../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

std::unique_ptr<StretchKit> StretchKit::create (int blockSize, int numChannels, double sampleRate,
                                                int variant, float minimumStretchFactor)
{
    FERVALINE_CRASH_TRACER

    if (blockSize < 1 || blockSize > maxBlockSize
         || numChannels < 1 || numChannels > maxNumChannels
         || ! (sampleRate >= minSampleRate && sampleRate <= maxSampleRate)    // also refuses NaN
         || variant < variantPro || variant > variantMonophonic
         || ! (minimumStretchFactor > 0.0f && minimumStretchFactor <= 1.0f))
        return {};

    // The constructor divides by minimumStretchFactor, so zero must be refused before this point;
    // 0.25 allows speeds from 0.25 to 4.
    return std::make_unique<RubberBandStretchKit> (blockSize, numChannels, sampleRate, variant, minimumStretchFactor);
}

} // namespace fervaline_engine
