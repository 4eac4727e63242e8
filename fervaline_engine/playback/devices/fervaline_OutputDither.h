#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The dither of one channel of a wave output's blocks: triangular noise of the given
    amplitude, error feedback and a half-step offset, where digital silence stays silent. The
    engine's dither state implements it; a wave output instance keeps one for its even and one
    for its odd buffer channels.

    Owned by a wave output instance; audio thread (setLevels before playing).
*/
class OutputDither
{
public:
    virtual ~OutputDither() = default;

    virtual void setLevels (float amplitude, float offset) noexcept = 0;
    virtual void apply (float* samples, int numSamples) noexcept = 0;
};

} // namespace fervaline_engine
