/*
 * Lets the input render first, then multiplies the fade gains into the finished samples in place.
 * Blocks that touch no fade go straight through to the base class; the others are cut at a loop
 * wrap by EditWindowDriver, and each section turns the fade ends into sample indexes before the
 * curve is applied. The fade ranges are fixed at construction and no state passes between blocks,
 * so blocks may come in any order.
 */
#include "fervaline_FadeInOutAudioNode.h"
#include "fervaline_EditWindowDriver.h"
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>
#include <fervaline_engine/utilities/fervaline_SamplePosition.h>

namespace fervaline_engine
{

namespace
{
    // Ranges that merely meet do not overlap. An empty fade strictly inside the block does pass
    // this test, and is turned away later by the d > c checks in renderFadeSection.
    bool overlaps (juce::Range<double> block, juce::Range<double> fade) noexcept
    {
        return block.getStart() < fade.getEnd() && block.getEnd() > fade.getStart();
    }

    bool isKnownCurve (int type) noexcept
    {
        return type >= linearFade && type <= sCurveFade;
    }

    // Multiplies samples [start, start + num) of the context's range by the curve while its
    // position runs from x0 to x1; samples outside the range are never touched.
    void applyCurve (const NodeRenderContext& rc, int start, int num, int type, double x0, double x1) noexcept
    {
        if (! isKnownCurve (type))
            return;

        // The start is limited first, so that the room left for num cannot be negative.
        start = juce::jlimit (0, rc.bufferNumSamples, start);
        num = juce::jlimit (0, rc.bufferNumSamples - start, num);

        if (num > 0)
            applyGainRamp (*rc.destBuffer, rc.bufferStartSample + start, num, type,
                           (float) juce::jlimit (0.0, 1.0, x0), (float) juce::jlimit (0.0, 1.0, x1));
    }

    void clearRange (const NodeRenderContext& rc, int start, int end) noexcept
    {
        start = juce::jlimit (0, rc.bufferNumSamples, start);
        end = juce::jlimit (start, rc.bufferNumSamples, end);

        if (end > start)
            rc.destBuffer->clear (rc.bufferStartSample + start, end - start);
    }
}

FadeInOutAudioNode::FadeInOutAudioNode (AudioNode* inputToOwn,
                                        juce::Range<double> in, juce::Range<double> out,
                                        int inType, int outType, bool clearSamplesOutsideFade)
    : SingleInputAudioNode (inputToOwn),
      fadeIn (in), fadeOut (out),
      fadeInType (inType), fadeOutType (outType),
      clearOutsideFades (clearSamplesOutsideFade)
{
}

bool FadeInOutAudioNode::touchesFade (const NodeRenderContext& rc) const noexcept
{
    if (rc.destBuffer == nullptr || rc.playHead == nullptr || rc.playHead->getSpeed() == 0.0)
        return false;

    auto w = rc.getEditTime();
    auto touches = [this] (juce::Range<double> r) { return overlaps (r, fadeIn) || overlaps (r, fadeOut); };

    return touches (w.first) || (w.isSplit && touches (w.second));
}

void FadeInOutAudioNode::renderOver (const NodeRenderContext& rc)
{
    // The input has to be in the buffer before the fade, which scales whatever it finds there.
    SingleInputAudioNode::renderOver (rc);

    if (touchesFade (rc))
        EditWindowDriver::render (rc, [this] (const NodeRenderContext& section, double a, double b)
        {
            renderFadeSection (section, a, b);
        });
}

void FadeInOutAudioNode::renderAdding (const NodeRenderContext& rc)
{
    // A gain applied in the shared destination would also fade what other nodes have already added
    // to it, so a block that touches a fade is rendered separately and then added.
    if (touchesFade (rc))
        renderAddingUsingRenderOver (rc);
    else
        SingleInputAudioNode::renderAdding (rc);
}

void FadeInOutAudioNode::renderFadeSection (const NodeRenderContext& rc, double a, double b) const noexcept
{
    const int n = rc.bufferNumSamples;

    // A section without length (or with NaN ends) has no sample to fade.
    if (rc.destBuffer == nullptr || n <= 0 || ! (b > a))
        return;

    // Fade ends fall on the samples nearest them, as the clip's own ends do.
    const auto samplesPerSecond = n / (b - a);
    // Maps an edit time to a sample index in the section: with 480 samples over 10.0 to 10.01,
    // time 10.005 gives 240. Limiting in 64 bits before the cast keeps far-off times from
    // overflowing an int, while -1 and n + 1 still tell that a time lies outside.
    auto sampleAt = [=] (double t)
    {
        return (int) juce::jlimit ((juce::int64) -1, (juce::int64) n + 1, SamplePosition::inBlock (t, a, samplesPerSecond));
    };

    {
        auto c = fadeIn.getStart(), d = fadeIn.getEnd();

        // The d > c test also protects the divisions by the fade's length below.
        if (b > c && a < d && d > c)
        {
            auto i = sampleAt (c);
            double g0 = 0.0;

            // The fade began at or before the first sample, so the curve is entered part-way: for
            // a fade over 0 to 2 and a section from 0.5 to 0.51, the position runs from 0.25 to
            // 0.255. A start that rounds down to sample 0 can make g0 slightly negative, which
            // applyCurve limits to 0.
            if (i < 1)
            {
                i = 0;
                g0 = (a - c) / (d - c);
            }
            else if (clearOutsideFades)
            {
                clearRange (rc, 0, i);
            }

            int j = n;
            double g1;

            // The fade ends within this section, so the ramp stops at j and later samples keep
            // their full level.
            if (b >= d)
            {
                j = sampleAt (d);
                g1 = 1.0;
            }
            else
            {
                g1 = juce::jmax (0.0, (b - c) / (d - c));
            }

            if (i < j)
                applyCurve (rc, i, j - i, fadeInType, g0, g1);
        }
    }

    {
        auto c = fadeOut.getStart(), d = fadeOut.getEnd();

        // Worked out independently of the fade-in, so a sample that lies in both fades is
        // multiplied by both gains.
        if (b > c && a < d && d > c)
        {
            auto i = sampleAt (c);
            double p0 = 0.0;

            if (i <= 0)
            {
                i = 0;
                p0 = (a - c) / (d - c);
            }

            int j = n;
            double p1;

            if (b >= d)
            {
                j = sampleAt (d);
                p1 = 1.0;

                if (clearOutsideFades && j < n)
                    clearRange (rc, j, n);
            }
            else
            {
                p1 = (b - c) / (d - c);
            }

            // The positions are turned round so that the curve runs downwards: for a fade-out over
            // 8 to 10 and a section from 9 to 9.01, it goes from 0.5 to 0.495. When both ends
            // round to the same sample there is nothing to ramp.
            if (i < j)
                applyCurve (rc, i, j - i, fadeOutType, 1.0 - p0, 1.0 - p1);
        }
    }
}

//==============================================================================
AudioNode* createEditFadeNode (Edit& edit, AudioNode* input)
{
    const double fadeInLength = edit.masterFadeIn.get();
    const double fadeOutLength = edit.masterFadeOut.get();

    // Written as a negated comparison so that a NaN length counts as no fade.
    if (! (fadeInLength > 0.0) && ! (fadeOutLength > 0.0))
        return input;

    const auto length = edit.getLength();

    // A length of 0 or less yields an empty range, which renderFadeSection skips. A fade-out
    // longer than the Edit starts before 0: with a length of 10 and a fade of 12 it starts at -2,
    // so playback from 0 begins already part-way down.
    return new FadeInOutAudioNode (input,
                                   { 0.0, juce::jmax (fadeInLength, 0.0) },
                                   { length - fadeOutLength, juce::jmax (length, length - fadeOutLength) },
                                   edit.masterFadeInType.get(), edit.masterFadeOutType.get(),
                                   true);
}

} // namespace fervaline_engine
