/*
 * Lets the input render first and then clears the samples that fall inside the mute ranges.
 * EditWindowDriver supplies each section with its edit times, which renderMuteSection turns into
 * sample positions.
 */
#include "fervaline_TimedMutingAudioNode.h"
#include "fervaline_EditWindowDriver.h"

namespace fervaline_engine
{

TimedMutingAudioNode::TimedMutingAudioNode (AudioNode* inputToOwn, const juce::Array<juce::Range<double>>& muteTimes)
    : SingleInputAudioNode (inputToOwn), muteRanges (muteTimes)
{
}

bool TimedMutingAudioNode::isMuting (const NodeRenderContext& rc) noexcept
{
    return rc.destBuffer != nullptr && rc.playHead != nullptr && rc.playHead->getSpeed() != 0.0;
}

void TimedMutingAudioNode::renderOver (const NodeRenderContext& rc)
{
    SingleInputAudioNode::renderOver (rc);

    if (isMuting (rc))
        EditWindowDriver::render (rc, [this] (const NodeRenderContext& section, double a, double b)
        {
            renderMuteSection (section, a, b);
        });
}

void TimedMutingAudioNode::renderAdding (const NodeRenderContext& rc)
{
    // Muting clears whatever the buffer holds, so it cannot work directly on a buffer that other
    // nodes have added to.
    if (isMuting (rc))
        renderAddingUsingRenderOver (rc);
    else
        SingleInputAudioNode::renderAdding (rc);
}

void TimedMutingAudioNode::renderMuteSection (const NodeRenderContext& rc, double a, double b) const noexcept
{
    const int n = rc.bufferNumSamples;

    if (rc.destBuffer == nullptr || n <= 0)
        return;

    auto toSamples = [=] (double t)
    {
        // Rounds to the nearest sample: in a 10 ms section of 480 samples, a mute from 2.5 ms to 5
        // ms gives k = 120 and m = 120.
        return b > a ? (int) juce::jlimit (0.0, (double) n, t / (b - a) * n + 0.5) : 0;
    };

    for (auto& r : muteRanges)
    {
        if (r.getEnd() <= a)
            continue;

        if (r.getStart() < b && r.getEnd() > a)
        {
            auto u = juce::jmax (a, r.getStart());
            auto v = juce::jmax (juce::jmin (b, r.getEnd()), u);

            if (v > u)
            {
                // A mute over the whole section clears all n samples without any rounding.
                int k = 0, m = n;

                if (u != a || v != b)
                {
                    k = toSamples (u - a);
                    // Start and length are rounded separately, so the length is cut to the room
                    // left.
                    m = juce::jmin (toSamples (v - u), n - k);
                }

                if (m > 0)
                    rc.destBuffer->clear (rc.bufferStartSample + k, m);
            }
        }

        // Relies on the ascending order: once a range reaches the section's end, later ones cannot
        // matter.
        if (r.getEnd() >= b)
            break;
    }
}

} // namespace fervaline_engine
