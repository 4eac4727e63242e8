/*
 * Listens to the whole tree of an Edit and turns the changes that can affect a rack's side panels
 * into a later refresh of the panel. The listener callbacks only classify a change, set a flag and
 * trigger the async update; the refresh itself runs from the message loop, after the edit that
 * caused it has finished. A static search through the tracks and the master chain gives the rack's
 * current instances in a fixed order.
 */
#include "TrackTreeWatcher.h"
#include "RackInputOutputEditor.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace RackEditorClasses
{

namespace
{
    bool isTrackType (const juce::Identifier& type)
    {
        return type == IDs::TRACK || type == IDs::FOLDERTRACK || type == IDs::AUTOMATIONTRACK
            || type == IDs::MARKERTRACK || type == IDs::TEMPOTRACK;
    }
}

TrackTreeWatcher::TrackTreeWatcher (RackInputOutputEditor& p, RackFilterType& r)
    : panel (p), rack (r), editState (r.edit.state)
{
    // JUCE keeps listeners per ValueTree object, not per shared node, so the registration lasts
    // only as long as this member copy does.
    editState.addListener (this);
}

TrackTreeWatcher::~TrackTreeWatcher()
{
    editState.removeListener (this);
}

juce::Array<RackFilter*> TrackTreeWatcher::findRackInstances (const RackFilterType& rack)
{
    juce::Array<RackFilter*> found;

    // Matching is by the address of the rack type, so instances of other racks are left out. The
    // array doesn't own the filters, and its pointers go stale once one is deleted.
    auto addFrom = [&] (const AudioFilterList& list)
    {
        for (auto* f : list.getFilters())
            if (auto* r = dynamic_cast<RackFilter*> (f); r != nullptr && r->getRackType() == &rack)
                found.add (r);
    };

    for (auto* t : collectAllTracks (rack.edit))
        addFrom (t->getPluginList());

    addFrom (rack.edit.getMasterPluginList());
    return found;
}

bool TrackTreeWatcher::isRoutingProperty (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return tree.hasType (IDs::FILTER)
        && (property == IDs::leftTo || property == IDs::rightTo || property == IDs::leftFrom || property == IDs::rightFrom);
}

bool TrackTreeWatcher::isTrackListChange (const juce::ValueTree& parent, const juce::ValueTree& child)
{
    if (isTrackType (child.getType()))
        return true;

    // The parent decides for a FILTER: under a track or MASTERFILTERS it counts, whichever plug-in
    // it is, while under another kind of node it is ignored.
    return child.hasType (IDs::FILTER) && (isTrackType (parent.getType()) || parent.hasType (IDs::MASTERFILTERS));
}

void TrackTreeWatcher::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (isRoutingProperty (tree, property))
    {
        routingChanged = true;
        triggerAsyncUpdate();
    }
}

void TrackTreeWatcher::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (isTrackListChange (parent, child))
    {
        tracksChanged = true;
        triggerAsyncUpdate();
    }
}

void TrackTreeWatcher::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // A node moved to another parent arrives as a removal and an addition; both set the same flag,
    // so one refresh covers them.
    valueTreeChildAdded (parent, child);
}

void TrackTreeWatcher::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent == editState || isTrackType (parent.getType()))
    {
        tracksChanged = true;
        triggerAsyncUpdate();
    }
}

void TrackTreeWatcher::handleAsyncUpdate()
{
    // The flag is cleared before the refresh, so a change made during it can set the flag again
    // and trigger another update.
    if (std::exchange (tracksChanged, false))
        panel.refresh();

    if (std::exchange (routingChanged, false))
        panel.refresh();
}

} // namespace RackEditorClasses
