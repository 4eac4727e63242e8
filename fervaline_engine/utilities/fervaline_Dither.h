#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The noise-shaped dither state of one output channel: the last two random values, the scale
    and offset the output device sets, and the last two errors of the shaping filter.

    The random numbers span the C library's rand range (0 … 32767) but come from a generator of
    the state's own: rand is one process-wide sequence that output channels rendering on several
    threads would share (and race on).

    Owned by the output device, one per channel; used by the thread rendering that channel.
*/
struct DitherState
{
    int random1 = 0, random2 = 0;
    float amplitude = 0.0f;     ///< scale of the random difference
    float offset = 0.0f;        ///< added to every dithered sample
    float error1 = 0.0f, error2 = 0.0f;

    /** The generator's state (the C standard's example rand, RAND_MAX 32767). */
    juce::uint32 seed = 1;

    /** The next value in 0 … 32767. */
    int nextRandom() noexcept
    {
        seed = seed * 1103515245u + 12345u;
        return (int) ((seed / 65536u) % 32768u);
    }
};

/** Dithers samples in place with second-order noise shaping; samples within +-0.000001 of 0 stay
    as they were (silence stays exactly silent) while the filter state still moves on.
    Audio thread: no allocation. */
void applyDither (DitherState&, float* samples, int numSamples) noexcept;

} // namespace fervaline_engine
