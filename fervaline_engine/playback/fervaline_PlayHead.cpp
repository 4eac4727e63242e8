/*
 * Maps stream time to edit time from an anchor pair, streamReferenceTime and editReferenceTime,
 * plus the speed, then folds the result into the scrub or loop window. Setters such as stop and
 * setLoopTimes read the position under the old mapping, then store a new anchor under the lock.
 * The playback side has to keep setCurrentStreamTime up to date, because new anchors are taken at
 * its last value.
 */
#include "fervaline_PlayHead.h"
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

namespace fervaline_engine
{

namespace
{
    constexpr double wrapTolerance = 1.0e-6;

    /** Wraps a time into the window that starts at windowStart; the remainder keeps the sign of its
        dividend, so a time before the window maps below it. */
    double wrapInto (double t, double windowStart, double windowLength) noexcept
    {
        // For a window from 2 with length 4, 7 gives 3 and 1 stays 1. The length must not be zero,
        // as fmod would then give NaN.
        return windowStart + std::fmod (t - windowStart, windowLength);
    }

    // Called when the wrapped start lies after the wrapped end. In a window from 2 to 6, a block
    // from 5.98 to 2.01 gives 5.98 to 6 and then 2 to 2.01, while one ending at 2 gives 5.98 to 6
    // alone. The tolerance keeps rounding from producing a sliver of a range at either edge.
    EditWindowRanges wrapInsideWindow (double s, double e, double w0, double w1) noexcept
    {
        EditWindowRanges r;

        if (s >= w1 - wrapTolerance)
        {
            r.first = { w0, juce::jmax (e, w0) };
            return r;
        }

        r.first = { s, juce::jmax (w1, s) };

        if (e > w0 + wrapTolerance)
        {
            r.second = { w0, juce::jmax (e, w0) };
            r.isSplit = true;
        }

        return r;
    }
}

//==============================================================================
bool PlayHead::isWrappingIntoLoop() const noexcept
{
    return isLooping() && ! isRollingInToLoop();
}

juce::Range<double> PlayHead::getLoopTimes() const noexcept
{
    auto start = getRelaxed (loopStart);
    return { start, juce::jmax (start, getRelaxed (loopEnd)) };
}

double PlayHead::streamTimeToUnloopedEditTime (double streamTime) const noexcept
{
    return getRelaxed (editReferenceTime) + (streamTime - getRelaxed (streamReferenceTime)) * getSpeed();
}

double PlayHead::streamTimeToEditTime (double streamTime) const noexcept
{
    // Tested before the loop, so scrubbing overrides it. The speed is not applied here: 0.2 s
    // after the anchor gives an offset of 0.04 s.
    if (isScrubbing())
        return getRelaxed (editReferenceTime)
                 + std::fmod (streamTime - getRelaxed (streamReferenceTime), scrubWindowLength);

    auto linear = streamTimeToUnloopedEditTime (streamTime);

    if (isWrappingIntoLoop())
    {
        auto start = getRelaxed (loopStart);
        auto length = getRelaxed (loopEnd) - start;

        if (length > 0.0)   // a torn or degenerate range plays straight on instead of giving NaN
            return wrapInto (linear, start, length);
    }

    return linear;
}

EditWindowRanges PlayHead::streamTimeToEditWindow (double streamStart, double streamEnd) const noexcept
{
    streamEnd = juce::jmax (streamStart, streamEnd);

    auto s = streamTimeToUnloopedEditTime (streamStart);
    auto e = streamTimeToUnloopedEditTime (streamEnd);

    if (isScrubbing())
    {
        auto w0 = getRelaxed (editReferenceTime);
        s = wrapInto (s, w0, scrubWindowLength);
        e = wrapInto (e, w0, scrubWindowLength);

        if (s > e)
            return wrapInsideWindow (s, e, w0, w0 + scrubWindowLength);
    }

    if (isWrappingIntoLoop())
    {
        auto w0 = getRelaxed (loopStart);
        auto w1 = getRelaxed (loopEnd);
        auto length = w1 - w0;

        if (length > 0.0)
        {
            s = wrapInto (s, w0, length);
            e = wrapInto (e, w0, length);

            if (s > e)
                return wrapInsideWindow (s, e, w0, w1);
        }
    }

    EditWindowRanges r;
    r.first = { s, juce::jmax (e, s) };
    return r;
}

double PlayHead::getPosition() const
{
    const juce::ScopedLock sl (lock);
    return streamTimeToEditTime (getCurrentStreamTime());
}

//==============================================================================
void PlayHead::setPosition (double editTime)
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (lock);
    setPositionLocked (editTime);
}

void PlayHead::setPositionLocked (double t)
{
    // Compared before the anchor moves, while the conversion still gives the present position. The
    // caller must hold the lock.
    if (t != streamTimeToEditTime (getCurrentStreamTime()))
        touchUserInteraction();

    setRelaxed (streamReferenceTime, getCurrentStreamTime());

    if (isLooping())
    {
        auto start = getRelaxed (loopStart);
        auto end = getRelaxed (loopEnd);

        // Rolling in limits only the end. Otherwise a loop from 4 to 8 turns 2 into 4, and 12 into
        // 8, which the conversion then reads as 4.
        if (isRollingInToLoop())
            t = juce::jmin (end, t);
        else
            t = t < start ? start : juce::jmin (end, t);
    }

    setRelaxed (editReferenceTime, t);
}

void PlayHead::play (double start, double end, bool looped)
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (lock);

    setRelaxed (loopStart, start);
    setRelaxed (loopEnd, end);
    setPositionLocked (looped ? juce::jmin (start, end) : start);   // still sees the old loop state
    setRelaxed (speed, 1.0);
    // A reversed looped range such as 5 to 3 starts at 3 and, its length being -2, plays without
    // looping.
    looping = looped && end - start > minimumLoopLength;
}

void PlayHead::playSection (double start, double end)
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (lock);

    setRelaxed (loopStart, start);
    setRelaxed (loopEnd, end);
    setPositionLocked (start);
    setRelaxed (speed, 1.0);
    looping = false;
    // Has to follow setPositionLocked, which writes both anchors and would replace these zeros.
    setRelaxed (streamReferenceTime, 0.0);
    setRelaxed (editReferenceTime, 0.0);
}

void PlayHead::stop()
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (lock);

    // Read before the speed drops, since at speed 0 the conversion gives only the old anchor.
    auto t = streamTimeToEditTime (getCurrentStreamTime());
    setRelaxed (speed, 0.0);
    setPositionLocked (t);
}

void PlayHead::setLoopTimes (double start, double end, bool shouldLoop)
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (lock);

    // The same rule as play(): a range too short to loop plays straight on, so that a degenerate
    // range from a file or a setting never wraps by a zero or negative length.
    shouldLoop = shouldLoop && end - start > minimumLoopLength;

    if (shouldLoop == isLooping()
         && (! shouldLoop || (start == getRelaxed (loopStart) && end == getRelaxed (loopEnd))))
        return;

    // The position is taken under the old range and put back once the new one is in force, so a
    // new loop can pull it inside its own limits.
    auto t = streamTimeToEditTime (getCurrentStreamTime());
    setRelaxed (loopStart, start);
    setRelaxed (loopEnd, end);
    looping = shouldLoop;
    setPositionLocked (t);
}

void PlayHead::setRollInToLoop (double editTime)
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (lock);

    // Writes the anchor directly, so a roll-in does not count as a user interaction and a time
    // before the loop start is kept.
    setRelaxed (streamReferenceTime, getCurrentStreamTime());
    setRelaxed (editReferenceTime, juce::jmin (getRelaxed (loopEnd), editTime));
    rollInToLoop = true;
}

void PlayHead::setCurrentStreamTime (double streamTime)
{
    const juce::ScopedLock sl (lock);
    setRelaxed (currentStreamTime, streamTime);

    // With a loop from 10 to 14 the flag clears at the first block beyond 11. Linear time is then
    // already inside the loop, so the return of wrapping causes no jump.
    if (isRollingInToLoop() && streamTimeToEditTime (streamTime) > getRelaxed (loopStart) + 1.0)
        rollInToLoop = false;
}

void PlayHead::setScrubbing (bool shouldScrub)
{
    const juce::ScopedLock sl (lock);
    scrubbing = shouldScrub;
}

void PlayHead::touchUserInteraction() noexcept
{
    lastUserInteractionTime = juce::Time::currentTimeMillis();
}

} // namespace fervaline_engine
