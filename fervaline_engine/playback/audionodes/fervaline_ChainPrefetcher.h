#pragma once

#include "fervaline_AudioNode.h"

#include <vector>

namespace fervaline_engine
{

class AudioFilter;

//==============================================================================
/**
    The objects that the nodes below a chain's top read each block (the nodes themselves and
    their plug-ins' per-block state), gathered once when the chain is prepared, so that each
    block can ask for all of them at once. Walking a chain reads one object after the other,
    and on a busy machine each of them waits for memory on its own; asks issued together
    overlap, and the walk that follows finds the objects in the cache.

    Owned by the chain's top node. gather and clear on the thread that prepares or purges the
    graph; fetch on the audio thread: it reads nothing and allocates nothing, so a stale
    address (a purged node) costs a wasted ask, never a fault.
*/
class ChainPrefetcher
{
public:
    /** Every node below the top (not the top itself) and every plug-in they play, up to a
        bound: a chain beyond it asks for its first objects only. */
    void gather (AudioNode& top);
    void clear() noexcept;

    void fetch() const noexcept;

    int getNumNodes() const noexcept        { return (int) nodes.size(); }
    int getNumFilters() const noexcept      { return (int) filters.size(); }

    static constexpr int maxObjects = 256;

private:
    std::vector<const AudioNode*> nodes;
    std::vector<const AudioFilter*> filters;
};

} // namespace fervaline_engine
