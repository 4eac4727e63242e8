#include "fervaline_ChainPrefetcher.h"
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/utilities/fervaline_Prefetch.h>

#include <algorithm>

namespace fervaline_engine
{

void ChainPrefetcher::gather (AudioNode& top)
{
    struct Gatherer  : public AudioNode::Visitor
    {
        Gatherer (AudioNode& t, ChainPrefetcher& o)  : top (&t), owner (o) {}

        void visit (AudioNode* n) override
        {
            if (n == nullptr || n == top || (int) (owner.nodes.size() + owner.filters.size()) >= maxObjects)
                return;

            owner.nodes.push_back (n);

            // A node that passes its input on answers with its input's plug-in: each once.
            if (auto* f = n->getFilter(); f != nullptr
                 && std::find (owner.filters.begin(), owner.filters.end(), f) == owner.filters.end())
                owner.filters.push_back (f);
        }

        AudioNode* top;
        ChainPrefetcher& owner;
    };

    clear();
    Gatherer g (top, *this);
    top.visitNodes (g);
}

void ChainPrefetcher::clear() noexcept
{
    nodes.clear();
    filters.clear();
}

void ChainPrefetcher::fetch() const noexcept
{
    // A node's virtual call and its first members lie on its first two lines.
    for (auto* n : nodes)
    {
        prefetchForReading (n);
        prefetchForReading (reinterpret_cast<const char*> (n) + 64);
    }

    // (The plug-ins' state is asked for by their nodes' prepare, reached during the walk:
    // asking for it here too fills the core's outstanding misses and stalls.)
}

} // namespace fervaline_engine
