/*
 * Puts threads to sleep on an atomic word and wakes them through the Linux futex call. A wait can
 * end by a wake, a timeout, a signal or a differing value and does not say which, so callers must
 * check the word again.
 */
#include "fervaline_WaitableWord.h"

#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fervaline_engine
{

namespace
{
    long futex (std::atomic<std::uint32_t>& word, int op, std::uint32_t argument, const timespec* timeout) noexcept
    {
        // The futex works on the word's own memory: std::atomic<uint32_t> is that word.
        return syscall (SYS_futex, reinterpret_cast<std::uint32_t*> (&word), op, argument, timeout, nullptr, 0);
    }
}

void WaitableWord::waitWhileEqual (std::uint32_t expected, long timeoutMicroseconds) noexcept
{
    // Saves a system call; the kernel compares again before sleeping, so a change in between is
    // not missed.
    if (value.load() != expected)
        return;

    if (timeoutMicroseconds < 0)
    {
        futex (value, FUTEX_WAIT_PRIVATE, expected, nullptr);
        return;
    }

    // 2500000 microseconds become 2 s and 500000000 ns.
    timespec timeout { timeoutMicroseconds / 1000000L, (timeoutMicroseconds % 1000000L) * 1000L };
    futex (value, FUTEX_WAIT_PRIVATE, expected, &timeout);
}

void WaitableWord::wakeAll() noexcept
{
    futex (value, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr);
}

void WaitableWord::wakeOne() noexcept
{
    futex (value, FUTEX_WAKE_PRIVATE, 1, nullptr);
}

} // namespace fervaline_engine
