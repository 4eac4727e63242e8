/*
 * Routes step-clip channels to an instrument on their track by wiring it into a rack. The
 * candidates are collected once and shared by the menu and the routing, so an item's id less one
 * is the index of its plug-in. Routing first makes sure that the chosen plug-in sits in a rack,
 * then finds or makes a patch bay in front of it and moves each channel to a MIDI channel that the
 * bay maps. Nothing is held between calls; the results live in the Edit's chains, racks and clip
 * channels.
 */
#include "DestinationSelector.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_MidiPatchBayFilter.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterConnection.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <set>

using namespace fervaline_engine;

namespace
{
    AudioTrack* findAudioTrack (const StepClip::Channel& channel)
    {
        return dynamic_cast<AudioTrack*> (channel.clip.getTrack());
    }
}

//==============================================================================
void DestinationSelector::showDestinationMenu (const juce::Array<Channel*>& channels)
{
    // Only the first channel decides the track, so the channels passed in are expected to share
    // it.
    auto* first = channels.getFirst();

    if (first == nullptr || findAudioTrack (*first) == nullptr)
        return;

    const auto candidates = findCandidates (*first);
    // JUCE's result for a dismissed menu, 0, becomes index -1 and routes nothing; item 3 becomes
    // index 2.
    routeToCandidate (channels, candidates, ApplicationServices::get().showMenu (createPluginMenu (candidates)) - 1);
}

DestinationSelector::Candidates DestinationSelector::findCandidates (const Channel& channel)
{
    Candidates result;

    if (auto* track = findAudioTrack (channel))
    {
        juce::Array<AudioFilter*> all;
        track->getAllPlugins (all);
        result.direct = getMidiDestinations (all);

        // A rack plug-in whose type is missing has no inner filters to offer and is passed over.
        for (auto* f : all)
            if (auto* rack = dynamic_cast<RackFilter*> (f); rack != nullptr && rack->getRackType() != nullptr)
                result.inRacks.addArray (getMidiDestinations (rack->getRackType()->getFilters()));
    }

    return result;
}

juce::PopupMenu DestinationSelector::createPluginMenu (const Candidates& candidates)
{
    juce::PopupMenu m;
    int id = 1;

    for (auto* f : candidates.direct)
        m.addItem (id++, f->getName());

    if (! candidates.direct.isEmpty())
        m.addSeparator();

    for (auto* f : candidates.inRacks)
        m.addItem (id++, f->getName());

    // The id is still 1 only if neither loop added an item, so the disabled entry never shares its
    // id with a candidate. Index 0 would also fail the range check of routeToCandidate, as both
    // lists are empty.
    if (id == 1)
        m.addItem (1, TRANS ("No plugins on track"), false);

    return m;
}

void DestinationSelector::routeToCandidate (const juce::Array<Channel*>& channels, const Candidates& candidates, int index)
{
    auto* first = channels.getFirst();
    auto* track = first != nullptr ? findAudioTrack (*first) : nullptr;

    if (track == nullptr || index < 0 || index >= candidates.direct.size() + candidates.inRacks.size())
        return;

    auto& edit = track->edit;

    // Everything below is one undo step, apart from whatever the user did just before.
    edit.getUndoManager().beginNewTransaction();
    edit.startUndoTransactionTimer();

    AudioFilter* target = nullptr;

    // Direct candidates come first, as in the menu. With 2 direct and 3 in racks, index 1 is the
    // second direct one and index 3 is entry 1 of those in racks.
    if (index < candidates.direct.size())
    {
        target = candidates.direct.getUnchecked (index);
        juce::Array<AudioFilter*> all;
        track->getAllPlugins (all);

        // A rack already on the track is reused; only a track without one gets a wrapper rack in
        // the plug-in's place.
        if (auto* rack = findFirstRackType (all))
            addPluginToRack (*rack, *target);
        else
            target = createRackForFilter (*target);
    }
    else
    {
        target = candidates.inRacks.getUnchecked (index - candidates.direct.size());
    }

    // The rack is looked up from the plug-in again, which serves all three ways of getting here.
    // If wrapping produced no rack, none is found and the channels keep their MIDI channels.
    if (target != nullptr)
        if (auto rack = edit.getRackList().findRackContaining (target))
            for (auto* c : channels)
                connectPlugin (*c, *target, *rack);

    SelectionManager::refreshAllSelectionManagers();
}

//==============================================================================
juce::Array<AudioFilter*> DestinationSelector::getMidiDestinations (const juce::Array<AudioFilter*>& filters)
{
    juce::Array<AudioFilter*> result;

    // Racks are left out even if they take MIDI, since findCandidates offers the plug-ins inside
    // them instead.
    for (auto* f : filters)
        if (f != nullptr && (f->isSynth() || f->takesMidiInput()) && dynamic_cast<RackFilter*> (f) == nullptr)
            result.add (f);

    return result;
}

RackFilterType* DestinationSelector::findFirstRackType (const juce::Array<AudioFilter*>& filters)
{
    for (auto* f : filters)
        if (auto* rack = dynamic_cast<RackFilter*> (f))
            return rack->getRackType();

    return nullptr;
}

AudioFilter* DestinationSelector::createRackForFilter (AudioFilter& filter)
{
    auto& edit = filter.edit;
    edit.getTransport().stop (false, false, true, false);
    edit.startUndoTransactionTimer();

    // Keeps the plug-in alive while it moves from its chain into the rack.
    AudioFilter::Ptr keep (&filter);
    auto* list = filter.getContainingList();

    if (list == nullptr)
        list = &edit.getMasterPluginList();

    // Read before the wrapping, because the plug-in leaves this list when it moves into the rack
    // and its place could no longer be found.
    const auto index = list->getFilters().indexOf (&filter);

    juce::ReferenceCountedArray<AudioFilter> wrapped;
    wrapped.add (keep);

    if (auto rack = RackFilterType::createWrapperRack (wrapped, edit))
        list->insertFilter (RackFilter::createStateFor (rack.get()), index);

    return &filter;
}

void DestinationSelector::addPluginToRack (RackFilterType& rack, AudioFilter& filter)
{
    AudioFilter::Ptr keep (&filter);
    rack.addFilter (keep, false, 0.5f, 0.5f);
    findFreeRackPosition (rack, filter);

    // The default ID stands for the rack itself: as a source it means the rack's inputs, as a
    // destination its outputs. Pin 0 carries MIDI; its direct wire into the plug-in lasts until
    // connectPlugin puts a patch bay between them.
    for (int pin = 0; pin <= 2; ++pin)
    {
        rack.addConnection ({}, pin, filter.getID(), pin);
        rack.addConnection (filter.getID(), pin, {}, pin);
    }
}

MidiPatchBayFilter* DestinationSelector::findPatchBayFeeding (RackFilterType& rack, AudioFilter& target)
{
    const auto connections = rack.getConnections();

    // An empty pin matches any pin, so a bay counts as feeding the target whichever pins join
    // them, while the wire from the rack's input must run from pin 0 to pin 0.
    auto isConnected = [&] (ProjectItemID from, std::optional<int> fromPin, ProjectItemID to, std::optional<int> toPin)
    {
        for (auto* c : connections)
            if (c->src.get() == from && c->dst.get() == to
                 && (! fromPin || c->srcPin.get() == *fromPin) && (! toPin || c->dstPin.get() == *toPin))
                return true;

        return false;
    };

    for (auto* f : rack.getFilters())
        if (auto* bay = dynamic_cast<MidiPatchBayFilter*> (f))
            if (isConnected (bay->getID(), {}, target.getID(), {}) && isConnected ({}, 0, bay->getID(), 0))
                return bay;

    return nullptr;
}

void DestinationSelector::connectPlugin (Channel& channel, AudioFilter& target, RackFilterType& rack)
{
    if (auto* bay = findPatchBayFeeding (rack, target))
    {
        const auto map = bay->getChannelMappings();

        // An existing bay is reused through its lowest mapped input. If it maps 4 to 2, the
        // channel moves to 4 and the instrument still hears 2. A second channel in the same
        // routing finds the bay made for the first and lands on 4 as well. A bay with no entry in
        // 1 .. 16 falls through, and a new one is made.
        for (int in = 1; in <= 16; ++in)
        {
            if (map[(size_t) in] >= 1 && map[(size_t) in] <= 16)
            {
                if (channel.channel.get() != in)
                    channel.channel = in;

                return;
            }
        }
    }

    auto& edit = channel.clip.edit;
    juce::ValueTree state (IDs::FILTER);
    state.setProperty (IDs::type, MidiPatchBayFilter::getPluginName(), nullptr);
    auto filter = edit.getPluginCache().getOrCreateFilterFor (state);
    auto* bay = dynamic_cast<MidiPatchBayFilter*> (filter.get());

    if (bay == nullptr)
        return;

    // Placed near the left edge at the target's height, so the wires run from left to right.
    rack.addFilter (filter, false, 0.1f, rack.getFilterPosition (&target).y);

    // The rack may not have taken the filter; wiring stops here, before the target's direct MIDI
    // wire is removed.
    if (! rack.getFilters().contains (bay))
        return;

    rack.addConnection ({}, 0, bay->getID(), 0);
    rack.addConnection (bay->getID(), 0, target.getID(), 0);
    // With the direct wire left in, the target would get each note twice: once unmapped and once
    // through the bay.
    rack.removeConnection ({}, 0, target.getID(), 0);
    findFreeRackPosition (rack, *bay);

    // Both values are read before the channel is changed, because the map needs the old number as
    // its output.
    const auto free = findFreeMidiChannel (channel);
    const auto old = channel.channel.get();

    MidiPatchBayFilter::MidiChannelMap map {};

    // For channels on 1, 2 and 3, routing the one on 2 gives free 4, so entry 4 becomes 2 and the
    // channel then moves to 4. The check also keeps both numbers within the map's range.
    if (free <= 16 && old >= 0 && old <= 16)
        map[(size_t) free] = (std::int8_t) old;

    bay->setChannelMappings (map);

    if (free != old)
        channel.channel = free;
}

int DestinationSelector::findFreeMidiChannel (const Channel& channel)
{
    std::set<int> used;

    // The channel's own number counts as used too, so a free result always differs from it.
    for (auto* c : channel.clip.getChannels())
        if (c->channel.get() >= 0)
            used.insert (c->channel.get());

    int result = 1;

    while (used.count (result) > 0)
        ++result;

    // Numbers 1, 2 and 4 in use give 3. With all of 1 .. 16 taken the search ends at 17, and the
    // channel stays where it is.
    return result > 16 ? channel.channel.get() : result;
}

void DestinationSelector::findFreeRackPosition (RackFilterType& rack, AudioFilter& filter)
{
    const auto start = rack.getFilterPosition (&filter);
    // The box stays centred on the starting place while the candidate moves, so each neighbour
    // inside it adds exactly one step. Two plug-ins at (0.5, 0.5) push a third from there to about
    // (0.5, 0.7).
    const juce::Rectangle<float> box (start.x - 0.05f, start.y - 0.05f, 0.1f, 0.1f);
    auto candidate = start;

    for (auto* other : rack.getFilters())
    {
        if (other == &filter || ! box.contains (rack.getFilterPosition (other)))
            continue;

        // From y 0.95 another step down would pass 1, so the step goes to the right instead.
        if (candidate.y + 0.1f > 1.0f)
            candidate.x += 0.1f;
        else
            candidate.y += 0.1f;
    }

    // Kept on the editor's canvas, however crowded the spot.
    rack.setFilterPosition (rack.getFilters().indexOf (&filter), juce::jlimit (0.0f, 1.0f, candidate.x), juce::jlimit (0.0f, 1.0f, candidate.y));
}
