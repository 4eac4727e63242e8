#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The edit-time ranges that one block of stream time covers. A block that wraps at a loop end
    (or at the end of the scrub window) is split: the second range follows the first.
*/
struct EditWindowRanges
{
    juce::Range<double> first, second;
    bool isSplit = false;
};

//==============================================================================
/**
    Turns the audio device's stream time into Edit time: linear play at a speed, loop playback of a
    range, an 80 ms scrub window, and a roll-in that plays up to the loop before looping starts.

    Owned by a playback context (or a render). The setters run on the message thread and the audio
    thread and take the recursive lock; the conversions that nodes call while rendering read the
    fields without it, so the audio thread never waits here.
*/
class PlayHead
{
public:
    /** A new play head is stopped at time 0 with all flags clear. */
    PlayHead() = default;

    //==============================================================================
    /** The edit time of one stream time. No lock: callers hold it or accept a torn read. */
    double streamTimeToEditTime (double streamTime) const noexcept;

    /** The edit time of a stream time ignoring loop and scrub: the reference plus the elapsed time at
        the current speed. No lock. */
    double streamTimeToUnloopedEditTime (double streamTime) const noexcept;

    /** The edit ranges covered by a stream range, split where the block wraps. A stream end before
        its start counts as an empty block. No lock. */
    EditWindowRanges streamTimeToEditWindow (double streamStart, double streamEnd) const noexcept;

    /** The edit time of the current stream time, under the lock. */
    double getPosition() const;

    //==============================================================================
    /** Moves the play position; while looping the time is kept inside the loop (a time before the
        loop start is allowed while rolling in). Counts as a user interaction when the time moves. */
    void setPosition (double editTime);

    /** Starts playing at speed 1 over a range; loops it when asked and the range is longer than 1 ms. */
    void play (double start, double end, bool looped);

    /** Plays a range without looping with edit time equal to stream time (used by renders, which
        run their stream time from start to end). */
    void playSection (double start, double end);

    /** Sets the speed to 0; the position stays where it was. */
    void stop();

    /** Changes the loop range and flag, keeping the position. While looping stays off a new range is
        not stored. A range of 1 ms or less does not loop. */
    void setLoopTimes (double start, double end, bool looping);

    /** Plays on from a time before the loop without being wrapped into it until the position has
        passed the loop start. */
    void setRollInToLoop (double editTime);

    /** Called by the playback context at the start of every block: stores the block's stream start
        and ends a roll-in once the position is more than a second past the loop start. */
    void setCurrentStreamTime (double streamTime);

    /** Turns scrub mode on or off (the transport does this while the user drags the position). */
    void setScrubbing (bool shouldScrub);

    /** Marks a user interaction now without moving the position. No lock. */
    void touchUserInteraction() noexcept;

    /** Wall-clock milliseconds since 1970 of the last position change by the user. No lock. */
    juce::int64 getLastUserInteractionTime() const noexcept     { return lastUserInteractionTime.load(); }

    //==============================================================================
    double getSpeed() const noexcept                    { return speed.load (std::memory_order_relaxed); }
    bool isPlaying() const noexcept                     { return getSpeed() != 0.0; }
    bool isLooping() const noexcept                     { return looping.load (std::memory_order_relaxed); }
    bool isRollingInToLoop() const noexcept             { return rollInToLoop.load (std::memory_order_relaxed); }
    bool isScrubbing() const noexcept                   { return scrubbing.load (std::memory_order_relaxed); }
    double getCurrentStreamTime() const noexcept        { return currentStreamTime.load (std::memory_order_relaxed); }

    /** The loop range while looping, the section being played otherwise. */
    juce::Range<double> getLoopTimes() const noexcept;

    /** The lock that guards every field; held by callers that read several of them together. */
    const juce::CriticalSection& getLock() const noexcept   { return lock; }

    /** The shortest range that loops; shorter ones play straight on. */
    static constexpr double minimumLoopLength = 0.001;

    /** The length of the window that scrubbing cycles through. */
    static constexpr double scrubWindowLength = 0.08;

private:
    //==============================================================================
    // The fields are atomics read relaxed: the audio thread reads them without the lock (a torn
    // block at worst, as with the loop range's two halves), the setters write them under it.
    using Relaxed = std::atomic<double>;

    bool isWrappingIntoLoop() const noexcept;
    double getRelaxed (const Relaxed& v) const noexcept      { return v.load (std::memory_order_relaxed); }
    static void setRelaxed (Relaxed& v, double x) noexcept   { v.store (x, std::memory_order_relaxed); }
    void setPositionLocked (double editTime);

    Relaxed speed { 0.0 };
    Relaxed streamReferenceTime { 0.0 };
    Relaxed editReferenceTime { 0.0 };
    Relaxed loopStart { 0.0 }, loopEnd { 0.0 };
    Relaxed currentStreamTime { 0.0 };
    std::atomic<juce::int64> lastUserInteractionTime { 0 };
    juce::CriticalSection lock;
    std::atomic<bool> looping { false };
    std::atomic<bool> scrubbing { false };
    std::atomic<bool> rollInToLoop { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayHead)
};

} // namespace fervaline_engine
