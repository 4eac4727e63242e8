#pragma once

#include <atomic>
#include <cstdint>

namespace fervaline_engine
{

//==============================================================================
/**
    A 32-bit atomic word that threads can sleep on until another thread changes it (a Linux
    futex): the waker pays a system call only when someone sleeps, the sleeper wakes as soon as
    the word moves, and a change between looking at the word and going to sleep is never missed.

    Used where a thread hands work to others within one audio block (the mixer threads, the JACK
    MIDI clock): a condition variable would take a lock on the audio thread.

    Any thread; lock-free, no allocation.
*/
class WaitableWord
{
public:
    explicit WaitableWord (std::uint32_t initialValue = 0) noexcept  : value (initialValue) {}

    std::atomic<std::uint32_t> value;

    /** Sleeps while the word holds the expected value, at most timeoutMicroseconds (a negative
        time waits without limit). Returns at once when the word differs; may return early. */
    void waitWhileEqual (std::uint32_t expected, long timeoutMicroseconds) noexcept;

    /** Wakes every thread sleeping on the word. */
    void wakeAll() noexcept;

    /** Wakes one of the threads sleeping on the word, if any. */
    void wakeOne() noexcept;

    static_assert (sizeof (std::atomic<std::uint32_t>) == sizeof (std::uint32_t));
};

} // namespace fervaline_engine
