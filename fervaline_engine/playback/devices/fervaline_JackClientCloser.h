#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace fervaline_engine
{

//==============================================================================
/**
    Closes JACK clients where a server that stopped answering cannot hold the caller.

    libjack's close asks the server and waits for its reply, without a limit; a server that gave
    up on a starved client (or that hangs) never answers, and a later open or close of the
    process then waits on libjack's lock behind it. So each close runs on a thread of its own,
    one after another, and the caller waits for it up to a limit. When the limit passes, it logs
    a "*** ERROR: " line and goes on; the close keeps what it was given (the client's device,
    its callbacks' objects) and lets it go only if it ever ends, so nothing it still uses is
    destroyed under it: a leak at exit rather than a crash.

    While a close that passed its limit is still under way, a later close waits behind it in
    libjack anyway: it is handed on without waiting, and logged the same way.

    Any thread, though closes come from the message thread.
*/
struct JackClientCloser
{
    /** How long the caller waits for a close. */
    static constexpr int timeLimitMs = 3000;

    /** Runs the close (which owns what it needs) on its own thread and waits for it up to the
        limit; true when it ended in time. What names the client in the error line. */
    static bool close (const juce::String& what, std::function<void()> closeClient, int limitMs = timeLimitMs);

    /** Closes that passed their limit and have not ended yet. */
    static int getNumUnansweredCloses() noexcept;
};

} // namespace fervaline_engine
