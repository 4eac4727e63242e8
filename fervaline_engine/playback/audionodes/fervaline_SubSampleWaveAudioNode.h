#pragma once

#include "fervaline_WaveAudioNode.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A WaveAudioNode that starts each block at the exact (sub-sample) source position instead of the
    nearest frame: used for clips with speed-ramp fades, whose source positions move smoothly.
    Before every block it primes each interpolator afresh with five frames of lead-in, the last fed
    at the start's fraction, so that the first output sample lies exactly at the start.

    Same owner and threads as WaveAudioNode.
*/
class SubSampleWaveAudioNode  : public WaveAudioNode
{
public:
    using WaveAudioNode::WaveAudioNode;

    /** Frames fed to prime the interpolators; the first output then lies interpolatorDelayFrames
        after the first frame read, at the start's fraction. */
    static constexpr int leadInFrames = 5;

    /** A start this close to a whole frame is on it. */
    static constexpr double wholeFrameTolerance = 1.0e-6;

protected:
    void renderSection (const NodeRenderContext&, double a, double b) override;
    juce::int64 getReadAheadOffset() const noexcept override    { return -interpolatorDelayFrames; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubSampleWaveAudioNode)
};

} // namespace fervaline_engine
