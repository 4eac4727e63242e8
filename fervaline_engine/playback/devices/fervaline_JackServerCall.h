#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace fervaline_engine
{

//==============================================================================
/**
    Runs the calls of the program's JACK clients that ask the server (opening and closing a
    client, the toolkit's scan of the devices, making, connecting and removing a port) where a
    server that stopped answering cannot hold the caller.

    libjack asks the server and waits for its reply without a limit; a server that gave up on a
    starved client, that hangs or that was stopped never answers, and a later call of the process
    then waits on libjack's lock behind it. So each call runs on a thread of its own, one after
    another, and the caller waits for it up to a limit, counted from the call's start (after
    the calls ahead of it and its turn in JackClientOpeningLock). When the limit passes, it logs a
    "*** ERROR: " line naming the server and the call, and goes on; the call keeps what it was
    given (the client, its callbacks' objects) and lets it go only if it ever ends, so nothing it
    still uses is destroyed under it: a leak at exit rather than a crash.

    While a call that passed its limit is still under way, a later call waits behind it in
    libjack anyway: it is handed on without waiting, and logged the same way. A call that opens
    or closes a client takes its turn in JackClientOpeningLock; one that passed its limit lets
    the lock go, so that the user's other programs do not wait on it.

    A call made from a call (a client whose last owner was a call) runs there and then.

    Any thread, though calls come from the message thread.
*/
struct JackServerCall
{
    /** How long the caller waits for a call once it has started. */
    static constexpr int timeLimitMs = 3000;

    enum class Kind
    {
        asksTheServer,          // a port's or the client's state
        opensOrClosesAClient    // takes its turn in JackClientOpeningLock
    };

    /** Runs the call (which owns what it needs) on its own thread and waits for it up to the
        limit; true when it ended in time. The server's name and the call's ("the close of the
        JACK MIDI client") make the error line. */
    static bool run (const juce::String& serverName, const juce::String& call, std::function<void()> job,
                     Kind kind = Kind::asksTheServer, int limitMs = timeLimitMs);

    /** The close of a client, which takes its turn in JackClientOpeningLock. */
    static bool close (const juce::String& serverName, const juce::String& what, std::function<void()> closeClient,
                       int limitMs = timeLimitMs);

    /** Calls that passed their limit and have not ended yet. */
    static int getNumUnansweredCalls() noexcept;

    /** The server libjack talks to when it is given no name (JACK_DEFAULT_SERVER, or "default"),
        as the toolkit's devices do. */
    static juce::String getDefaultServerName();
};

} // namespace fervaline_engine
