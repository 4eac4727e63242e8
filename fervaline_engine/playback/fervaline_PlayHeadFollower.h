#pragma once

#include "fervaline_PlayHead.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Keeps one play head in step with another's (an Edit following another Edit): the first
    block lines it up with the target's cycle, later blocks realign it when the target jumps,
    and a target that stops or that the user moves ends the link.

    Owned by a playback context; start runs on the message thread, followBlock on the audio
    thread (it allocates nothing).
*/
class PlayHeadFollower
{
public:
    /** offset: the target's time that matches this Edit's time zero; period: the length of one
        cycle of the target (a bar-aligned period or its loop length). */
    void start (double offset, double period) noexcept;

    /** Moves the own play head for this block; false when the link is to be dropped. nowMs is
        the wall-clock time in milliseconds (the time base of the user-interaction stamp). */
    bool followBlock (PlayHead& own, const PlayHead& target, juce::int64 nowMs);

    bool isAligned() const noexcept     { return aligned; }

    /** A target move by the user this recent (or a jump this large) counts as a repositioning. */
    static constexpr double jumpThresholdSeconds = 0.2;

private:
    double followOffset = 0.0, followPeriod = 0.0, lastTargetPosition = 0.0;
    bool aligned = false;

    /** fmod by a period or length that may be 0: a zero-length range leaves the time as it is,
        where the plain remainder would give NaN. */
    static double wrapInto (double time, double length) noexcept;
};

} // namespace fervaline_engine
