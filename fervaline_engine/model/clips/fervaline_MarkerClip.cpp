/*
 * Keeps a marker's number, default name, sync type and track consistent with each other. Changing
 * the sync type can move the clip to another marker track, and moving it to a track of a fixed
 * kind sets the sync type to match.
 */
#include "fervaline_MarkerClip.h"
#include "../edit/fervaline_Edit.h"
#include "../view/fervaline_EditViewState.h"
#include "../edit/fervaline_MarkerManager.h"
#include "../tracks/fervaline_MarkerTrack.h"
#include "../../selection/fervaline_SelectionManager.h"

namespace fervaline_engine
{

MarkerClip::MarkerClip (const juce::ValueTree& v, ClipTrack& t, ProjectItemID id)
    : Clip (v, t, id, Type::marker)
{
}

MarkerClip::~MarkerClip()
{
    notifyListenersOfDeletion();
}

void MarkerClip::initialise()
{
    Clip::initialise();

    markerID.referTo (cachedValues, IDs::markerId, getUndoManager(), 0);

    // Numbered without the undo manager, so undo can't take the number away. It has to happen
    // before the renaming below, which uses it.
    if (! state.hasProperty (IDs::markerId))
        markerID.setValue (edit.getMarkerManager().findUnusedMarkerNumber (1), nullptr);

    if (getName() == TRANS ("New Marker"))
        setName (TRANS ("Marker") + " " + juce::String (markerID.get()));

    if (getSpeedRatio() != 1.0)
        setSpeedRatio (1.0);
}

juce::String MarkerClip::getDescription()
{
    return TRANS ("Marker Clip") + " - \"" + getName() + "\"";
}

bool MarkerClip::isSuitableForTrack (const Track& t) const
{
    return dynamic_cast<const MarkerTrack*> (&t) != nullptr;
}

juce::Colour MarkerClip::getDefaultColour() const
{
    return juce::Colours::red.withHue (1.0f / 9.0f);
}

juce::Colour MarkerClip::getColour() const
{
    auto c = Clip::getColour();

    // The default colour counts as "none chosen": only then does an absolute marker turn pure red.
    if (c == getDefaultColour())
    {
        if (getSyncType() == syncAbsolute)
            return juce::Colours::red.withHue (0.0f);
    }

    return c;
}

void MarkerClip::setSyncType (SyncType newType, EditViewState& view)
{
    if (auto* current = dynamic_cast<MarkerTrack*> (getClipTrack()))
    {
        // Mode 0 keeps all markers on the kind 0 track; otherwise kind 1 takes bars-and-beats
        // markers and kind 2 absolute ones.
        auto wantedKind = view.markerMode.get() == 0 ? 0
                                                     : (newType == syncAbsolute ? 2 : 1);

        if (auto* target = edit.findMarkerTrack (wantedKind))
        {
            if (target != current && target->addClip (this))
                setTrack (target);
        }
    }

    Clip::setSyncType (newType, view);
}

void MarkerClip::setTrack (ClipTrack* newTrack)
{
    Clip::setTrack (newTrack);

    if (auto* mt = dynamic_cast<MarkerTrack*> (newTrack))
    {
        // Writes the property directly, because setSyncType would look for a track and call back
        // into this method.
        if (mt->getKind() == 1 && getSyncType() != syncBarsBeats)
            state.setProperty (IDs::sync, (int) syncBarsBeats, getUndoManager());
        else if (mt->getKind() == 2 && getSyncType() != syncAbsolute)
            state.setProperty (IDs::sync, (int) syncAbsolute, getUndoManager());
    }
}

void MarkerClip::setMarkerNumber (int newNumber)
{
    // Compared while markerID still holds the old number: "Marker 3" renumbered to 5 becomes
    // "Marker 5", while "Chorus" keeps its name.
    if (getName() == TRANS ("Marker") + " " + juce::String (markerID.get()))
        setName (TRANS ("Marker") + " " + juce::String (newNumber));

    if (markerID.get() != newNumber)
        markerID = newNumber;
}

void MarkerClip::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    if (v == state)
    {
        if (id == IDs::markerId)
        {
            // This callback may run before the cached value's own, so it is refreshed before
            // anyone reacts to the change.
            markerID.forceUpdateOfCachedValue();
            markChanged();
        }
        else if (id == IDs::sync)
        {
            if (! edit.isLoading())
                SelectionManager::refreshAllSelectionManagers();

            markChanged();
        }
    }

    Clip::valueTreePropertyChanged (v, id);
}

} // namespace fervaline_engine
