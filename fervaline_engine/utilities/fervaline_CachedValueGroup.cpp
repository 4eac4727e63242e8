#include "fervaline_CachedValueGroup.h"

namespace fervaline_engine
{

CachedValueGroup::CachedValueGroup (const juce::ValueTree& state)
    : tree (state)
{
    tree.addListener (this);
}

CachedValueGroup::~CachedValueGroup()
{
    tree.removeListener (this);

    while (first != nullptr)
        first->leave();
}

void CachedValueGroup::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& id)
{
    // Changes below the node reach its listeners too; only the node's own matter here.
    if (changed != tree)
        return;

    for (auto* m = first; m != nullptr; m = m->next)
        if (m->property == id)
            m->forceUpdateOfCachedValue();
}

//==============================================================================
CachedValueGroup::Member::~Member()
{
    leave();
}

juce::ValueTree& CachedValueGroup::Member::getValueTree() const noexcept
{
    static juce::ValueTree none;
    return group != nullptr ? group->tree : none;
}

void CachedValueGroup::Member::join (CachedValueGroup& g, const juce::Identifier& id, juce::UndoManager* um)
{
    property = id;
    undoManager = um;

    if (group == &g)
        return;

    leave();
    group = &g;
    next = g.first;

    if (next != nullptr)
        next->previous = this;

    g.first = this;
}

void CachedValueGroup::Member::leave() noexcept
{
    if (group == nullptr)
        return;

    if (previous != nullptr)
        previous->next = next;
    else
        group->first = next;

    if (next != nullptr)
        next->previous = previous;

    group = nullptr;
    previous = next = nullptr;
}

} // namespace fervaline_engine
