#pragma once

#include <juce_core/juce_core.h>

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
    /** Waits for the lock in the user's lock file for at most the given time. */
    JackClientOpeningLock();
    JackClientOpeningLock (const juce::File& lockFile, int maxWaitMs);
    ~JackClientOpeningLock();

    /** False when the wait ran out or the lock file could not be used. */
    bool isHeld() const noexcept    { return held; }

    /** The user's lock file. */
    static juce::File getLockFile();

private:
    int fd = -1;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (JackClientOpeningLock)
};

} // namespace fervaline_engine
