#include "fervaline_StateTreeChangeLog.h"

#include <algorithm>

namespace fervaline_engine
{

StateTreeChangeLog::~StateTreeChangeLog()
{
    root.removeListener (this);
}

void StateTreeChangeLog::start (const juce::ValueTree& newRoot)
{
    // Off the old tree before the handle moves, or the move would count as a new tree.
    root.removeListener (this);
    root = newRoot;
    values.clear();
    complete = root.isValid();

    if (complete)
        root.addListener (this);
}

void StateTreeChangeLog::stop()
{
    root.removeListener (this);
    root = {};
    giveUp();
}

StateTreeChangeLog::Changes StateTreeChangeLog::take()
{
    Changes c { root, std::move (values), complete };
    values.clear();
    return c;
}

void StateTreeChangeLog::putBack (Changes&& c)
{
    if (! complete)
        return;

    if (! c.complete || c.root != root || values.size() + c.values.size() > maxNumChanges)
    {
        giveUp();
        return;
    }

    values.insert (values.end(), std::make_move_iterator (c.values.begin()), std::make_move_iterator (c.values.end()));
}

void StateTreeChangeLog::noteValuesChanged (const juce::ValueTree& v)
{
    if (! complete)
        return;

    if (! findPath (root, v, scratch))
    {
        giveUp();
        return;
    }

    // A drag sets the same few nodes over and over: those are noted once.
    for (size_t i = values.size(), n = 0; i > 0 && n < 4; --i, ++n)
        if (values[i - 1] == scratch)
            return;

    if (values.size() >= maxNumChanges)
    {
        giveUp();
        return;
    }

    values.push_back (scratch);
}

bool StateTreeChangeLog::findPath (const juce::ValueTree& root, const juce::ValueTree& node, Path& path)
{
    path.clear();
    auto v = node;

    while (v != root)
    {
        auto parent = v.getParent();

        if (! parent.isValid())
            return false;

        path.push_back (parent.indexOf (v));
        v = parent;
    }

    std::reverse (path.begin(), path.end());
    return true;
}

void StateTreeChangeLog::giveUp()
{
    complete = false;
    values = {};
}

//==============================================================================
void StateTreeChangeLog::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier&)
{
    noteValuesChanged (v);
}

} // namespace fervaline_engine
