#include "fervaline_StateTreeChangeLog.h"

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
    children.clear();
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
    Changes c { root, std::move (values), std::move (children), complete };
    values.clear();
    children.clear();
    return c;
}

void StateTreeChangeLog::putBack (Changes&& c)
{
    if (! complete)
        return;

    if (! c.complete || c.root != root
         || values.size() + children.size() + c.values.size() + c.children.size() > maxNumChanges)
    {
        giveUp();
        return;
    }

    values.insert (values.end(), c.values.begin(), c.values.end());
    children.insert (children.end(), c.children.begin(), c.children.end());
}

void StateTreeChangeLog::noteValuesChanged (const juce::ValueTree& v)
{
    note (values, v);
}

void StateTreeChangeLog::note (std::vector<juce::ValueTree>& list, const juce::ValueTree& v)
{
    if (! complete)
        return;

    // A drag sets the same few nodes over and over: those are noted once.
    for (size_t i = list.size(), n = 0; i > 0 && n < 4; --i, ++n)
        if (list[i - 1] == v)
            return;

    if (values.size() + children.size() >= maxNumChanges)
    {
        giveUp();
        return;
    }

    list.push_back (v);
}

void StateTreeChangeLog::giveUp()
{
    complete = false;
    values = {};
    children = {};
}

//==============================================================================
void StateTreeChangeLog::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier&)    { note (values, v); }
void StateTreeChangeLog::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)           { note (children, parent); }
void StateTreeChangeLog::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)    { note (children, parent); }
void StateTreeChangeLog::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)            { note (children, parent); }
void StateTreeChangeLog::valueTreeRedirected (juce::ValueTree&)                                    { giveUp(); }

} // namespace fervaline_engine
