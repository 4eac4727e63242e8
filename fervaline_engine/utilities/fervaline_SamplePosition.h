#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace fervaline_engine
{

//==============================================================================
/**
    The one rule by which times meet samples: a time is heard at the sample nearest to it. A clip
    starts on the sample nearest its start and stops before the sample nearest its end; the
    source frame under its first sample is the frame nearest its offset; a render writes the
    samples from the one nearest its range start to the one before the one nearest its end.

    A half rounds up, and so does a position less than `halfTolerance` of a sample below a half:
    one time reached by two sums (a block's start plus a clip's offset in the block, or the clip's
    start alone) differs in its last bits, and must still land on one sample.

    Plain functions on numbers: any thread, no allocation.
*/
struct SamplePosition
{
    static constexpr double halfTolerance = 1.0e-4;

    /** Sample numbers stay far inside the 64-bit range whatever a file or a tree holds. */
    static constexpr double largestPosition = 4.0e18;

    /** The whole sample nearest to a position counted in samples (NaN gives 0). */
    static juce::int64 nearest (double samples) noexcept
    {
        if (std::isnan (samples))
            return 0;

        return (juce::int64) std::floor (juce::jlimit (-largestPosition, largestPosition, samples) + 0.5 + halfTolerance);
    }

    /** The sample nearest to a time, counting from sample 0 at time 0. */
    static juce::int64 ofTime (double seconds, double sampleRate) noexcept
    {
        return nearest (seconds * sampleRate);
    }

    /** The index, counted from a block's first sample (which sits at blockStart), of the first
        sample at or after a boundary: the sample nearest to the boundary. Negative for a boundary
        before the block. */
    static juce::int64 inBlock (double boundary, double blockStart, double sampleRate) noexcept
    {
        return nearest ((boundary - blockStart) * sampleRate);
    }

    /** Seconds from one sample of a block (or a part of one) to the next: 1 / nominalRate while
        its length and its samples agree with that rate to within a sample (a device's block, or
        a part cut from one at a boundary between two samples, whose own length over its samples
        would be off by up to half a sample), else its length over its samples (a device running
        fast or slow to follow a timecode). */
    static double secondsPerSample (double length, int numSamples, double nominalRate) noexcept
    {
        if (nominalRate > 0.0 && (numSamples <= 0 || std::abs (length * nominalRate - numSamples) < 1.0))
            return 1.0 / nominalRate;

        return numSamples > 0 && length > 0.0 ? length / numSamples : 0.0;
    }

    /** The same for a block of numSamples samples: limited to 0 ... numSamples. */
    static int inBlock (double boundary, double blockStart, double sampleRate, int numSamples) noexcept
    {
        return (int) juce::jlimit ((juce::int64) 0, (juce::int64) juce::jmax (0, numSamples),
                                   inBlock (boundary, blockStart, sampleRate));
    }
};

} // namespace fervaline_engine
