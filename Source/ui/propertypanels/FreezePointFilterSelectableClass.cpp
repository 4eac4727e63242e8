/*
 * Builds the panel for freeze points and makes one button a freeze toggle for the track that holds
 * them. The button's caption comes from the track's state through getProperty(), a press arrives
 * in setProperty(), and other property IDs go on to the base class.
 */
#include "FreezePointFilterSelectableClass.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId freezeRow ("Freeze Track");

    AudioTrack* findAudioTrack (FreezePointFilter& f)
    {
        // Null when the freeze point is on no track or on one that is not an audio track.
        return dynamic_cast<AudioTrack*> (f.edit.findTrackFor (&f));
    }
}

//==============================================================================
PropertyCompSet FreezePointFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);

    if (selection.size() == 1 && getFirstSelectedObjectAs<FreezePointFilter> (selection) != nullptr)
        set.addButton (freezeRow, TRANS ("Freezes the track"), 1, 0, 0, 8, 1);

    set.addButton ("Delete", TRANS ("Deletes the selected plugins"), 2, 24, 7, 8, 1);
    return set;
}

juce::var FreezePointFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (request.id == freezeRow)
        if (auto* f = getFirstSelectedObjectAs<FreezePointFilter> (request.selection))
            if (auto* track = findAudioTrack (*f))
                return track->isFrozen (Track::individualFreeze) ? TRANS ("Unfreeze Track") : TRANS ("Freeze Track");

    // Reached when no freeze point or audio track was found, so the button still has a caption.
    if (request.id == freezeRow)
        return TRANS ("Freeze Track");

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void FreezePointFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    if (request.id != freezeRow)
    {
        AudioFilterBaseSelectableClass::setProperty (request);
        return;
    }

    // The request's value is not read: the press itself is the command.
    PluginRowSetters::toggleFreezeOfTracks (getSelectedFreezePointFilters (request.selection));
}
