#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    Keeps chosen chunks of one mapped range of memory locked (mlock), so that pressure on the page
    cache cannot take them from under a real-time reader: a locked page never has to come back
    from the disk.

    All instances share one budget: three quarters of the process's RLIMIT_MEMLOCK, at most
    64 MiB. A chunk that the budget or the system refuses stays unlocked (its pages are then only
    as resident as touching keeps them), and the first refusal in the process logs one line.

    Made and deleted by any thread; want and update are called by one thread at a time.
*/
class LockedPages
{
public:
    /** Over the bytes [start, start + numBytes) of a mapping; locks nothing yet. */
    LockedPages (const void* start, size_t numBytes);

    /** Unlocks what it holds and gives the bytes back to the budget. */
    ~LockedPages();

    /** Marks the bytes [from, to) of the range (offsets, clipped to it) as wanted in this pass. */
    void want (size_t from, size_t to);

    /** Locks the chunks wanted since the last update that are not locked yet, and unlocks the
        locked ones that were not wanted; true when every wanted chunk is locked. */
    bool update();

    /** The bytes locked by all of them, and the most they may lock. */
    static size_t getTotalBytesLocked() noexcept    { return totalBytesLocked.load(); }
    static size_t getBudgetBytes();

    /** Chunks are locked and unlocked whole: a window that moves on locks one chunk at a time. */
    static constexpr size_t chunkBytes = 8192;

private:
    bool lockChunk (size_t index);
    void unlockChunk (size_t index);
    struct Chunk { const char* start; size_t numBytes; };
    Chunk getChunk (size_t index) const noexcept;

    const char* const start;
    const size_t numBytes;
    std::vector<size_t> lockedChunks, wantedChunks;   // small: the chunks of a few windows

    static std::atomic<size_t> totalBytesLocked;

    JUCE_DECLARE_NON_COPYABLE (LockedPages)
};

} // namespace fervaline_engine
