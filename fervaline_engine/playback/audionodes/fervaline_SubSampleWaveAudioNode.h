#pragma once

#include "fervaline_WaveAudioNode.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A WaveAudioNode that starts each block at the exact (sub-sample) source position instead of the
    nearest frame: used for clips with speed-ramp fades, whose source positions move smoothly.
    It reads five frames of lead-in and primes each interpolator with them before every block.

    Same owner and threads as WaveAudioNode.
*/
class SubSampleWaveAudioNode  : public WaveAudioNode
{
public:
    using WaveAudioNode::WaveAudioNode;

    /** Frames read before the first one played, to prime the interpolators. */
    static constexpr int leadInFrames = 5;

protected:
    void renderSection (const NodeRenderContext&, double a, double b) override;
    juce::int64 getReadAheadOffset() const noexcept override    { return -leadInFrames; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubSampleWaveAudioNode)
};

} // namespace fervaline_engine
