/*
 * Varies the playback speed inside two edit-time ranges by changing only the stream range
 * requested for a given number of output samples. Blocks that miss both ramps go straight to the
 * input; the others pass through EditWindowDriver to renderSection, which divides a section that
 * meets both ramps, and on to processRamp, which fills the buffer in order with the parts before,
 * inside and after one ramp. The ramps are fixed at construction and nothing is carried from block
 * to block, so each block is worked out from its own times alone.
 */
#include "fervaline_SpeedRampAudioNode.h"
#include "fervaline_EditWindowDriver.h"
#include <fervaline_engine/utilities/fervaline_SamplePosition.h>

#include <cmath>

namespace fervaline_engine
{

namespace
{
    bool meetsRamp (juce::Range<double> ramp, double a, double b) noexcept
    {
        // Touching ends do not count: a block that ends exactly where the ramp starts, or starts
        // where it ends, plays straight.
        return ! ramp.isEmpty() && a < ramp.getEnd() && b > ramp.getStart();
    }

    // Sample counts of the ramp's parts, by the rule the clip's own ends follow.
    int rnd (double x) noexcept     { return (int) SamplePosition::nearest (x); }
}

SpeedRampAudioNode::SpeedRampAudioNode (AudioNode* inputToOwn, juce::Range<double> in, juce::Range<double> out,
                                        int inShape, int outShape)
    : SingleInputAudioNode (inputToOwn), rampIn (in), rampOut (out), rampInShape (inShape), rampOutShape (outShape)
{
}

SpeedRampAudioNode::~SpeedRampAudioNode() = default;

// Speed rises from 0 to 1, so the ramp gets through only part of its material; it therefore begins
// part way in and reaches 1 exactly at its end, in step with what follows. The linear shape starts
// at 0.5 and has speed x; shape 2 starts at about 0.36, shape 3 at about 0.64 and shape 4 at 0.5.
double SpeedRampAudioNode::getRampInPosition (int shape, double x) noexcept
{
    using juce::MathConstants;

    switch (shape)
    {
        case 2:  return 1.0 - (2.0 / MathConstants<double>::pi) * std::cos (MathConstants<double>::halfPi * x);
        case 3:  return x - (2.0 / MathConstants<double>::pi) * std::sin (MathConstants<double>::halfPi * x) + 2.0 / MathConstants<double>::pi;
        case 4:  return x / 2.0 - std::sin (MathConstants<double>::pi * x) / MathConstants<double>::twoPi + 0.5;
        default: return 0.5 + x * x / 2.0;
    }
}

// The counterpart for stopping: it starts at 0, in step with the material before the ramp, and
// comes to rest early. The linear shape ends at 0.5 with speed 1 - x; shape 2 ends at about 0.64,
// shape 3 at about 0.36 and shape 4 at 0.5.
double SpeedRampAudioNode::getRampOutPosition (int shape, double x) noexcept
{
    using juce::MathConstants;

    switch (shape)
    {
        case 2:  return (2.0 / MathConstants<double>::pi) * std::sin (MathConstants<double>::halfPi * x);
        case 3:  return x + (2.0 / MathConstants<double>::pi) * std::cos (MathConstants<double>::halfPi * x) - 2.0 / MathConstants<double>::pi;
        case 4:  return x / 2.0 + std::sin (MathConstants<double>::pi * x) / MathConstants<double>::twoPi;
        default: return 0.5 - (x - 1.0) * (x - 1.0) / 2.0;
    }
}

//==============================================================================
bool SpeedRampAudioNode::touchesRamp (const NodeRenderContext& rc) const
{
    // With no audio buffer, no play head or a stopped one there is nothing to bend, and the input
    // renders the block unchanged.
    if (rc.destBuffer == nullptr || rc.playHead == nullptr || rc.playHead->getSpeed() == 0.0)
        return false;

    auto w = rc.getEditTime();
    auto touches = [this] (juce::Range<double> r)
    {
        return meetsRamp (rampIn, r.getStart(), r.getEnd()) || meetsRamp (rampOut, r.getStart(), r.getEnd());
    };

    return touches (w.first) || (w.isSplit && touches (w.second));
}

void SpeedRampAudioNode::renderOver (const NodeRenderContext& rc)
{
    if (input == nullptr)
        return SingleInputAudioNode::renderOver (rc);

    if (touchesRamp (rc))
        EditWindowDriver::render (rc, [this] (const NodeRenderContext& c, double a, double b) { renderSection (c, a, b); });
    else
        input->renderOver (rc);
}

void SpeedRampAudioNode::renderAdding (const NodeRenderContext& rc)
{
    if (input == nullptr)
        return SingleInputAudioNode::renderAdding (rc);

    // The ramp code clears gaps and renders over its destination, so it must not write directly
    // into a buffer that already holds other signals.
    if (touchesRamp (rc))
        renderAddingUsingRenderOver (rc);
    else
        input->renderAdding (rc);
}

void SpeedRampAudioNode::renderSection (const NodeRenderContext& rc, double a, double b)
{
    auto inTouch = meetsRamp (rampIn, a, b);
    auto outTouch = meetsRamp (rampOut, a, b);

    if (! (inTouch || outTouch))
    {
        // A part of a wrapped block that misses both ramps plays straight.
        input->renderOver (rc);
        return;
    }

    if (inTouch != outTouch)
    {
        processRamp (rc, a, b, inTouch ? rampIn : rampOut, inTouch);
        return;
    }

    // Both ramps meet this section, so it is cut where the ramp-out starts. For 480 samples over
    // 10 ms with the ramp-out starting 4 ms in, the ramp-in gets 192 samples and the ramp-out 288.
    // If the ramp-out began before the section, firstCount is 0 and processRamp skips the first
    // part.
    auto c = juce::jmax (rampOut.getStart(), a);
    auto firstCount = juce::jlimit (0, rc.bufferNumSamples, rnd ((c - a) * rc.bufferNumSamples / (b - a)));

    auto first = rc;
    first.bufferNumSamples = firstCount;
    first.streamTime = { rc.streamTime.getStart(), rc.streamTime.getStart() + (c - a) };

    auto rest = rc;
    rest.bufferStartSample = rc.bufferStartSample + firstCount;
    rest.bufferNumSamples = rc.bufferNumSamples - firstCount;
    rest.streamTime = { first.streamTime.getEnd(), juce::jmax (first.streamTime.getEnd(), rc.streamTime.getEnd()) };

    auto outStart = juce::jmax (a, rampOut.getStart());
    processRamp (first, a, c, rampIn, true);
    processRamp (rest, outStart, juce::jmax (juce::jmin (b, rampOut.getEnd()), outStart), rampOut, false);
}

void SpeedRampAudioNode::processRamp (const NodeRenderContext& rc, double a, double b,
                                      juce::Range<double> ramp, bool isRampIn)
{
    if (rc.bufferNumSamples <= 0)
        return;

    // An empty time range has no sample rate to derive: k below would divide by zero.
    if (! (b > a))
    {
        rc.clearAudioBuffer();
        return;
    }

    const auto d = ramp.getStart(), e = ramp.getEnd();
    // k is samples per second of edit time, and streamShift turns an edit time in this section
    // into stream time.
    const auto k = rc.bufferNumSamples / (b - a);
    const auto streamShift = rc.streamTime.getStart() - a;
    const auto shape = isRampIn ? rampInShape : rampOutShape;
    const auto bufferEnd = rc.bufferStartSample + rc.bufferNumSamples;
    auto nextSample = rc.bufferStartSample;

    auto renderPart = [&] (int count, double streamStart, double streamEnd)
    {
        // The counts are rounded one by one and can add up to more than the section holds, so each
        // is cut to the room left.
        count = juce::jmin (count, bufferEnd - nextSample);

        if (count <= 0)
            return;

        auto part = rc;
        part.bufferStartSample = nextSample;
        part.bufferNumSamples = count;
        part.streamTime = { streamStart, juce::jmax (streamStart, streamEnd) };
        part.midiBufferOffset = rc.midiBufferOffset + (nextSample - rc.bufferStartSample) / k;
        input->renderOver (part);
        nextSample += count;
    };

    if (d > a)
        renderPart (rnd ((d - a) * k), rc.streamTime.getStart(), rc.streamTime.getStart() + (d - a));

    // u to v is the stretch of the ramp inside this section; v is kept from falling below u.
    auto u = juce::jmax (a, d);
    auto v = juce::jmax (juce::jmin (b, e), u);

    if (v > u)
    {
        // Maps an edit time to the stream time to be heard then. For a linear ramp-in from 0 to 2
        // s with no shift, 1.0 s gives x = 0.5, p = 0.625 and position 1.25 s, while 1.01 s gives
        // about 1.255 s: 10 ms of output takes 5 ms of material, which is half speed.
        auto position = [&] (double editTime)
        {
            auto x = (editTime - d) / (e - d);
            auto p = isRampIn ? getRampInPosition (shape, x) : getRampOutPosition (shape, x);
            return d + p * (e - d) + streamShift;
        };

        renderPart (rnd ((v - u) * k), position (u), position (v));
    }

    // What follows the ramp plays at normal speed and is counted back from the section's stream
    // end, so that it meets the next block.
    if (b > e && rnd ((b - e) * k) >= 1)
        renderPart (rnd ((b - e) * k), rc.streamTime.getEnd() - (b - e), rc.streamTime.getEnd());

    // Rounding can leave a sample or two uncovered: render over leaves nothing stale there.
    if (nextSample < bufferEnd)
    {
        auto tail = rc;
        tail.bufferStartSample = nextSample;
        tail.bufferNumSamples = bufferEnd - nextSample;
        tail.clearAudioBuffer();
    }
}

} // namespace fervaline_engine
