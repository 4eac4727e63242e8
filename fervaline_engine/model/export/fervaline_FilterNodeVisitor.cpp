/*
 * Gathers plug-ins from visited nodes into one list without duplicates, then extends it with the
 * contents of the racks found there.
 */
#include "fervaline_FilterNodeVisitor.h"
#include "fervaline_RackFilterContents.h"

namespace fervaline_engine
{

void FilterNodeVisitor::visit (AudioNode* node)
{
    if (node != nullptr)
        if (auto* f = node->getFilter())
            filters.addIfNotAlreadyThere (f);   // wrappers answer their input's plug-in too
}

void FilterNodeVisitor::addFiltersInsideRacks()
{
    // Collected apart because adding to filters inside the loop would change the array being
    // iterated.
    juce::ReferenceCountedArray<AudioFilter> inside;

    for (auto* f : filters)
        if (auto* rack = dynamic_cast<RackFilterContents*> (f))
            for (auto* inner : rack->getFiltersInRack())
                if (inner != nullptr && ! inside.contains (inner) && ! filters.contains (inner))
                    inside.add (inner);

    filters.addArray (inside);
}

} // namespace fervaline_engine
