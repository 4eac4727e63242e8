/*
 * Pins chunks of a memory range with mlock, one pass at a time. Calls to want collect chunk
 * numbers; update then compares them with the chunks already held, unlocks those that dropped out,
 * locks the new ones and empties the list for the next pass. Each chunk is charged to a
 * process-wide atomic counter before it is locked, and credited back when it is refused or
 * unlocked.
 */
#include "fervaline_LockedPages.h"
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/resource.h>

namespace fervaline_engine
{

std::atomic<size_t> LockedPages::totalBytesLocked { 0 };

namespace
{
    std::atomic<bool> refusalLogged { false };

    void logFirstRefusal (const juce::String& why)
    {
        // The exchange lets exactly one thread see false, so simultaneous refusals still log a
        // single line.
        if (! refusalLogged.exchange (true))
            logError ("Audio files: pages near the play position cannot be locked in memory (" + why
                        + "); they are kept resident by touching them only");
    }
}

size_t LockedPages::getBudgetBytes()
{
    static const size_t budget = []
    {
        constexpr size_t most = (size_t) 64 << 20;
        rlimit limit {};

        if (::getrlimit (RLIMIT_MEMLOCK, &limit) != 0)
            return (size_t) 0;

        if (limit.rlim_cur == RLIM_INFINITY)
            return most;

        // Dividing before multiplying keeps a huge limit from overflowing: 65536 bytes give 49152,
        // room for six chunks.
        return std::min (most, (size_t) (limit.rlim_cur / 4 * 3));
    }();

    return budget;
}

LockedPages::LockedPages (const void* s, size_t n)
    : start (static_cast<const char*> (s)), numBytes (s != nullptr ? n : 0)
{
}

LockedPages::~LockedPages()
{
    for (auto c : lockedChunks)
        unlockChunk (c);
}

void LockedPages::want (size_t from, size_t to)
{
    to = std::min (to, numBytes);

    // Also keeps to - 1 below from wrapping round when to is 0.
    if (from >= to)
        return;

    // The end is exclusive: [8000, 8193) takes chunks 0 and 1, [0, 8192) only chunk 0.
    for (auto c = from / chunkBytes; c <= (to - 1) / chunkBytes; ++c)
        if (std::find (wantedChunks.begin(), wantedChunks.end(), c) == wantedChunks.end())
            wantedChunks.push_back (c);
}

bool LockedPages::update()
{
    // Unlocking comes first, so that the bytes it frees are there for the new chunks below.
    for (auto it = lockedChunks.begin(); it != lockedChunks.end();)
    {
        if (std::find (wantedChunks.begin(), wantedChunks.end(), *it) == wantedChunks.end())
        {
            unlockChunk (*it);
            it = lockedChunks.erase (it);
        }
        else
        {
            ++it;
        }
    }

    bool allLocked = true;

    for (auto c : wantedChunks)
    {
        if (std::find (lockedChunks.begin(), lockedChunks.end(), c) != lockedChunks.end())
            continue;

        if (lockChunk (c))
            lockedChunks.push_back (c);
        else
            allLocked = false;
    }

    // Wishes last for one pass: a chunk not wanted again before the next update is unlocked there.
    wantedChunks.clear();
    return allLocked;
}

LockedPages::Chunk LockedPages::getChunk (size_t index) const noexcept
{
    auto from = index * chunkBytes;
    // The last chunk may be short: of 20000 bytes, chunk 2 starts at 16384 and has 3616.
    return { start + from, std::min (numBytes, from + chunkBytes) - from };
}

bool LockedPages::lockChunk (size_t index)
{
    // Reserves before locking, so two instances cannot both take the last free bytes; a short
    // chunk is charged in full, here and when it is released.
    if (totalBytesLocked.fetch_add (chunkBytes) + chunkBytes > getBudgetBytes())
    {
        totalBytesLocked -= chunkBytes;
        logFirstRefusal ("their budget of " + juce::String (getBudgetBytes() / 1024) + " KiB is used up");
        return false;
    }

    auto chunk = getChunk (index);

    if (::mlock (chunk.start, chunk.numBytes) != 0)
    {
        totalBytesLocked -= chunkBytes;
        logFirstRefusal (std::strerror (errno));
        return false;
    }

    return true;
}

void LockedPages::unlockChunk (size_t index)
{
    auto chunk = getChunk (index);
    ::munlock (chunk.start, chunk.numBytes);
    totalBytesLocked -= chunkBytes;
}

} // namespace fervaline_engine
