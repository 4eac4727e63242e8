/*
 * Readers add one to a shared word by compare-exchange while both writer bits are clear; a writer
 * claims the waiting bit, then lets the reader count drain to zero. The blocking loops sleep on
 * the value they last saw and load it again afterwards, so a wake-up is only a hint to look again.
 */
#include "fervaline_RealtimeReadWriteLock.h"

namespace fervaline_engine
{

bool RealtimeReadWriteLock::tryEnterRead() noexcept
{
    auto state = word.value.load (std::memory_order_relaxed);

    // A failed exchange reloads state, so the writer bits are tested again before another attempt.
    while ((state & writerBits) == 0)
        if (word.value.compare_exchange_weak (state, state + 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;

    return false;
}

void RealtimeReadWriteLock::enterRead() noexcept
{
    for (;;)
    {
        if (tryEnterRead())
            return;

        const auto state = word.value.load();

        if ((state & writerBits) != 0)
            word.waitWhileEqual (state, recheckMicroseconds);
    }
}

void RealtimeReadWriteLock::exitRead() noexcept
{
    const auto before = word.value.fetch_sub (1, std::memory_order_release);

    // fetch_sub returns the earlier value: writerWaiting + 1 means the last reader left and wakes
    // the writer, writerWaiting + 2 does not.
    if ((before & readerMask) == 1 && (before & writerWaiting) != 0)
        word.wakeAll();
}

void RealtimeReadWriteLock::enterWrite() noexcept
{
    // First the waiting bit, which one writer holds at a time: from then on readers are turned away.
    for (;;)
    {
        auto state = word.value.load();

        if ((state & writerBits) == 0)
        {
            if (word.value.compare_exchange_weak (state, state | writerWaiting, std::memory_order_acquire))
                break;

            continue;
        }

        word.waitWhileEqual (state, recheckMicroseconds);
    }

    // Then in, once the readers already inside have left.
    for (;;)
    {
        auto state = word.value.load();

        if ((state & readerMask) == 0)
        {
            // A plain store suffices: the waiting bit keeps out readers and other writers, so
            // nothing else changes the word here.
            word.value.store (writerInside, std::memory_order_seq_cst);
            return;
        }

        word.waitWhileEqual (state, recheckMicroseconds);
    }
}

void RealtimeReadWriteLock::exitWrite() noexcept
{
    word.value.store (0, std::memory_order_release);
    word.wakeAll();
}

} // namespace fervaline_engine
