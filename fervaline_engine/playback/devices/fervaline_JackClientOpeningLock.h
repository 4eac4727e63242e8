#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    Held while one of the program's JACK clients opens or closes.

    libjack names a client's notification socket after the client alone
    ("/dev/shm/jack_<client>_<uid>_0"), whichever server it talks to. Two programs opening clients
    of one name on two servers at the same moment take each other's socket: one open fails, or a
    server talks to the other program's client. The toolkit's clients have fixed names, so every
    opening and closing of a client in the user's programs takes its turn through one lock file per
    user.

    A holder that is stuck (a server that stopped answering) must not keep the device from opening:
    after a bounded wait the caller goes on without the lock, as it would have without this class.
*/
class JackClientOpeningLock
{
public:
    static constexpr int defaultMaxWaitMs = 2000;

    /** Waits for the lock in the user's lock file for at most the given time (defaultMaxWaitMs). */
    JackClientOpeningLock();
    JackClientOpeningLock (const juce::File& lockFile, int maxWaitMs);
    ~JackClientOpeningLock();

    /** False when the wait ran out or the lock file could not be used. */
    bool isHeld() const noexcept    { return held; }

    /** Gives the lock up before its holder goes: a holder stuck on a server that stopped
        answering must not hold the user's other opens. Any thread, while the object lives. */
    void letGo() noexcept;

    /** The user's lock file (or the one a test set). */
    static juce::File getLockFile();

    /** For a test that must not share the user's lock with their other programs: the file the
        process's openings use from now on (none: the user's again). */
    static void useLockFile (const juce::File&);

private:
    int fd = -1;
    std::atomic<bool> held { false };

    JUCE_DECLARE_NON_COPYABLE (JackClientOpeningLock)
};

} // namespace fervaline_engine
