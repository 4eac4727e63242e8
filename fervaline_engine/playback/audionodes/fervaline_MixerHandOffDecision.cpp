#include "fervaline_MixerHandOffDecision.h"

#include <algorithm>
#include <utility>

namespace fervaline_engine
{

void MixerHandOffDecision::RecentTimes::add (double seconds) noexcept
{
    times[next] = seconds;
    next = (next + 1) % blocksPerVerdict;
    count = juce::jmin (count + 1, blocksPerVerdict);
}

double MixerHandOffDecision::RecentTimes::typical() const noexcept
{
    if (count == 0)
        return 0.0;

    double sorted[blocksPerVerdict];
    std::copy (times, times + count, sorted);
    std::nth_element (sorted, sorted + count / 2, sorted + count);
    return sorted[count / 2];
}

void MixerHandOffDecision::restartTrials() noexcept
{
    // The way not taken gets its next trial soon, not when the interval of the old verdict ends:
    // threads that lost to a moment of load win the blocks back within a few hundred.
    trialInterval = firstTrialInterval;
    blocksUntilTrial = firstTrialInterval;
}

bool MixerHandOffDecision::startTrial() noexcept
{
    if (--blocksUntilTrial > 0)
        return false;

    // A render's threads that lose get their trials often: one thread is what they must beat.
    trialInterval = juce::jmin (offline && ! helpersWin() ? maxOfflineTrialInterval : maxTrialInterval, trialInterval * 2);
    blocksUntilTrial = trialInterval;
    return true;
}

bool MixerHandOffDecision::shouldHandOff (int numHelpers, bool withoutDeadline) noexcept
{
    if (numHelpers <= 0)
        return false;

    if (alwaysHandOff)
        return true;

    bool handOff;

    if (offline != withoutDeadline)
    {
        // Live blocks after a render (or the other way) are judged by their own rules from now.
        offline = withoutDeadline;
        restartTrials();
    }

    // A full verdict of blocks alone first: the render's first blocks find cold caches.
    if (withoutDeadline && ! alone.isFull())
        handOff = false;
    else if (trialBlocksLeft > 0)
    {
        --trialBlocksLeft;
        handOff = trialHandsOff;
    }
    else
    {
        handOff = decide();
    }

    // A block that goes the other way than the one before pays for the change: not counted.
    skipMeasurement = handOff != lastHandedOff && ! alone.isEmpty();
    lastHandedOff = handOff;
    return handOff;
}

bool MixerHandOffDecision::decide() noexcept
{
    if (alone.isEmpty())
        return false;

    const auto beginTrial = [this] (bool handOff)
    {
        trialBlocksLeft = trialLength - 1;
        trialHandsOff = handOff;
        return handOff;
    };

    if (helpersWin())
        return startTrial() ? beginTrial (false) : true;    // now and then blocks alone, to see that the threads still win

    const auto typicalAlone = alone.typical();

    if (typicalAlone < minWorkForTrial)
        return false;

    // Work that has doubled since the threads last lost gets a trial soon.
    if (! withHelpers.isEmpty() && typicalAlone > 2.0 * aloneAtLastTrial)
    {
        trialInterval = firstTrialInterval;
        blocksUntilTrial = 0;
    }

    if (withHelpers.isEmpty())
        blocksUntilTrial = 0;

    if (! startTrial())
        return false;

    aloneAtLastTrial = typicalAlone;
    return beginTrial (true);
}

void MixerHandOffDecision::renderedAlone (double seconds) noexcept
{
    if (std::exchange (skipMeasurement, false))
        return;

    const bool wonBefore = helpersWin();
    alone.add (seconds);

    if (wonBefore != helpersWin())
        restartTrials();
}

void MixerHandOffDecision::renderedWithHelpers (double seconds) noexcept
{
    if (std::exchange (skipMeasurement, false))
        return;

    const bool wonBefore = helpersWin();
    withHelpers.add (seconds);

    if (wonBefore != helpersWin())
        restartTrials();
}

} // namespace fervaline_engine
