#pragma once

namespace fervaline_engine
{

/** Asks for the cache line holding the object, to be read soon. The blocks' prepare pass
    uses it for what the render pass reads: 64 chains' objects lie apart in the heap and are
    cold again by the next block, so each read would otherwise wait for memory on its own,
    where the asks overlap. Any thread; never faults, not even on a bad address. */
inline void prefetchForReading (const void* object) noexcept
{
    __builtin_prefetch (object, 0, 3);
}

/** The same for an object that is about to be written. */
inline void prefetchForWriting (const void* object) noexcept
{
    __builtin_prefetch (object, 1, 3);
}

} // namespace fervaline_engine
