/*
 * Turns the target head's time into a place in the own head's loop and rolls the own head in from
 * there. start stores the cycle and asks for a fresh alignment, which the next followBlock makes.
 * Later blocks act only when the target has stopped or its time has moved by more than the jump
 * threshold since the previous block.
 */
#include "fervaline_PlayHeadFollower.h"

#include <cmath>

namespace fervaline_engine
{

void PlayHeadFollower::start (double offset, double period) noexcept
{
    followOffset = offset;
    followPeriod = period;
    aligned = false;
}

double PlayHeadFollower::wrapInto (double time, double length) noexcept
{
    return length > 0.0 ? std::fmod (time, length) : time;
}

bool PlayHeadFollower::followBlock (PlayHead& own, const PlayHead& target, juce::int64 nowMs)
{
    const auto targetPos = target.streamTimeToEditTime (target.getCurrentStreamTime());
    const bool targetMoving = target.getSpeed() != 0.0;
    const auto loopLength = own.getLoopTimes().getLength();
    bool keepLink = true;

    if (! aligned)
    {
        const auto x = wrapInto (targetPos - followOffset, followPeriod);
        // One cycle early, so both heads reach a cycle start together: offset 2, period 2 and
        // target 5 give x = 1 and y = -1.
        auto y = x - followPeriod;

        if (own.isLooping() && y < -0.6)
            y = x;

        own.setRollInToLoop (wrapInto (y, loopLength));
        aligned = true;
    }
    else if (! targetMoving || std::abs (lastTargetPosition - targetPos) > jumpThresholdSeconds)
    {
        const auto msSinceUserMove = nowMs - target.getLastUserInteractionTime();

        if (! targetMoving || msSinceUserMove < (juce::int64) (jumpThresholdSeconds * 1000.0))
        {
            keepLink = false;
        }
        else
        {
            const auto ownPos = own.streamTimeToEditTime (own.getCurrentStreamTime());
            const auto d = wrapInto (targetPos - followOffset, followPeriod);
            // Keeps the own head's cycle number: at 5.3 with period 2 and d = 0.5 this gives 4.5.
            const auto p = followPeriod > 0.0 ? std::floor (ownPos / followPeriod) * followPeriod + d : d;
            own.setRollInToLoop (wrapInto (p, loopLength));
        }
    }

    lastTargetPosition = targetPos;
    return keepLink;
}

} // namespace fervaline_engine
