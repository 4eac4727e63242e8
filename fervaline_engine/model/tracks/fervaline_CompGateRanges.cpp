/*
 * Turns the section times of one comp track into play ranges, mute gaps and fades, then into audio
 * nodes that apply them. fromSections widens the sections, settles overlaps, and only then derives
 * gaps and fades, so both follow the settled ranges. createNode reads the finished lists and puts
 * the fades around the muting node.
 */
#include "fervaline_CompGateRanges.h"
#include "../../playback/audionodes/fervaline_FadeInOutAudioNode.h"
#include "../../playback/audionodes/fervaline_TimedMutingAudioNode.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

namespace
{
    // Keeps the fades just clear of the boundary samples they meet.
    constexpr double fadeNudge = 0.0001;

    /** Overlapping neighbours both give up half the overlap; one that would turn inside out
        becomes a point. */
    void meetInTheMiddle (juce::Array<juce::Range<double>>& ranges)
    {
        for (int i = 0; i + 1 < ranges.size(); ++i)
        {
            auto& a = ranges.getReference (i);
            auto& b = ranges.getReference (i + 1);

            if (a.getEnd() <= b.getStart())
                continue;

            // Uses the end of a that the previous pass may already have moved. Ranges 1.99 to 4.01
            // and 3.99 to 6.01 meet at 4.0.
            auto middle = (a.getEnd() + b.getStart()) * 0.5;

            a = a.getStart() <= middle ? juce::Range<double> (a.getStart(), middle)
                                       : juce::Range<double>::emptyRange (middle);

            b = juce::Range<double> (middle, juce::jmax (middle, b.getEnd()));
        }
    }
}

CompGateRanges CompGateRanges::fromSections (const juce::Array<juce::Range<double>>& sectionTimes,
                                             double crossfadeSeconds)
{
    CompGateRanges g;
    auto xfade = juce::jmax (0.0, crossfadeSeconds);
    auto half = xfade * 0.5;

    for (auto& s : sectionTimes)
        g.playRanges.add ({ s.getStart() - half, s.getEnd() + half });

    meetInTheMiddle (g.playRanges);

    // juce::Range holds end >= start, so a gap that is not there becomes an empty range.
    auto largest = std::numeric_limits<double>::max();

    if (g.playRanges.isEmpty())
    {
        g.muteRanges.add ({ 0.0, largest });
        return g;
    }

    // A first section at 0 is widened to start below 0, and this range then comes out empty.
    g.muteRanges.add ({ 0.0, g.playRanges.getFirst().getStart() });

    for (int i = 0; i + 1 < g.playRanges.size(); ++i)
        g.muteRanges.add ({ g.playRanges.getReference (i).getEnd(), g.playRanges.getReference (i + 1).getStart() });

    g.muteRanges.add ({ g.playRanges.getLast().getEnd(), largest });

    for (auto& r : g.playRanges)
    {
        // A section from 2 to 5 s with a 0.02 s crossfade plays from 1.99 to 5.01, fades in over
        // 1.9899 to 2.0099 and out over 4.9901 to 5.0101. With no crossfade both fades are empty.
        auto inStart = r.getStart() - fadeNudge;
        juce::Range<double> fadeIn (inStart, juce::jmax (inStart, juce::jmax (r.getStart() + xfade, r.getStart()) - fadeNudge));

        auto outEnd = r.getEnd() + fadeNudge;
        juce::Range<double> fadeOut (juce::jmin (outEnd - fadeIn.getLength(), outEnd), outEnd);

        g.fades.add ({ fadeIn, fadeOut });
    }

    return g;
}

double CompGateRanges::getCrossfadeSeconds()
{
    auto ms = static_cast<double> (GlobalFunctions::getUserSetting (SettingKeys::compCrossfadeMs, defaultCrossfadeMs));

    // Must come before the clamp, because comparisons with NaN are false and jlimit would hand it
    // through.
    if (std::isnan (ms))
        ms = defaultCrossfadeMs;

    return juce::jlimit (0.0, maxCrossfadeMs, ms) / 1000.0;
}

AudioNode* CompGateRanges::createNode (AudioNode* input) const
{
    AudioNode* node = new TimedMutingAudioNode (input, muteRanges);

    for (auto& f : fades)
        if (! (f.fadeIn.isEmpty() && f.fadeOut.isEmpty()))
            node = new FadeInOutAudioNode (node, f.fadeIn, f.fadeOut, convexFade, convexFade, false);

    return node;
}

} // namespace fervaline_engine
