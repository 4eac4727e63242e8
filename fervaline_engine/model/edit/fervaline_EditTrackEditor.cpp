/*
 * Changes an Edit's tracks by editing its ValueTree state: tracks are added, moved and removed as
 * child nodes through the Edit's undo manager, and the Track object is looked up from its node
 * afterwards. An insert point is resolved in two steps: getInsertParentNode picks the parent, then
 * findInsertIndex picks the place among its children. The functions that insert new tracks go
 * through insertTrack, which can refuse and return null, while the two ensure functions add their
 * node directly. Region deletion works on the clips and automation curves of existing tracks and
 * then restores the selection.
 */
#include "fervaline_EditTrackEditor.h"
#include "../tracks/fervaline_TrackList.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../tracks/fervaline_FolderTrack.h"
#include "../tracks/fervaline_AutomationTrack.h"
#include "../clips/fervaline_Clip.h"
#include "../view/fervaline_EditViewState.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

Edit::TrackEditor::TrackEditor (Edit& e) : edit (e)
{
}


namespace
{
    // Counts nested tracks too: a folder node with three tracks in it gives 4, so insertTrack
    // checks the limit against the whole subtree before adding it.
    int countTrackNodes (const juce::ValueTree& v)
    {
        int n = Track::isTrackNode (v) ? 1 : 0;

        for (auto child : v)
            n += countTrackNodes (child);

        return n;
    }

    /** Where the node goes among the parent's other children: right after the preceding node, or
        first among the parent's tracks when there is none (or it is not the parent's child). At
        the top level the tempo and marker tracks keep their place in front of the others, so the
        canonical re-sort finds nothing to move. */
    int findInsertIndex (const juce::ValueTree& parent, const juce::ValueTree& node, const juce::ValueTree& preceding)
    {
        // The node itself is left out, so the result is its final index whether it is new or
        // already a child. Moving A behind C in a folder that holds A, B, C: the others are B, C,
        // the preceding index is 1, the result is 2, and the order becomes B, C, A.
        juce::Array<juce::ValueTree> others;

        for (auto child : parent)
            if (child != node)
                others.add (child);

        auto precedingIndex = preceding.isValid() ? others.indexOf (preceding) : -1;
        auto index = precedingIndex + 1;

        if (parent.hasType (IDs::EDIT))
        {
            auto key = TrackList::getCanonicalOrderKey (node);
            auto keyAt = [&] (int i) { return TrackList::getCanonicalOrderKey (others.getReference (i)); };

            // Steps over nodes that sort in front of the new one. With no preceding node and the
            // children tempo, marker, A, where A has the new track's key, the walk starts at 0 and
            // stops at 2, just before A. Behind a preceding node it also stops at the first child
            // that is not a track.
            while (index < others.size() && keyAt (index) < key
                    && (precedingIndex < 0 || Track::isTrackNode (others.getReference (index))))
                ++index;

            // Steps back when the requested place lies behind nodes with a higher key. Nodes with
            // an equal key are not passed, which keeps the order the caller asked for.
            while (index > 0 && keyAt (index - 1) > key)
                --index;
        }

        return index;
    }
}

// A parent ID that names no track, or a track that cannot hold this node, falls back to the top
// level instead of failing.
juce::ValueTree Edit::TrackEditor::getInsertParentNode (const TrackInsertPoint& ip, const juce::ValueTree& node) const
{
    // Tracks nest in folders; automation tracks also under the track they automate.
    if (auto* parent = edit.findTrackForID (ip.parentTrackID))
        if (dynamic_cast<FolderTrack*> (parent) != nullptr || node.hasType (IDs::AUTOMATIONTRACK))
            return parent->state;

    return edit.state;
}

// Searches direct children only. A preceding track under another parent is not found, and
// findInsertIndex then treats the node as having none.
static juce::ValueTree findChildWithID (const juce::ValueTree& parent, ProjectItemID id)
{
    if (id.isValid())
        for (auto child : parent)
            if (Track::isTrackNode (child) && readMediaId (child) == id)
                return child;

    return {};
}

// The Edit stays untouched when the node is refused: not a track, over the track limit, or already
// in a tree. A ValueTree has at most one parent, so pass a new node or a detached copy.
Track* Edit::TrackEditor::insertTrack (SelectionManager* sm, TrackInsertPoint ip, juce::ValueTree node)
{
    FERVALINE_CRASH_TRACER

    if (! Track::isTrackNode (node) || node.getParent().isValid())
        return nullptr;

    if (edit.getTotalNumTracks() + countTrackNodes (node) > maximumNumTracks)
        return nullptr;

    auto parent = getInsertParentNode (ip, node);
    auto preceding = findChildWithID (parent, ip.precedingTrackID);

    parent.addChild (node, findInsertIndex (parent, node, preceding), &edit.undoManager);

    // The default tracks of a loading Edit are not the user's step (loading may run on a pool thread).
    if (! edit.isLoadInProgress)
        edit.startUndoTransactionTimer();

    auto* track = edit.findTrackForState (node);

    if (track != nullptr && sm != nullptr)
    {
        sm->select (track, true);
        sm->revealSelection();
    }

    return track;
}

Track* Edit::TrackEditor::insertNewTrack (const juce::Identifier& nodeType, SelectionManager* sm, TrackInsertPoint ip)
{
    juce::ValueTree node (nodeType);
    // Set without the undo manager because the node is not in the Edit yet; undoing the later
    // addChild takes the node out with all its properties.
    node.setProperty (IDs::mediaId, edit.createNewProjectItemID().toString(), nullptr);
    return insertTrack (sm, ip, node);
}

void Edit::TrackEditor::showAtDefaultHeight (Track& track)
{
    // A track that stores no height is drawn at its minimum, too low for its header's buttons: a
    // track the user adds starts at its class's default height instead.
    if (! track.state.hasProperty (IDs::height))
        track.setHeight (track.defaultHeight);
}

// Height and default filters are set on the live Track, so they follow the insertion and are
// skipped when it gave null.
AudioTrack* Edit::TrackEditor::insertNewAudioTrack (SelectionManager* sm, TrackInsertPoint ip)
{
    juce::ValueTree node (IDs::TRACK);
    node.setProperty (IDs::mediaId, edit.createNewProjectItemID().toString(), nullptr);
    auto* track = dynamic_cast<AudioTrack*> (insertTrack (sm, ip, node));

    if (track != nullptr)
    {
        showAtDefaultHeight (*track);
        track->getPluginList().addDefaultFilters (false);
    }

    return track;
}

FolderTrack* Edit::TrackEditor::insertNewFolderTrack (TrackInsertPoint ip, SelectionManager* sm, bool submix)
{
    juce::ValueTree node (IDs::FOLDERTRACK);
    node.setProperty (IDs::mediaId, edit.createNewProjectItemID().toString(), nullptr);

    auto* folder = dynamic_cast<FolderTrack*> (insertTrack (sm, ip, node));

    if (folder != nullptr)
    {
        showAtDefaultHeight (*folder);
        folder->getPluginList().addDefaultFilters (! submix);
    }

    return folder;
}

AutomationTrack* Edit::TrackEditor::insertNewAutomationTrack (TrackInsertPoint ip, SelectionManager* sm)
{
    auto* track = dynamic_cast<AutomationTrack*> (insertNewTrack (IDs::AUTOMATIONTRACK, sm, ip));

    if (track != nullptr)
        showAtDefaultHeight (*track);

    return track;
}

// The index counts tracks of every kind, and the search runs on from there. In the flat list
// tempo, folder, audio A, index 1 gives A and index 3 inserts a new track. A negative index counts
// as 0.
AudioTrack* Edit::TrackEditor::getOrInsertAudioTrackAt (int flatIndex)
{
    auto tracks = collectAllTracks (edit);

    for (int i = juce::jmax (0, flatIndex); i < tracks.size(); ++i)
        if (auto* at = dynamic_cast<AudioTrack*> (tracks.getUnchecked (i)))
            return at;

    // After everything there is, also when the last track sits inside a folder.
    return insertNewAudioTrack (nullptr, makeTrackInsertPoint (nullptr, edit.getTopLevelTracks().getLast()));
}

void Edit::TrackEditor::moveTrack (Track::Ptr track, TrackInsertPoint ip)
{
    FERVALINE_CRASH_TRACER

    if (track == nullptr || ! edit.containsTrack (track.get()))
        return;

    auto node = track->state;
    auto newParent = getInsertParentNode (ip, node);

    // A folder cannot go into itself or anything below it, as that would make a loop in the tree.
    if (newParent == node || newParent.isAChildOf (node))
        return;

    auto preceding = findChildWithID (newParent, ip.precedingTrackID);

    if (preceding == node)
        return;

    auto oldParent = node.getParent();
    auto newIndex = findInsertIndex (newParent, node, preceding);

    if (oldParent == newParent)
    {
        auto oldIndex = oldParent.indexOf (node);

        if (oldIndex < 0)
            return;

        if (oldIndex != newIndex)
            oldParent.moveChild (oldIndex, newIndex, &edit.undoManager);
    }
    else
    {
        // The node must leave its old parent before it can join another. The index from above
        // still holds, because findInsertIndex never counted the node.
        if (oldParent.isValid())
            oldParent.removeChild (node, &edit.undoManager);

        newParent.addChild (node, newIndex, &edit.undoManager);
    }

    edit.startUndoTransactionTimer();

    for (SelectionManager::Iterator i; i.next();)
        if (i.get()->isForEdit (&edit))
            i.get()->revealSelection();
}

void Edit::TrackEditor::deleteTrack (Track* track)
{
    FERVALINE_CRASH_TRACER

    if (track == nullptr || ! edit.containsTrack (track))
        return;

    // Holds the track to the end of the function, since the steps below may release other
    // references to it.
    Track::Ptr keepAlive (track);

    // The audio thread must not go on rendering a graph that holds the track.
    if (edit.transportControl->isRecording())
        edit.transportControl->stop ({ .canSendMMCStop = true });

    // Selection, group freeze and links to other tracks are undone while the node still has its
    // place in the Edit; its removal comes last.
    SelectionManager::deselectFromAllManagers (track);
    track->setFrozen (false, Track::groupFreeze);

    for (SelectionManager::Iterator i; i.next();)
        if (i.get()->isForEdit (&edit))
            i.get()->deselectAll();

    if (auto* deletedAudio = dynamic_cast<AudioTrack*> (track))
        deletedAudio->detachFromOtherTracks();

    auto parent = track->state.getParent();

    if (parent.isValid())
        parent.removeChild (track->state, &edit.undoManager);

    edit.startUndoTransactionTimer();
}

//==============================================================================
juce::Array<Track*> Edit::TrackEditor::getTracksForRegionDeletion (SelectionManager* sm, bool selectedTracksOnly) const
{
    if (! selectedTracksOnly)
        return collectAllTracks (edit);

    juce::Array<Track*> tracks;

    // Without a selection manager nothing counts as selected, so the deletion does nothing rather
    // than reaching every track.
    if (sm == nullptr)
        return tracks;

    for (auto* track : sm->getSelectedObjectsOf<Track>())
    {
        // A folder and a track inside it may both be selected. A track listed twice would have its
        // gap closed twice, pulling later clips too far forward.
        tracks.addIfNotAlreadyThere (track);

        juce::Array<Track*> subTracks;
        track->getSubTracks (subTracks, true);

        for (auto* sub : subTracks)
            tracks.addIfNotAlreadyThere (sub);
    }

    return tracks;
}

void Edit::TrackEditor::deleteRegionOfSelectedTracks (EditViewState& view, bool selectedTracksOnly, bool closeGap)
{
    FERVALINE_CRASH_TRACER
    auto* sm = SelectionManager::findManagerForEdit (&view);
    auto tracks = getTracksForRegionDeletion (sm, selectedTracksOnly);

    // The marks may stand in either order: in at 8 and out at 4 still gives the region 4 to 8.
    const auto start = juce::jmin (view.markIn.get(), view.markOut.get());
    const auto end = juce::jmax (view.markIn.get(), view.markOut.get());

    // Also refuses marks that are not numbers, which fail every comparison.
    if (tracks.isEmpty() || ! (end > start + 0.0001))
        return;

    // Held as safe references because deleting the region can delete selected clips; those then
    // read as null when the selection is rebuilt.
    juce::Array<SafeSelectable<Selectable>> remembered;

    if (sm != nullptr)
    {
        for (auto* s : sm->getSelectedObjects())
            remembered.add (SafeSelectable<Selectable> (s));

        sm->deselectAll();
    }

    const auto length = end - start, middle = (start + end) * 0.5;

    auto closeGapInCurves = [start, end] (AudioFilter& filter)
    {
        auto params = filter.getAutomatableParameters();

        for (int i = params.size(); --i >= 0;)
            params.getUnchecked (i)->getCurve().removeRegionAndCloseGap (start, end);
    };

    for (int i = tracks.size(); --i >= 0;)
    {
        auto* clipTrack = dynamic_cast<ClipTrack*> (tracks.getUnchecked (i));

        if (clipTrack == nullptr)
            continue;

        clipTrack->deleteRegion ({ start, end }, sm);

        if (! closeGap)
            continue;

        // For the region 4 to 8, length is 4 and middle is 6: a clip at 8 moves to 4, one at 10
        // moves to 6, and one at 2 stays. Testing against the middle rather than the end keeps a
        // small rounding error at 8 from leaving a clip behind. The loop walks a copy of the list,
        // so changes to the track's own list do not disturb it.
        for (auto* clip : juce::Array<Clip*> (clipTrack->getClips()))
            if (clip->getStart() > middle)
                clip->setStart (clip->getStart() - length, false, true);

        // Plug-ins inside racks get the same cut once across all tracks when racks exist.
        if (dynamic_cast<AudioTrack*> (clipTrack) != nullptr)
            for (auto* filter : clipTrack->getPluginList().getFilters())
                closeGapInCurves (*filter);
    }

    if (sm == nullptr || remembered.isEmpty())
        return;

    juce::Array<Selectable*> stillThere;

    for (auto& r : remembered)
        if (auto* s = r.get())
            stillThere.add (s);

    // The selection is left as it is only when every remembered object survived and is selected in
    // the same order; otherwise the survivors are selected again.
    if (sm->getSelectedObjects() == stillThere && stillThere.size() == remembered.size())
        return;

    sm->deselectAll();

    for (auto* s : stillThere)
        sm->addToSelection (s);
}

// Does nothing when the track exists, so it can be called repeatedly.
void Edit::TrackEditor::ensureTempoTrack()
{
    if (edit.getTempoTrack() != nullptr)
        return;

    juce::ValueTree node (IDs::TEMPOTRACK);
    node.setProperty (IDs::name, TRANS ("Global"), nullptr);
    edit.state.addChild (node, 0, &edit.undoManager);
}

// Looks for a marker track of this type only, so each type can have its own. The type is set
// before the node is added, so the node enters the Edit complete.
void Edit::TrackEditor::ensureMarkerTrack (int trackType)
{
    if (edit.findMarkerTrack (trackType) != nullptr)
        return;

    juce::ValueTree node (IDs::MARKERTRACK);
    node.setProperty (IDs::name, TRANS ("Marker"), nullptr);
    node.setProperty (IDs::trackType, trackType, nullptr);
    edit.state.addChild (node, 0, &edit.undoManager);
}

} // namespace fervaline_engine
