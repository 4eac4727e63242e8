#include "fervaline_MixerHandOffDecision.h"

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

    if (! aloneMeasured)
        return false;

    if (helpersWin())
        return ! startTrial();      // now and then a block alone, to see that the threads still win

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
    return true;
}

void MixerHandOffDecision::renderedAlone (double seconds) noexcept
{
    const bool wonBefore = helpersWin();
    alone = aloneMeasured ? smoothed (alone, seconds) : seconds;
    aloneMeasured = true;

    if (wonBefore != helpersWin())
        trialInterval = firstTrialInterval;
}

void MixerHandOffDecision::renderedWithHelpers (double seconds) noexcept
{
    const bool wonBefore = helpersWin();
    withHelpers = helpersMeasured ? smoothed (withHelpers, seconds) : seconds;
    helpersMeasured = true;

    if (wonBefore != helpersWin())
        trialInterval = firstTrialInterval;
}

} // namespace fervaline_engine
