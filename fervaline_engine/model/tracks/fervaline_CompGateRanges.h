#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class AudioNode;

//==============================================================================
/**
    How one track of a comp group is gated: the ranges it plays in (its sections widened by half
    the crossfade, neighbours meeting in the middle), the gaps it is muted in, and the convex fade
    in and out at the ends of each play range, so that every section boundary crossfades over the
    crossfade length centred on the boundary.

    Worked out once per graph build by TrackComp::createAudioNode; a plain value. Message thread.
*/
struct CompGateRanges
{
    /** The fades around one play range (edit time, seconds). */
    struct Fades
    {
        juce::Range<double> fadeIn, fadeOut;
    };

    juce::Array<juce::Range<double>> playRanges, muteRanges;
    juce::Array<Fades> fades;     // one per play range

    /** From the track's section times in seconds, in order, and the crossfade length. */
    static CompGateRanges fromSections (const juce::Array<juce::Range<double>>& sectionTimes,
                                        double crossfadeSeconds);

    /** The crossfade that the user setting "compCrossfadeMs" (default 20) asks for, in seconds,
        held within 0 and maxCrossfadeMs; a value that is not a number gives the default. */
    static double getCrossfadeSeconds();

    static constexpr double defaultCrossfadeMs = 20.0;
    static constexpr double maxCrossfadeMs = 1000.0;

    /** A TimedMutingAudioNode with the mute ranges over the input, wrapped in a convex
        FadeInOutAudioNode for each play range whose fades are not both empty. Takes ownership
        of the input. */
    AudioNode* createNode (AudioNode* input) const;
};

} // namespace fervaline_engine
