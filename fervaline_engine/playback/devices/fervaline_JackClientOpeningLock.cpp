#include "fervaline_JackClientOpeningLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fervaline_engine
{

namespace
{
    juce::SpinLock chosenFileLock;
    juce::File chosenFile;
}

void JackClientOpeningLock::useLockFile (const juce::File& file)
{
    const juce::SpinLock::ScopedLockType sl (chosenFileLock);
    chosenFile = file;
}

juce::File JackClientOpeningLock::getLockFile()
{
    {
        const juce::SpinLock::ScopedLockType sl (chosenFileLock);

        if (chosenFile != juce::File())
            return chosenFile;
    }

    // Beside libjack's own sockets, so that it is as shared as they are.
    const juce::File shm ("/dev/shm");
    const auto folder = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
    return folder.getChildFile ("fervaline-jack-clients-" + juce::String ((int) getuid()) + ".lock");
}

JackClientOpeningLock::JackClientOpeningLock()  : JackClientOpeningLock (getLockFile(), defaultMaxWaitMs)
{
}

JackClientOpeningLock::JackClientOpeningLock (const juce::File& lockFile, int maxWaitMs)
{
    fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (fd < 0)
        return;

    // A file of that name that someone else made is not ours to wait on.
    struct stat info {};

    if (fstat (fd, &info) != 0 || info.st_uid != getuid() || ! S_ISREG (info.st_mode))
        return;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, maxWaitMs);

    for (;;)
    {
        if (flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            held = true;
            return;
        }

        if (errno != EWOULDBLOCK && errno != EINTR)
            return;

        if (juce::Time::getMillisecondCounter() >= deadline)
            return;

        juce::Thread::sleep (2);
    }
}

void JackClientOpeningLock::letGo() noexcept
{
    // The descriptor stays open until the destructor: its number is not handed to anyone else.
    if (held.exchange (false))
        flock (fd, LOCK_UN);
}

JackClientOpeningLock::~JackClientOpeningLock()
{
    // Closing the descriptor lets the lock go.
    if (fd >= 0)
        ::close (fd);
}

} // namespace fervaline_engine
