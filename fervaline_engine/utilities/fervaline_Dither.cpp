/*
 * Adds the scaled difference of successive random values to a block in place, its error state
 * carrying over between calls.
 */
#include "fervaline_Dither.h"

#include <cmath>

namespace fervaline_engine
{

void applyDither (DitherState& s, float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];

        s.random2 = s.random1;
        s.random1 = s.nextRandom();

        const float shaped = x + 0.5f * (2.0f * s.error1 - s.error2);
        const float out = (float) (s.random1 - s.random2) * s.amplitude + shaped + s.offset;

        if (std::abs (x) > 0.000001f)
            samples[i] = out;

        // Shifted before error1 is overwritten, or both would hold the newest error.
        s.error2 = s.error1;
        s.error1 = shaped - out;
    }
}

} // namespace fervaline_engine
