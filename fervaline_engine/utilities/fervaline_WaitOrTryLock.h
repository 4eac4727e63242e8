#pragma once

namespace fervaline_engine
{

//==============================================================================
/** Holds a lock for a scope, waiting for it only where the caller may wait.

    A live block must not wait for the message thread's edit, so it only tries and skips its
    work when the edit holds the lock; an offline render waits, so that every block sees the
    values it would have seen live. Works with any lock that has enter, tryEnter and exit
    (juce::SpinLock, juce::CriticalSection). No allocation.
*/
template <typename LockType>
class WaitOrTryLock
{
public:
    WaitOrTryLock (LockType& l, bool mayWait) noexcept
        : lock (l), locked (mayWait ? (l.enter(), true) : l.tryEnter())
    {
    }

    ~WaitOrTryLock() noexcept
    {
        if (locked)
            lock.exit();
    }

    bool isLocked() const noexcept      { return locked; }

private:
    LockType& lock;
    const bool locked;

    WaitOrTryLock (const WaitOrTryLock&) = delete;
    WaitOrTryLock& operator= (const WaitOrTryLock&) = delete;
};

} // namespace fervaline_engine
