#include "fervaline_EditElementRegister.h"
#include "fervaline_EditElement.h"

namespace fervaline_engine
{

size_t EditElementRegister::indexFor (juce::int64 rawID) const noexcept
{
    // Ids made one after another (a loaded file's are often so) land in one group of eight
    // neighbouring slots, one or two cache lines; a multiplicative mix spreads the groups.
    auto group = ((juce::uint64) rawID >> 3) * 0x9e3779b97f4a7c15ull;
    return (size_t) ((group >> 32) * 8 + ((juce::uint64) rawID & 7)) & (slots.size() - 1);
}

EditElement* EditElementRegister::find (ProjectItemID id) const noexcept
{
    auto raw = id.getRawID();

    if (raw == 0 || slots.empty())
        return nullptr;

    for (auto i = indexFor (raw);; i = (i + 1) & (slots.size() - 1))
    {
        auto& slot = slots[i];

        if (slot.rawID == raw)
            return slot.element;

        if (slot.rawID == 0)
            return nullptr;
    }
}

void EditElementRegister::add (EditElement& e)
{
    auto raw = e.itemID.getRawID();

    if (raw == 0)
        return;

    if ((size_t) (numUsed + 1) * 2 > slots.size())
        grow();

    for (auto i = indexFor (raw);; i = (i + 1) & (slots.size() - 1))
    {
        auto& slot = slots[i];

        if (slot.rawID == raw)
            return;

        if (slot.rawID == 0)
        {
            slot = { raw, &e };
            ++numUsed;
            return;
        }
    }
}

void EditElementRegister::remove (EditElement& e)
{
    auto raw = e.itemID.getRawID();

    if (raw == 0 || slots.empty())
        return;

    auto mask = slots.size() - 1;
    auto i = indexFor (raw);

    for (;; i = (i + 1) & mask)
    {
        if (slots[i].rawID == 0)
            return;

        if (slots[i].rawID == raw)
            break;
    }

    if (slots[i].element != &e)
        return;

    // Linear probing without markers: the entries after the hole that would no longer be
    // reachable move back into it.
    for (auto next = (i + 1) & mask;; next = (next + 1) & mask)
    {
        if (slots[next].rawID == 0)
            break;

        auto home = indexFor (slots[next].rawID);

        // The entry may fill the hole if its home does not lie cyclically in (i, next].
        auto homeAfterHole = i <= next ? (home > i && home <= next) : (home > i || home <= next);

        if (! homeAfterHole)
        {
            slots[i] = slots[next];
            i = next;
        }
    }

    slots[i] = {};
    --numUsed;
}

void EditElementRegister::grow()
{
    std::vector<Slot> old (slots.empty() ? 64 : slots.size() * 2);
    old.swap (slots);

    for (auto& slot : old)
    {
        if (slot.rawID == 0)
            continue;

        auto i = indexFor (slot.rawID);

        while (slots[i].rawID != 0)
            i = (i + 1) & (slots.size() - 1);

        slots[i] = slot;
    }
}

} // namespace fervaline_engine
