#pragma once

#include "fervaline_ExternalControllerManager.h"

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Listens to the state trees of the Edit the control surfaces follow. It keeps its own list
    of the trees it listens to, under its own lock, so that it can leave every one of them
    however the trees came and went.

    Owned by the ExternalControllerManager, one per followed Edit. Made and deleted on the
    message thread; the list may be read from any thread.
*/
class ExternalControllerManager::EditTreeWatcher  : private juce::ValueTree::Listener
{
public:
    explicit EditTreeWatcher (ExternalControllerManager&);
    ~EditTreeWatcher() override;

    /** Starts listening to the tree and keeps a reference to it. */
    void watchTree (const juce::ValueTree&);

    bool isWatching (const juce::ValueTree&) const;
    int getNumTrees() const;

    /** The tree at the index, or an invalid one. */
    juce::ValueTree getTree (int index) const;

    /** Leaves every watched tree that still has listeners and lets all of them go. */
    void stopWatchingTrees();

private:
    ExternalControllerManager& manager;
    juce::Array<juce::ValueTree> trees;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditTreeWatcher)
};

} // namespace fervaline_engine
