#include "fervaline_MixerHandOffDecision.h"

#include <utility>

namespace fervaline_engine
{

bool MixerHandOffDecision::startTrial() noexcept
{
    if (--blocksUntilTrial > 0)
        return false;

    trialInterval = juce::jmin (maxTrialInterval, trialInterval * 2);
    blocksUntilTrial = trialInterval;
    return true;
}

bool MixerHandOffDecision::shouldHandOff (int numHelpers) noexcept
{
    if (numHelpers <= 0)
        return false;

    if (alwaysHandOff)
        return true;

    bool handOff;

    if (trialBlocksLeft > 0)
    {
        --trialBlocksLeft;
        handOff = trialHandsOff;
    }
    else
    {
        handOff = decide();
    }

    // A block that goes the other way than the one before pays for the change: not counted.
    skipMeasurement = handOff != lastHandedOff && aloneMeasured;
    lastHandedOff = handOff;
    return handOff;
}

bool MixerHandOffDecision::decide() noexcept
{
    if (! aloneMeasured)
        return false;

    const auto beginTrial = [this] (bool handOff)
    {
        trialBlocksLeft = trialLength - 1;
        trialHandsOff = handOff;
        return handOff;
    };

    if (helpersWin())
        return startTrial() ? beginTrial (false) : true;    // now and then blocks alone, to see that the threads still win

    if (alone < minWorkForTrial)
        return false;

    // Work that has doubled since the threads last lost gets a trial soon.
    if (helpersMeasured && alone > 2.0 * aloneAtLastTrial)
    {
        trialInterval = firstTrialInterval;
        blocksUntilTrial = 0;
    }

    if (! helpersMeasured)
        blocksUntilTrial = 0;

    if (! startTrial())
        return false;

    aloneAtLastTrial = alone;
    return beginTrial (true);
}

void MixerHandOffDecision::renderedAlone (double seconds) noexcept
{
    if (std::exchange (skipMeasurement, false))
        return;

    const bool wonBefore = helpersWin();
    alone = aloneMeasured ? smoothed (alone, seconds) : seconds;
    aloneMeasured = true;

    if (wonBefore != helpersWin())
        trialInterval = firstTrialInterval;
}

void MixerHandOffDecision::renderedWithHelpers (double seconds) noexcept
{
    if (std::exchange (skipMeasurement, false))
        return;

    const bool wonBefore = helpersWin();
    withHelpers = helpersMeasured ? smoothed (withHelpers, seconds) : seconds;
    helpersMeasured = true;

    if (wonBefore != helpersWin())
        trialInterval = firstTrialInterval;
}

} // namespace fervaline_engine
