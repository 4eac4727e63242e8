#pragma once

#include "fervaline_OutputDither.h"
#include "../../utilities/fervaline_Dither.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The engine's dither for one channel of a wave output: a DitherState of its own, so that
    every output channel has its own generator and filter state.

    Owned by a wave output instance; audio thread (setLevels before playing).
*/
class EngineOutputDither  : public OutputDither
{
public:
    void setLevels (float amplitude, float offset) noexcept override
    {
        state.amplitude = amplitude;
        state.offset = offset;
    }

    void apply (float* samples, int numSamples) noexcept override   { applyDither (state, samples, numSamples); }

private:
    DitherState state;
};

} // namespace fervaline_engine
