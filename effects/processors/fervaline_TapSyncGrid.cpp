/*
 * Converts between grid steps and delay times for a tap locked to the host's tempo. The bar
 * fraction gives a step length, getSyncedDelaySeconds multiplies it out with the swing and clamps
 * the result, and findNearestStep inverts that by trying steps upwards through the same function,
 * so both directions agree on swing and limits.
 */
#include "fervaline_TapSyncGrid.h"

#include "fervaline_DelayTap.h"

#include <effects/dsp/fervaline_RampedValue.h>

namespace fervaline
{

float TapSyncGrid::getGridFraction (int gridIndex) noexcept
{
    static constexpr float fractions[] = { 1.0f / 4,  1.0f / 6,  1.0f / 8,  1.0f / 12, 1.0f / 16, 1.0f / 24,
                                           1.0f / 32, 1.0f / 48, 1.0f / 64, 1.0f / 96, 1.0f / 128 };

    return juce::isPositiveAndBelow (gridIndex, (int) std::size (fractions)) ? fractions[gridIndex] : 1.0f / 4;
}

float TapSyncGrid::getSyncedDelaySeconds (int step, int gridIndex, float swingPercent,
                                          const juce::AudioPlayHead::CurrentPositionInfo& position) noexcept
{
    const auto stepLength = getBarFractionSeconds (position, getGridFraction (gridIndex));
    // With steps of 0.25 s, step 3 falls at 0.5 + 2 × 0.5 × 0.25 = 0.75 s for 50 % swing and at
    // 0.875 s for 75 %.
    const auto seconds = step % 2 != 0 ? (float) (step - 1) * stepLength + 2.0f * (swingPercent / 100.0f) * stepLength
                                       : (float) step * stepLength;

    return juce::jlimit (DelayTap::minimumDelaySeconds, DelayTap::maximumDelaySeconds, seconds);
}

static constexpr float tieTolerance = 1.0e-5f;

int TapSyncGrid::findNearestStep (float seconds, int gridIndex, float swingPercent,
                                  const juce::AudioPlayHead::CurrentPositionInfo& position) noexcept
{
    seconds = juce::jlimit (DelayTap::minimumDelaySeconds, DelayTap::maximumDelaySeconds, seconds);
    int best = 1;
    float bestDistance = 1000.0f;

    for (int step = 1; step <= maximumStep; ++step)
    {
        const auto u = getSyncedDelaySeconds (step, gridIndex, swingPercent, position);
        const auto distance = std::abs (seconds - u);

        // A tie goes to the earlier step even when the time carries the parameter's rounding
        // (750 ms is stored as 750.00006).
        if (distance < bestDistance - tieTolerance)
        {
            best = step;
            bestDistance = distance;
        }

        // For swings of 0 to 100 % the delays never fall as the step rises, so no later step can
        // be nearer.
        if (u >= seconds)
            break;
    }

    return best;
}

} // namespace fervaline
