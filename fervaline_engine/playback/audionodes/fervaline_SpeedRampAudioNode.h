#pragma once

#include "fervaline_SingleInputAudioNode.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Plays the start and the end of a clip's node with a varying speed: a tape start (speed rising
    from 0 to 1 over the ramp-in range) and a tape stop (falling from 1 to 0 over the ramp-out). It
    asks its input for the stream range whose material a ramp covers, bent by the ramp's shape.

    Owns its input; made on the message thread, renders on the audio or a render thread.
*/
class SpeedRampAudioNode  : public SingleInputAudioNode
{
public:
    /** Ramps in edit time; an empty range means no ramp at that end. The shapes are the clip's
        fade types: 2 convex, 3 concave, 4 S-curve, anything else linear. */
    SpeedRampAudioNode (AudioNode* inputToOwn, juce::Range<double> rampIn, juce::Range<double> rampOut,
                        int rampInShape, int rampOutShape);
    ~SpeedRampAudioNode() override;

    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

    juce::Range<double> getRampInRange() const noexcept     { return rampIn; }
    juce::Range<double> getRampOutRange() const noexcept    { return rampOut; }

    //==============================================================================
    /** The part of a ramp's material played by the fraction x (0..1) of the ramp: its derivative
        is the speed, so a ramp-in ends at 1 with speed 1 and a ramp-out starts at 0 with speed 1. */
    static double getRampInPosition (int shape, double x) noexcept;
    static double getRampOutPosition (int shape, double x) noexcept;

private:
    //==============================================================================
    bool touchesRamp (const NodeRenderContext&) const;
    void renderSection (const NodeRenderContext&, double a, double b);
    void processRamp (const NodeRenderContext&, double a, double b, juce::Range<double> ramp, bool isRampIn);

    const juce::Range<double> rampIn, rampOut;
    const int rampInShape, rampOutShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpeedRampAudioNode)
};

} // namespace fervaline_engine
