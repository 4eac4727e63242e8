#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The ranges the time base accepts. Values read from files, pastes or typing pass through
    these before any conversion uses them, so that no section divides by zero, turns NaN or
    makes a grid loop spin. Stateless; any thread.
*/
struct TempoLimits
{
    static constexpr double minBpm = 20.0;
    static constexpr double maxBpm = 300.0;
    static constexpr double defaultBpm = 120.0;
    static constexpr int minNumerator = 1;
    static constexpr int maxNumerator = 256;
    static constexpr int minDenominator = 1;
    static constexpr int maxDenominator = 256;

    /** The latest start beat of a change (2^27 - 1), as the editing operations use it. */
    static constexpr int maxStartBeat = 134217727;

    static double limitBpm (double bpm) noexcept
    {
        if (! std::isfinite (bpm))
            return std::isinf (bpm) && bpm > 0 ? maxBpm : (std::isnan (bpm) ? defaultBpm : minBpm);

        return juce::jlimit (minBpm, maxBpm, bpm);
    }

    static float limitCurve (float curve) noexcept
    {
        return std::isnan (curve) ? 0.0f : juce::jlimit (-1.0f, 1.0f, curve);
    }

    static int limitNumerator (int n) noexcept      { return juce::jlimit (minNumerator, maxNumerator, n); }
    static int limitDenominator (int d) noexcept    { return juce::jlimit (minDenominator, maxDenominator, d); }
    static int limitStartBeat (int b) noexcept      { return juce::jlimit (0, maxStartBeat, b); }

    /** floor (x) as an int, saturating instead of overflowing (NaN gives 0). */
    static int floorToInt (double x) noexcept
    {
        if (std::isnan (x))
            return 0;

        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                   (double) std::numeric_limits<int>::max(), std::floor (x));
    }
};

} // namespace fervaline_engine
