/*
 * Keeps the components in a hash map and hands the same one out on repeated lookups. A lookup
 * restarts the clean-up timer, searches the map and, with create set, falls back to the factory,
 * which picks the class by the item's type. The map owns what it returns, so a caller's pointer
 * holds until a tick finds that component without a parent.
 */
#include "TrackItemComponentManager.h"
#include "AudioStripBase.h"
#include "CollectionClipStrip.h"
#include "MarkerStrip.h"
#include "MidiStrip.h"
#include "PitchSettingStrip.h"
#include "StepStrip.h"
#include "StripComponent.h"
#include "TimeSigStrip.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>

using namespace fervaline_engine;

TrackItemComponentManager::TrackItemComponentManager() = default;

TrackItemComponentManager::~TrackItemComponentManager()
{
    stopTimer();
    retired.clear();
    components.clear();
}

std::unique_ptr<TrackItemComponent> TrackItemComponentManager::createComponentFor (TrackItem& item, SelectionManager& sm)
{
    // The first match wins, so the order matters: the general Clip test stands last and catches
    // the clips that the tests above let through, for instance one of type midi that is no
    // MidiClip.
    if (auto* timeSig = dynamic_cast<TimeSigSetting*> (&item))
        return std::make_unique<TimeSigStrip> (timeSig, sm);

    if (auto* pitch = dynamic_cast<PitchSetting*> (&item))
        return std::make_unique<PitchSettingStrip> (*pitch, sm);

    if (auto* marker = dynamic_cast<MarkerClip*> (&item))
        return std::make_unique<MarkerStrip> (*marker, sm);

    if (auto* collection = dynamic_cast<CollectionClip*> (&item))
        return std::make_unique<CollectionClipStrip> (*collection, sm);

    if (item.type == TrackItem::Type::wave || item.type == TrackItem::Type::edit)
        if (auto* audioClip = dynamic_cast<AudioClipBase*> (&item))
            return std::make_unique<AudioStripBase> (*audioClip, sm);

    if (item.type == TrackItem::Type::midi)
        if (auto* midiClip = dynamic_cast<MidiClip*> (&item))
            return std::make_unique<MidiStrip> (*midiClip, sm);

    if (auto* stepClip = dynamic_cast<StepClip*> (&item))
        return std::make_unique<StepStrip> (*stepClip, sm);

    if (auto* clip = dynamic_cast<Clip*> (&item))
        return std::make_unique<StripComponent> (*clip, sm);

    return {};
}

TrackItemComponent* TrackItemComponentManager::getOrCreateComponentFor (TrackItem* item, SelectionManager* sm, bool create)
{
    if (item == nullptr || sm == nullptr)
        return nullptr;

    if (lookupsInBatch == 0)
        startTimer (lookupIntervalMs);

    const Key key { item, sm };
    auto found = components.find (key);

    if (found != components.end())
    {
        if (found->second->getSelectable() != nullptr)
            return found->second.get();

        // A lane may still parent this component, so it moves to the retired list instead of being
        // deleted here, and its key becomes free for a new one. The raised count tells holders of
        // earlier answers to look again.
        retired.push_back (std::move (found->second));
        components.erase (found);
        ++removals;
    }

    if (! create)
        return nullptr;

    auto c = createComponentFor (*item, *sm);

    if (c == nullptr)
        return nullptr;

    return (components[key] = std::move (c)).get();
}

juce::Array<TrackItemComponent*> TrackItemComponentManager::getComponentsForTrack (const Track& track) const
{
    juce::Array<TrackItemComponent*> result;

    // Retired components are left out even while they have a parent, since the walk covers the map
    // alone.
    for (auto& [key, c] : components)
        if (c->getParentComponent() != nullptr && c->getItem().getTrack() == &track)
            result.add (c.get());

    return result;
}

void TrackItemComponentManager::timerCallback()
{
    for (auto it = components.begin(); it != components.end();)
    {
        if (it->second->getParentComponent() == nullptr)
        {
            it = components.erase (it);
            ++removals;
        }
        else
            ++it;
    }

    // These were counted in removals when they left the map, so the count stays as it is here.
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [] (auto& c) { return c->getParentComponent() == nullptr; }),
                   retired.end());

    // The number includes retired components, so one that still has a parent keeps the timer
    // running until it can go.
    if (getNumComponents() > 0)
        startTimer (idleIntervalMs);
    else
        stopTimer();
}
