/*
 * Keeps a map from item to component, filled on demand. Making a component starts the clean-up
 * timer and deleteUnusedComponents stops it once the map is empty, so it runs only while there are
 * components.
 */
#include "TrackItemComponentManager.h"

TrackItemComponentManager::TrackItemComponentManager() = default;
TrackItemComponentManager::~TrackItemComponentManager() = default;

TrackItemComponent* TrackItemComponentManager::getOrCreateComponentFor (fervaline_engine::TrackItem* item,
                                                                        fervaline_engine::SelectionManager* sm, bool create)
{
    if (item == nullptr)
        return nullptr;

    auto found = components.find (item);

    if (found != components.end())
        return found->second.get();

    if (! create)
        return nullptr;

    auto* c = (components[item] = std::make_unique<TrackItemComponent> (*item, sm)).get();

    // A running timer is left alone: starting it again would put off the clean-up with each new
    // component.
    if (! isTimerRunning())
        startTimer (cleanUpIntervalMs);

    return c;
}

void TrackItemComponentManager::deleteUnusedComponents()
{
    for (auto it = components.begin(); it != components.end();)
    {
        if (it->second->getParentComponent() == nullptr)
            it = components.erase (it);
        else
            ++it;
    }

    if (components.empty())
        stopTimer();
}
