/*
 * Collects level changes from an Edit's state tree and passes them to the manager in batches. The
 * property callback merely notes what changed, as a queue of filter trees and one flag for aux
 * sends; the timer tick later finds the plugin behind each tree and reports it. The list of
 * watched trees and the queue have separate locks, so work on one does not hold up the other.
 */
#include "fervaline_ExternalControllerEditTreeWatcher.h"
#include "../model/edit/fervaline_Edit.h"
#include "../plugins/fervaline_AudioFilter.h"
#include "../plugins/fervaline_AuxSendFilter.h"
#include "../plugins/fervaline_VolumeAndPanFilter.h"
#include "../plugins/fervaline_VcaFilter.h"
#include "../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

ExternalControllerManager::EditTreeWatcher::EditTreeWatcher (ExternalControllerManager& m, Edit& e)
    : manager (m), edit (e)
{
    watchTree (edit.state);
    startTimer (periodMs);
}

ExternalControllerManager::EditTreeWatcher::~EditTreeWatcher()
{
    // The timer goes first, so no tick starts while the watched trees are being let go.
    stopTimer();
    stopWatchingTrees();
}

void ExternalControllerManager::EditTreeWatcher::watchTree (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return;

    auto t = std::make_unique<juce::ValueTree> (tree);
    t->addListener (this);

    const juce::ScopedLock sl (lock);
    trees.add (std::move (t));
}

bool ExternalControllerManager::EditTreeWatcher::isWatching (const juce::ValueTree& tree) const
{
    const juce::ScopedLock sl (lock);
    return std::any_of (trees.begin(), trees.end(), [&tree] (const juce::ValueTree* t) { return *t == tree; });
}

int ExternalControllerManager::EditTreeWatcher::getNumTrees() const
{
    const juce::ScopedLock sl (lock);
    return trees.size();
}

juce::ValueTree ExternalControllerManager::EditTreeWatcher::getTree (int index) const
{
    const juce::ScopedLock sl (lock);
    // An index out of range gives a null pointer here, which becomes an invalid tree.
    auto* t = trees[index];
    return t != nullptr ? *t : juce::ValueTree();
}

void ExternalControllerManager::EditTreeWatcher::stopWatchingTrees()
{
    juce::OwnedArray<juce::ValueTree> released;

    {
        const juce::ScopedLock sl (lock);
        // Swapping under the lock empties the list in one go; the listeners are then removed
        // without holding it.
        released.swapWith (trees);
    }

    for (auto* t : released)
        t->removeListener (this);
}

int ExternalControllerManager::EditTreeWatcher::getNumPendingFilters() const
{
    const juce::ScopedLock sl (pendingLock);
    return pendingFilters.size();
}

//==============================================================================
void ExternalControllerManager::EditTreeWatcher::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    static const juce::Identifier filterType ("FILTER"), volume ("volume"), pan ("pan"), type ("type");

    if (! tree.hasType (filterType))
        return;

    if (property == volume || property == pan)
    {
        const juce::ScopedLock sl (pendingLock);
        pendingFilters.addIfNotAlreadyThere (tree);
    }
    else if ((property == IDs::auxSendSliderPos || property == IDs::busNum)
              && tree[type].toString() == AuxSendFilter::getPluginName())
    {
        // Any number of aux changes between two ticks collapses into this one flag, as the report
        // names no particular send.
        auxSendsChanged = true;
    }
}

void ExternalControllerManager::EditTreeWatcher::flushPendingChanges()
{
    juce::Array<juce::ValueTree> filters;

    {
        const juce::ScopedLock sl (pendingLock);
        filters.swapWith (pendingFilters);
    }

    auto* master = edit.getMasterVolumeFilter();

    for (int i = filters.size(); --i >= 0;)
    {
        auto& tree = filters.getReference (i);

        // The master is matched by its state before the general plugin lookup. A tree for which
        // neither finds a plugin is dropped.
        if (master != nullptr && tree == master->state)
        {
            manager.updateVolumeAndPanFilter (master);
            continue;
        }

        if (auto plugin = edit.findPluginForState (tree))
        {
            if (auto* vp = dynamic_cast<VolumeAndPanFilter*> (plugin.get()))
                manager.updateVolumeAndPanFilter (vp);
            else if (auto* vca = dynamic_cast<VcaFilter*> (plugin.get()))
                manager.updateVcaFilter (vca);
        }
    }

    // Reading and clearing are one atomic step, so a change arriving just afterwards sets the flag
    // again for the next tick.
    if (auxSendsChanged.exchange (false))
        manager.auxSendLevelsChanged();
}

} // namespace fervaline_engine
