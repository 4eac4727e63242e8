#include "fervaline_ExternalControllerEditTreeWatcher.h"

namespace fervaline_engine
{

ExternalControllerManager::EditTreeWatcher::EditTreeWatcher (ExternalControllerManager& m)
    : manager (m)
{
}

ExternalControllerManager::EditTreeWatcher::~EditTreeWatcher()
{
    stopWatchingTrees();
}

void ExternalControllerManager::EditTreeWatcher::watchTree (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return;

    juce::ValueTree t (tree);
    t.addListener (this);

    const juce::ScopedLock sl (lock);
    trees.add (t);
}

bool ExternalControllerManager::EditTreeWatcher::isWatching (const juce::ValueTree& tree) const
{
    const juce::ScopedLock sl (lock);
    return trees.contains (tree);
}

int ExternalControllerManager::EditTreeWatcher::getNumTrees() const
{
    const juce::ScopedLock sl (lock);
    return trees.size();
}

juce::ValueTree ExternalControllerManager::EditTreeWatcher::getTree (int index) const
{
    const juce::ScopedLock sl (lock);
    return trees[index];
}

void ExternalControllerManager::EditTreeWatcher::stopWatchingTrees()
{
    juce::Array<juce::ValueTree> released;

    {
        const juce::ScopedLock sl (lock);
        released.swapWith (trees);
    }

    for (auto& t : released)
        t.removeListener (this);
}

} // namespace fervaline_engine
