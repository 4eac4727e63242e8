/*
 * The marker lookups gather the marker clips afresh from the Edit's marker tracks, so no list of
 * markers is kept that could go stale; the searches by number and by time and the numbering all
 * build on that gathering. A new marker is made by choosing a track from the sync mode, inserting
 * a clip there and then replacing its start and, on request, its length and number. Apart from the
 * Edit itself, the only state is a handle on the Edit's tree, through which changes on marker
 * tracks become change messages. Until watchEditTree has been called, nothing is sent.
 */
#include "fervaline_MarkerManager.h"
#include "fervaline_Edit.h"
#include "../view/fervaline_EditViewState.h"
#include "../tempo/fervaline_TimeText.h"
#include "../clips/fervaline_MarkerClip.h"
#include "../tracks/fervaline_MarkerTrack.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_Identifiers.h"

#include <set>

namespace fervaline_engine
{

MarkerManager::MarkerManager (Edit& e) : edit (e) {}

MarkerManager::~MarkerManager()
{
    watchedState.removeListener (this);
}

void MarkerManager::watchEditTree (const juce::ValueTree& editState)
{
    // A ValueTree listener belongs to the handle it was added to, not to the shared node, which is
    // why the tree is kept as a member. With the removal first, the handle is pointed at the new
    // tree while nothing listens through it.
    watchedState.removeListener (this);
    watchedState = editState;
    watchedState.addListener (this);
}

//==============================================================================
juce::ReferenceCountedArray<MarkerClip> MarkerManager::getMarkers() const
{
    juce::ReferenceCountedArray<MarkerClip> result;

    // The order matters beyond display: where two markers share a number or a start time, the
    // lookups keep the first one they meet. A missing track is passed over, and so are clips that
    // are not marker clips.
    for (auto kind : { 2, 1, 0 })
        if (auto* track = edit.findMarkerTrack (kind))
            for (auto* c : track->getClips())
                if (auto* m = dynamic_cast<MarkerClip*> (c))
                    result.add (m);

    return result;
}

MarkerClip* MarkerManager::getMarkerByNumber (int number) const
{
    for (auto* m : getMarkers())
        if (m->getMarkerID() == number)
            return m;

    return nullptr;
}

MarkerClip* MarkerManager::getPrevMarker (double time) const
{
    MarkerClip* best = nullptr;

    // The 1 ms margin leaves out a marker at the time itself: from 4.0 s, one at 4.0 is skipped
    // and one at 2.5 is found. All clips are compared, so their order in the tracks need not
    // follow time.
    for (auto* m : getMarkers())
        if (m->getStart() < time - 0.001 && (best == nullptr || m->getStart() > best->getStart()))
            best = m;

    return best;
}

MarkerClip* MarkerManager::getNextMarker (double time) const
{
    MarkerClip* best = nullptr;

    for (auto* m : getMarkers())
        if (m->getStart() > time + 0.001 && (best == nullptr || m->getStart() < best->getStart()))
            best = m;

    return best;
}

int MarkerManager::findUnusedMarkerNumber (int first) const
{
    std::set<int> used;

    for (auto* m : getMarkers())
        used.insert (m->getMarkerID());

    auto n = first;

    // With 1, 2 and 4 in use, a first of 1 gives 3 and a first of 4 gives 5. The number is not
    // reserved, so it has to be given to a marker before the next one is asked for.
    while (used.count (n) != 0)
        ++n;

    return n;
}

void MarkerManager::checkForDuplicateMarkerNumbers (MarkerClip& marker, bool renumberOthers)
{
    for (auto* other : getMarkers())
    {
        if (other == &marker || other->getMarkerID() != marker.getMarkerID())
            continue;

        // The search starts at the shared number, which is still in use, so the result lies above
        // it: with 3 (kept), 3 and 4, the other marker becomes 5.
        if (renumberOthers)
            other->setMarkerNumber (findUnusedMarkerNumber (other->getMarkerID()));
        else
            marker.setMarkerNumber (findUnusedMarkerNumber (marker.getMarkerID()));
    }
}

int MarkerManager::getNewMarkerSync() const
{
    auto setting = (int) GlobalFunctions::getUserSetting (SettingKeys::newMarker);

    // Setting 2 follows the Edit's time display. Of the remaining values only 1 means absolute
    // time, so an unexpected one ends as bars and beats.
    if (setting == 2)
        return edit.getTimecodeFormat() == TimeDisplayFormat::barsBeats ? 0 : 1;

    return setting == 1 ? 1 : 0;
}

MarkerClip* MarkerManager::createMarker (EditViewState& view, int number, double length, int sync,
                                         SelectionManager* sm, double start)
{
    auto* track = edit.findMarkerTrack (sync == 1 ? 2 : 1);

    if (track == nullptr)
        return nullptr;

    auto* marker = dynamic_cast<MarkerClip*> (track->insertNewClipForView (view, TrackItem::Type::marker, sm));

    if (marker == nullptr)
        return nullptr;

    marker->setStart (start, true, true);

    if (length > 0.0)
        marker->setLength (length, true);

    if (number >= 0)
        marker->setMarkerNumber (number);

    return marker;
}

MarkerClip* MarkerManager::createMarker (EditViewState& view, int number, double length,
                                         SelectionManager* sm, double start)
{
    return createMarker (view, number, length, getNewMarkerSync(), sm, start);
}

void MarkerManager::handleMarkerKey (EditViewState& view, int number, bool play, bool useClipLength)
{
    auto* marker = getMarkerByNumber (number);
    auto& transport = edit.getTransport();

    SelectionManager* sm = nullptr;

    // The first selection manager working on the view's Edit is used. With none, sm stays null and
    // the key acts as if nothing were selected.
    for (SelectionManager::Iterator it; it.next();)
    {
        if (it.get()->isForEdit (&view.edit))
        {
            sm = it.get();
            break;
        }
    }

    Selectable* first = sm != nullptr ? sm->getSelectedObject (0) : nullptr;
    auto* firstClip = dynamic_cast<Clip*> (first);

    if (play)
    {
        if (marker != nullptr && number >= 0)
            transport.playSectionAndReset (marker->getStart(), marker->getLength());
        else if (firstClip != nullptr)
            transport.playSectionAndReset (firstClip->getStart(), firstClip->getLength());

        return;
    }

    int sync = getNewMarkerSync();

    // A selected marker track or marker overrides the user setting, so the new marker joins the
    // kind in use. A marker track of kind 0 leaves the setting in force.
    if (auto* mt = dynamic_cast<MarkerTrack*> (first); mt != nullptr && (mt->getKind() == 1 || mt->getKind() == 2))
        sync = mt->getKind() == 1 ? 0 : 1;
    else if (auto* mc = dynamic_cast<MarkerClip*> (first))
        sync = (int) mc->getSyncType();

    // This branch makes a marker even when one with the number exists. The -1 leaves the new clip
    // its own number, and a length of 0.0, used when no clip is selected, leaves its own length.
    if (useClipLength)
    {
        edit.startUndoTransactionTimer();
        createMarker (view, -1, firstClip != nullptr ? firstClip->getLength() : 0.0, sync, sm, transport.getPosition());
    }
    else if (marker != nullptr)
    {
        transport.setCurrentPosition (marker->getStart(), false, true);
    }
    else
    {
        edit.startUndoTransactionTimer();
        createMarker (view, number < 0 ? -1 : number, 0.0, sync, sm, transport.getPosition());
    }
}

//==============================================================================
static bool isMarkerTrackOrMarker (const juce::ValueTree& v)
{
    // Looks one level up only: a property of a marker clip counts, one of a node inside the clip
    // does not.
    return v.hasType (IDs::MARKERTRACK) || v.getParent().hasType (IDs::MARKERTRACK);
}

// The toolkit's broadcaster cannot tell whether anyone listens: the message goes out regardless
// and costs nothing without listeners.
void MarkerManager::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier&)
{
    if (isMarkerTrackOrMarker (v))
        sendChangeMessage();
}

void MarkerManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (isMarkerTrackOrMarker (parent) || child.hasType (IDs::MARKERTRACK))
        sendChangeMessage();
}

void MarkerManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // The removed child has no parent any more, so the test relies on the parent passed in. The
    // child's type is tested too, because a marker track's own parent is not a marker track.
    if (isMarkerTrackOrMarker (parent) || child.hasType (IDs::MARKERTRACK))
        sendChangeMessage();
}

void MarkerManager::valueTreeParentChanged (juce::ValueTree& v)
{
    if (isMarkerTrackOrMarker (v))
        sendChangeMessage();
}

} // namespace fervaline_engine
