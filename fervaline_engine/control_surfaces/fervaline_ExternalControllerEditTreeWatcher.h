#pragma once

#include "fervaline_ExternalControllerManager.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    Listens to the state tree of the Edit the control surfaces follow and passes level changes
    on to them: a FILTER's "volume" or "pan" (the tree is queued once however often it changes)
    and an aux send's "gain". The queue is handed to the manager every 40 ms on the message
    thread.

    It keeps its own list of the trees it listens to, under its own lock, so that it can leave
    every one of them however the trees came and went.

    Owned by the ExternalControllerManager, one per followed Edit. Made and deleted on the
    message thread; the property callback runs on whatever thread changes the tree and only
    queues.
*/
class ExternalControllerManager::EditTreeWatcher  : private juce::ValueTree::Listener,
                                                    private juce::Timer
{
public:
    EditTreeWatcher (ExternalControllerManager&, Edit&);
    ~EditTreeWatcher() override;

    static constexpr int periodMs = 40;

    /** Starts listening to the tree and keeps a reference to it. */
    void watchTree (const juce::ValueTree&);

    bool isWatching (const juce::ValueTree&) const;
    int getNumTrees() const;

    /** The tree at the index, or an invalid one. */
    juce::ValueTree getTree (int index) const;

    /** Leaves every watched tree that still has listeners and lets all of them go. */
    void stopWatchingTrees();

    /** The FILTER trees waiting for the next tick. */
    int getNumPendingFilters() const;

    /** One tick now: hands the queue to the manager. */
    void flushPendingChanges();

private:
    ExternalControllerManager& manager;
    Edit& edit;
    // The listener belongs to the ValueTree object it was added to (a copy or a move has none),
    // so each watched tree sits at an address of its own.
    juce::OwnedArray<juce::ValueTree> trees;
    juce::Array<juce::ValueTree> pendingFilters;
    juce::CriticalSection lock, pendingLock;
    std::atomic<bool> auxSendsChanged { false };

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void timerCallback() override       { flushPendingChanges(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditTreeWatcher)
};

} // namespace fervaline_engine
