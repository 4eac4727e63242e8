#pragma once

#include "TrackItemComponent.h"

#include <unordered_map>

//==============================================================================
/**
    Lends the clip lanes one TrackItemComponent per item shown. A lane takes its components off
    on every update and adds the ones still in view again; the manager keeps components without
    a parent for a while (a clean-up timer deletes them), so that scrolling back costs nothing.

    Owned by the track stack of one edit window (so every component goes before the Edit does).
    Message thread only.
*/
class TrackItemComponentManager  : private juce::Timer
{
public:
    TrackItemComponentManager();
    ~TrackItemComponentManager() override;

    /** How long a component without a parent is kept. */
    static constexpr int cleanUpIntervalMs = 2000;

    /** The item's component, made when create is set and there is none; null otherwise. */
    TrackItemComponent* getOrCreateComponentFor (fervaline_engine::TrackItem*, fervaline_engine::SelectionManager*, bool create);

    int getNumComponents() const noexcept       { return (int) components.size(); }

    /** Deletes every component that has no parent (the timer's job). */
    void deleteUnusedComponents();

private:
    std::unordered_map<fervaline_engine::TrackItem*, std::unique_ptr<TrackItemComponent>> components;

    void timerCallback() override               { deleteUnusedComponents(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackItemComponentManager)
};
