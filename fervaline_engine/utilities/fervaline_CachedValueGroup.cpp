#include "fervaline_CachedValueGroup.h"

#include <charconv>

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

void CachedValueGroup::addListener (juce::ValueTree::Listener* l)
{
    // A handle tells its listeners last-added first: the group goes back to the end.
    tree.removeListener (this);
    tree.addListener (l);
    tree.addListener (this);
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
    g.first = this;
}

void CachedValueGroup::Member::leave() noexcept
{
    if (group == nullptr)
        return;

    for (auto** link = &group->first; *link != nullptr; link = &(*link)->next)
    {
        if (*link == this)
        {
            *link = next;
            break;
        }
    }

    group = nullptr;
    next = nullptr;
}

namespace
{
    /** "-", digits and one '.', with no more digits than the toolkit's reader keeps (it rounds
        beyond 18 significant ones), so that a correctly rounded reading gives its answer. */
    bool isPlainDecimal (const char* text, size_t length) noexcept
    {
        size_t i = text[0] == '-' ? 1 : 0;
        int numDigits = 0;
        bool point = false;

        for (; i < length; ++i)
        {
            auto c = text[i];

            if (c >= '0' && c <= '9')
                ++numDigits;
            else if (c == '.' && ! point)
                point = true;
            else
                return false;
        }

        return numDigits > 0 && numDigits <= 17;
    }
}

double CachedValueGroup::Member::readNumber (const juce::var& value)
{
    if (! value.isString())
        return (double) value;

    auto text = value.toString();
    auto* start = text.toRawUTF8();
    auto length = text.getNumBytesAsUTF8();

    if (length > 0 && isPlainDecimal (start, length))
    {
        double result = 0.0;
        auto read = std::from_chars (start, start + length, result);

        // Zero goes the toolkit's way: it reads "-0" as +0.
        if (read.ec == std::errc() && read.ptr == start + length && result != 0.0)
            return result;
    }

    return text.getDoubleValue();
}

bool CachedValueGroup::Member::readFlag (const juce::var& value)
{
    if (value.isString())
    {
        auto text = value.toString();
        auto* bytes = text.toRawUTF8();

        if ((bytes[0] == '0' || bytes[0] == '1') && bytes[1] == 0)
            return bytes[0] == '1';
    }

    return (bool) value;
}

} // namespace fervaline_engine
