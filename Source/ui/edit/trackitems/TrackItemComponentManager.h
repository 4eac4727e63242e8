#pragma once

#include "TrackItemComponent.h"

#include <unordered_map>

//==============================================================================
/**
    Makes the component of each track item a lane shows, keeps it while a lane holds it and
    deletes it once no lane has parented it through a tick of its timer: every lookup restarts
    the timer at one second, each tick deletes the components without a parent and then waits
    three seconds while any remain. A lane that shows an item again before that gets the same
    component back, so that scrolling costs no new components.

    Components are kept per item and selection manager, so that two windows on one Edit (each with
    its manager) never share a component. Owned by the track stack of one edit window, so that
    every component goes before the Edit does. Message thread only.
*/
class TrackItemComponentManager  : private juce::Timer
{
public:
    TrackItemComponentManager();
    ~TrackItemComponentManager() override;

    static constexpr int lookupIntervalMs = 1000;
    static constexpr int idleIntervalMs = 3000;

    /** The component of the item for this manager, made when create is set and there is none
        (or only one whose item has announced its deletion); null for a null item or manager,
        and for an item no component shows. */
    TrackItemComponent* getOrCreateComponentFor (fervaline_engine::TrackItem*, fervaline_engine::SelectionManager*, bool create);

    /** Lookups made while one lives count as one, made when it was made: a layout pass looks up
        thousands of items in the same instant, and one timer restart stands for them all. */
    class LookupBatch
    {
    public:
        explicit LookupBatch (TrackItemComponentManager& m)  : manager (m)
        {
            manager.startTimer (lookupIntervalMs);
            ++manager.lookupsInBatch;
        }

        ~LookupBatch()                          { --manager.lookupsInBatch; }

    private:
        TrackItemComponentManager& manager;
        JUCE_DECLARE_NON_COPYABLE (LookupBatch)
    };

    /** The factory: the component kind for the item's kind, null when none fits. */
    static std::unique_ptr<TrackItemComponent> createComponentFor (fervaline_engine::TrackItem&, fervaline_engine::SelectionManager&);

    /** The parented components whose item is on the track. */
    juce::Array<TrackItemComponent*> getComponentsForTrack (const fervaline_engine::Track&) const;

    /** Counts the components taken out of the lookup so far: while it stands still, every answer
        the lookup gave is still its answer. */
    juce::uint32 getRemovals() const noexcept   { return removals; }

    int getNumComponents() const noexcept       { return (int) (components.size() + retired.size()); }

    /** What the timer does on each tick: deletes every component that has no parent. */
    void timerCallback() override;

private:
    //==============================================================================
    struct Key
    {
        const fervaline_engine::TrackItem* item;
        const fervaline_engine::SelectionManager* selectionManager;

        bool operator== (const Key& other) const noexcept
        {
            return item == other.item && selectionManager == other.selectionManager;
        }
    };

    struct KeyHash
    {
        size_t operator() (const Key& k) const noexcept
        {
            return std::hash<const void*>() (k.item) * 31u + std::hash<const void*>() (k.selectionManager);
        }
    };

    std::unordered_map<Key, std::unique_ptr<TrackItemComponent>, KeyHash> components;
    std::vector<std::unique_ptr<TrackItemComponent>> retired;   // items gone, still parented
    int lookupsInBatch = 0;
    juce::uint32 removals = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackItemComponentManager)
};
