/*
 * Cuts a block that wraps at the loop end into two contexts and works out the continuity flags of
 * a looping block that stays whole. Samples, stream time and MIDI offset are divided at the same
 * point, so the second part carries on where the first one stops.
 */
#include "fervaline_EditWindowDriver.h"
#include <fervaline_engine/utilities/fervaline_SamplePosition.h>

namespace fervaline_engine
{

std::pair<NodeRenderContext, NodeRenderContext> EditWindowDriver::splitAtWrap (const NodeRenderContext& rc,
                                                                               const EditWindowRanges& w) noexcept
{
    const auto len1 = w.first.getLength();
    const auto streamLength = rc.streamTime.getLength();
    const auto numSamples = juce::jmax (0, rc.bufferNumSamples);

    // The wrap falls before the sample nearest to it, which is the second part's first: truncating
    // put it a sample early whenever the product came out a hair under a whole number.
    int count1 = 0;

    // With 480 samples over 0.01 s and 0.004 s before the wrap, the first part gets 192 samples
    // and the second 288. A stream range without length leaves them all to the second.
    if (streamLength > 0.0)
        count1 = SamplePosition::inBlock (len1, 0.0, numSamples / streamLength, numSamples);

    auto first = rc;
    first.streamTime = { rc.streamTime.getStart(), rc.streamTime.getStart() + juce::jmax (len1, 0.0) };
    first.bufferNumSamples = count1;
    first.continuity = rc.continuity | NodeRenderContext::endsAtLoopEnd;

    auto second = rc;
    second.bufferStartSample = rc.bufferStartSample + count1;
    second.bufferNumSamples = numSamples - count1;
    second.streamTime = { first.streamTime.getEnd(), juce::jmax (rc.streamTime.getEnd(), first.streamTime.getEnd()) };
    // The incoming flags are dropped here, because the jump back breaks the continuity they
    // describe.
    second.continuity = NodeRenderContext::startsAtLoopStart;
    second.midiBufferOffset = rc.midiBufferOffset + len1;

    return { first, second };
}

int EditWindowDriver::getLoopContinuity (int continuity, juce::Range<double> editRange,
                                         juce::Range<double> loopRange) noexcept
{
    // One microsecond absorbs rounding in the edit times, yet is about a twentieth of a sample at
    // 48 kHz.
    constexpr double tolerance = 1.0e-6;

    if (editRange.getStart() <= loopRange.getStart() + tolerance)
        return NodeRenderContext::startsAtLoopStart;

    if (editRange.getEnd() >= juce::jmax (loopRange.getEnd(), loopRange.getStart()) - tolerance)
        return continuity | NodeRenderContext::endsAtLoopEnd;

    return continuity;
}

} // namespace fervaline_engine
