#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline
{

//==============================================================================
/**
    Echo Atelier's tempo grid: a tap synced to the host counts steps of a fraction of a bar, the
    odd steps pushed later by the swing. Rules on plain values; any thread.
*/
struct TapSyncGrid
{
    /** The bar fraction of a Grid index: 1/4, 1/6, 1/8, 1/12 ... 1/128; 1/4 for any other. */
    static float getGridFraction (int gridIndex) noexcept;

    /** The delay of a step at the position's tempo and beats per bar, swing in percent (50
        straight), held to 5 ms .. 10 s. */
    static float getSyncedDelaySeconds (int step, int gridIndex, float swingPercent,
                                        const juce::AudioPlayHead::CurrentPositionInfo&) noexcept;

    /** The step (1 .. maximumStep) whose delay is nearest the seconds (held to 5 ms .. 10 s);
        the earlier step wins a tie. The search ends at the first step not below the target. */
    static int findNearestStep (float seconds, int gridIndex, float swingPercent,
                                const juce::AudioPlayHead::CurrentPositionInfo&) noexcept;

    /** The Note Delay parameter's largest step. */
    static constexpr int maximumStep = 2000;
};

} // namespace fervaline
