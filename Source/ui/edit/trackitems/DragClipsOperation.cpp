/*
 * Carries out one drag of clips, from the press to the release. The constructor records where each
 * clip lies, drag() hands each mouse position to applyStep(), and that picks the handler for the
 * mode. Handlers work from the recorded values, not from where the last step left the clips, so
 * steps do not add up. Positions are in seconds while most shifts travel in beats, which keeps
 * musical spacing across tempo changes. The destructor completes the gesture by undoing it and
 * replaying its last step, which needs the strip, its lane and the window to exist still.
 */
#include "DragClipsOperation.h"
#include "AudioStripBase.h"
#include "TrackItemComponent.h"
#include "../../PreviewManager.h"
#include "../StripWindow.h"
#include "../TrackComponent.h"
#include "../TrackComponentHolder.h"
#include "../TrackItemHolder.h"

#include <fervaline_engine/model/automation/fervaline_TrackSection.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_MarkerManager.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/tracks/fervaline_MarkerTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    // Keeps a time within 0 and maximumTime. Infinite or NaN values, which jlimit() could not
    // order properly, become 0.
    double limitTime (double t)
    {
        return std::isfinite (t) ? juce::jlimit (0.0, DragClipsOperation::maximumTime, t) : 0.0;
    }
}

//==============================================================================
DragClipsOperation::DraggedItem::DraggedItem (Clip& c)
    : clip (&c), start (c.getStart()), length (c.getLength()), offset (c.getOffset()),
      speedRatio (c.getSpeedRatio()), initialTrack (c.getTrack())
{
    maximumLength = c.getMaximumLength();

    // The negated test also catches NaN, so a clip without a usable maximum counts as maximumTime
    // long. The limits in the drag handlers then need no special case for it.
    if (! (maximumLength > 0.0) || maximumLength > maximumTime)
        maximumLength = maximumTime;
}

// Puts the clip back on its recorded track with its recorded values. The position is set last, so
// it holds whatever the track move or the speed change did to it.
void DragClipsOperation::DraggedItem::restore()
{
    if (initialTrack != nullptr && clip->getTrack() != initialTrack.get())
        clip->moveToTrack (*initialTrack);

    if (clip->getSpeedRatio() != speedRatio)
        clip->setSpeedRatio (speedRatio);

    clip->setPosition (start, length, offset);
}

// Adds a duplicate of the clip to the clip's own track, at the same place. In a copying drag the
// duplicates stay behind while the recorded clips move away. Returns null if the clip has no clip
// track or the track does not produce an item for the new state.
Clip* DragClipsOperation::DraggedItem::makeCopy (bool linked)
{
    auto* track = clip->getClipTrack();

    if (track == nullptr)
        return nullptr;

    auto& edit = clip->edit;
    auto copyState = clip->state.createCopy();
    const auto newID = edit.createNewProjectItemID();
    // The copy needs its own ID before it joins the track, because it is looked up by that ID
    // below. The state is not part of the Edit yet, so these changes need no undo manager.
    copyState.setProperty (IDs::mediaId, newID.toString(), nullptr);
    FilterManager::assignNewIDsToFilterTree (copyState, nullptr);

    track->state.appendChild (copyState, &edit.getUndoManager());
    auto* copy = dynamic_cast<Clip*> (track->findItemForID (newID));

    if (copy == nullptr)
        return nullptr;

    if (linked)
    {
        auto linkID = clip->getLinkGroupID();

        // The source may not be in a link group yet. It then gets a new ID too, since a link needs
        // both clips to carry the same one.
        if (! linkID.isValid())
        {
            linkID = edit.createNewProjectItemID();
            clip->setLinkGroupID (linkID);
        }

        copy->setLinkGroupID (linkID);
    }

    if (auto* marker = dynamic_cast<MarkerClip*> (copy))
        marker->setMarkerNumber (edit.getMarkerManager().findUnusedMarkerNumber (1));

    return copy;
}

//==============================================================================
DragClipsOperation::DragClipsOperation (StripWindow& w, TrackItemComponent& clicked, const juce::MouseEvent& e,
                                        int m, bool s)
    : component (&clicked), edit (clicked.getItem().edit), viewState (w.getEditViewState()),
      selectionManager (w.getSelectionManager()), lane (clicked.getLane()), window (&w), mode (m), stretch (s)
{
    rebuildHold = std::make_unique<TransportControl::ScopedRebuildHold> (w.getTransport());

    // The snap distance is fixed in pixels, so its length in seconds follows the zoom. With 20 s
    // shown across 1000 pixels, each pixel counts for 0.02 s.
    if (lane != nullptr && lane->getWidth() > 0)
        snapTolerance = lane->getVisibleLength() / lane->getWidth() * snapTolerancePixels;

    auto* item = &clicked.getItem();

    if (! selectionManager.isSelected (item))
        selectionManager.select (item, e.mods.isCtrlDown());

    // "Audible trimming": the clicked audio clip plays from its start while it is dragged.
    if (! stretch && dynamic_cast<AudioStripBase*> (&clicked) != nullptr
         && static_cast<bool> (GlobalFunctions::getUserSetting (SettingKeys::audibleTrim)))
    {
        if (auto* previews = PreviewManager::getInstance())
        {
            previews->setStripToPreview (&clicked);
            // The flag is set only if the preview manager really took this strip. Otherwise later
            // steps leave the preview alone.
            audibleTrim = previews->getPreviewedStrip() == &clicked;
            moveAudibleTrimPreview (item->getStart());
        }
    }

    // The later calls to undoCurrentTransactionOnly() must reach the changes of this gesture and
    // no earlier ones, so the transaction begins before clips are copied or moved.
    edit.getUndoManager().beginNewTransaction();

    // A clip can be selected itself and also belong to a selected group. A second record would
    // handle it twice in each step, so duplicates are dropped, as are clips without a clip track.
    auto addRecord = [this] (Clip* c)
    {
        for (auto* r : items)
            if (r->clip.get() == c)
                return;

        if (c != nullptr && c->getClipTrack() != nullptr)
            items.add (new DraggedItem (*c));
    };

    for (auto* c : selectionManager.getSelectedObjectsOf<Clip>())
        addRecord (c);

    for (auto* cc : selectionManager.getSelectedObjectsOf<CollectionClip>())
    {
        // Marked (locked) so that the folder keeps the group together while its members move.
        if (! cc->isLocked())
        {
            cc->setLocked (true);
            draggedCollections.add (cc);
        }

        for (int i = 0; i < cc->getNumClips(); ++i)
            addRecord (cc->getClip (i));
    }

    for (auto* r : items)
        earliestStart = juce::jmin (earliestStart, r->start);

    // The anchor is the clip whose start or end is measured against the mouse and the grid. For a
    // group it is the first member; if the clicked item has no record, the last record serves.
    // With no records at all it stays null, and isAlive() then stops each step.
    Clip* anchorClip = dynamic_cast<Clip*> (item);

    if (auto* cc = dynamic_cast<CollectionClip*> (item))
        anchorClip = cc->getClip (0);

    for (int i = items.size(); --i >= 0;)
        if (items.getUnchecked (i)->clip.get() == anchorClip)
            anchor = items.getUnchecked (i);

    if (anchor == nullptr)
        anchor = items.getLast();

    if (lane != nullptr)
        mouseDownTime = lane->xToTime (e.getEventRelativeTo (lane).x);

    anchorTrackIndex = collectAllTracks (edit).indexOf (item->getTrack());
    lastMouseX = lane != nullptr ? e.getEventRelativeTo (lane).x : 0;
    lastMouseY = lane != nullptr ? e.getEventRelativeTo (lane).y : 0;

    // With Ctrl held at the press, Ctrl means copy. It must not turn snapping round as well, so
    // ctrlInvertsSnap stays false until a step sees the key released.
    copy = (mode == wholeClips && e.mods.isCtrlDown()) || mode == linkedCopy;
    // Stretching and moving automation change more than the recorded positions can put back by
    // themselves, so each of their steps first undoes the one before.
    restartEachStep = stretch || edit.automationLocked.get();
    ctrlInvertsSnap = ! copy;

    if (copy)
        makeCopies (mode == linkedCopy);
}

// Ends the gesture in a fixed order: the preview stops, the last step is replayed, the selection
// and the group locks are settled, and freezes and pending updates follow. The records are needed
// up to the end, and the hold on transport rebuilds goes last, so no rebuild meets a half-finished
// edit.
DragClipsOperation::~DragClipsOperation()
{
    if (ownsStripPreview())
        PreviewManager::getInstanceWithoutCreating()->deleteStripPreview();

    audibleTrim = false;
    auto& um = edit.getUndoManager();

    if (hasDragged && isAlive())
    {
        // Replay the last step from the initial positions, so the Edit holds one change.
        if (um.getNumActionsInCurrentTransaction() > 0)
            um.undoCurrentTransactionOnly();

        copies.clear();

        for (auto* r : items)
            r->restore();

        // The replay goes through the same undo and restore path as a restarting step, whatever
        // the mode used during the drag.
        restartEachStep = true;

        if (copy)
            makeCopies (mode == linkedCopy);

        applyStep ({ lastMouseX, lastMouseY }, lastMods, true, true);
    }
    else if (copy && um.getNumActionsInCurrentTransaction() > 0)
    {
        // A click on the bar with Ctrl moved nothing: the copies would lie unseen under their clips.
        um.undoCurrentTransactionOnly();
        copies.clear();
    }

    if (copy && hasDragged)
    {
        // The recorded clips are the ones that moved, so they become the selection and the copies
        // left behind do not. A clip in a group is represented by its group.
        selectionManager.deselectAll();

        for (auto* r : items)
        {
            TrackItem* result = r->clip.get();

            if (r->clip->isGrouped())
                if (auto* group = r->clip->getGroupClip())
                    result = group;

            selectionManager.addToSelection (result);
        }
    }

    for (auto* cc : draggedCollections)
        cc->setLocked (false);

    draggedCollections.clear();

    if (hasDragged)
        invalidateFreezes();

    // A moved audio clip's pending update (a proxy, a render) runs now rather than later.
    for (auto* r : items)
        if (auto* audio = dynamic_cast<AudioClipBase*> (r->clip.get()); audio != nullptr && audio->isUpdatePending())
            audio->expediteUpdate();

    edit.startUndoTransactionTimer();
    items.clear();
    rebuildHold = nullptr;
}

// Another strip may have taken over the preview since the press. This check keeps the operation
// from moving or deleting a preview that is no longer its own, and it does not create a manager
// just to ask.
bool DragClipsOperation::ownsStripPreview() const
{
    auto* previews = PreviewManager::getInstanceWithoutCreating();
    return previews != nullptr && component != nullptr && previews->getPreviewedStrip() == component.getComponent();
}

void DragClipsOperation::moveAudibleTrimPreview (double editTime)
{
    if (audibleTrim && ownsStripPreview())
        PreviewManager::getInstanceWithoutCreating()->startPreviewAt (editTime);
}

// Both the track a clip came from and the one it is on now have changed content. A track touched
// by several clips is handled once, and a null or non-audio track drops out at the cast.
void DragClipsOperation::invalidateFreezes()
{
    juce::Array<AudioTrack*> tracks;

    for (auto* r : items)
        for (auto* t : { r->initialTrack.get(), r->clip->getTrack() })
            if (auto* audioTrack = dynamic_cast<AudioTrack*> (t))
                tracks.addIfNotAlreadyThere (audioTrack);

    // Each walks on along the tracks its track feeds.
    for (auto* t : tracks)
        t->invalidateFreeze();
}

//==============================================================================
TempoSequence& DragClipsOperation::tempo() const   { return edit.getTempoSequence(); }
// Handlers turn a time into beats, add the shift and turn it back. At 120 bpm a shift of 2 beats
// is 1 s, and at 60 bpm it is 2 s.
double DragClipsOperation::beats (double t) const   { return tempo().timeToBeats (t); }
double DragClipsOperation::time (double b) const    { return tempo().beatsToTime (b); }

double DragClipsOperation::snapToGrid (double t, bool invert) const
{
    return viewState.getSnappedTime (t, invert);
}

// The strip, the lane or the window can go away during a drag, and the anchor may have lost its
// track. Handlers use these without checks of their own, so applyStep() asks here first.
bool DragClipsOperation::isAlive() const
{
    return component != nullptr && component->getSelectable() != nullptr && lane != nullptr && window != nullptr
            && anchor != nullptr && anchor->clip->getClipTrack() != nullptr;
}

void DragClipsOperation::makeCopies (bool linked)
{
    copies.clear();

    for (int i = items.size(); --i >= 0;)
        if (auto* c = items.getUnchecked (i)->makeCopy (linked))
            copies.add (c);

    // Copies of a collection group go to a new group of their own.
    std::map<juce::String, ProjectItemID> newGroups;

    // Copies that shared a group share one new ID: three copies from one group form one new group
    // of three. Keeping the old ID would add them to the group being dragged. Copies without a
    // group stay ungrouped.
    for (auto* c : copies)
    {
        const auto oldGroup = c->getGroupID();

        if (! oldGroup.isValid())
            continue;

        auto found = newGroups.find (oldGroup.toString());

        if (found == newGroups.end())
            found = newGroups.emplace (oldGroup.toString(), edit.createNewProjectItemID()).first;

        c->setGroupID (found->second);
    }
}

//==============================================================================
bool DragClipsOperation::autoScroll (int x, int yInStack)
{
    // Slipping moves the contents inside clips that stay in place, so the view does not scroll.
    // The width check also covers a lane that is not laid out yet.
    if (mode == slipContents || lane == nullptr || lane->getWidth() <= 0)
        return false;

    // Up or down by a row at most every 200 ms; marker clips stay on their pinned track.
    const auto now = clock != nullptr ? clock() : juce::Time::getMillisecondCounter();
    auto& stack = window->getTrackStack();
    const int stackHeight = stack.getHeight();
    bool scrolled = false;

    if (dynamic_cast<MarkerTrack*> (anchor->initialTrack.get()) == nullptr && now - lastVerticalScrollTime > (juce::uint32) verticalScrollIntervalMs
         && (yInStack < autoScrollMargin || yInStack >= stackHeight - autoScrollMargin))
    {
        const double rowHeight = juce::jmax (1, lane->getHeight());
        // The list moves down to show a track above the top, up for one below the bottom.
        viewState.scrollTracksVertically (yInStack < autoScrollMargin ? rowHeight : -rowHeight, stackHeight);
        lastVerticalScrollTime = now;
        scrolled = true;
    }

    // The horizontal scroll is called first, because the other order would skip it whenever the
    // tracks had just scrolled vertically.
    return lane->scrollTimeIfNearEdge (x, autoScrollMargin) || scrolled;
}

// Counts how many tracks the mouse is from the track of the clicked item: from index 3 to a row
// with index 5 gives 2. Over no row, or with an unknown track, the last count stays, so clips do
// not jump back when the mouse leaves the rows.
int DragClipsOperation::trackDeltaAt (juce::Point<int> inStack)
{
    auto& stack = window->getTrackStack();

    if (auto* row = stack.findTrackComponentAt (inStack.x, inStack.y))
    {
        const int index = collectAllTracks (edit).indexOf (&row->getTrack());

        if (index >= 0 && anchorTrackIndex >= 0)
            lastTrackDelta = index - anchorTrackIndex;
    }

    return lastTrackDelta;
}

int DragClipsOperation::findTargetTrackIndex (const DraggedItem& r, int trackDelta, const juce::Array<Track*>& tracks) const
{
    // A track that is not in the list gives -1. The caller's lookup of that index yields null, and
    // the clip stays on the track it is on.
    const int initial = tracks.indexOf (r.initialTrack.get());

    if (initial < 0 || tracks.isEmpty())
        return initial;

    // From the wanted track back towards the clip's own one, the first that takes the clip.
    for (int d = trackDelta;; d += (d > 0 ? -1 : 1))
    {
        // The limit keeps the search inside the list. With 4 tracks, a clip from index 2 and a
        // delta of 3, the tries at 3, 2 and 1 all look at index 3; at 0 the clip keeps index 2
        // without a test, so the loop always ends.
        const int index = juce::jlimit (0, tracks.size() - 1, initial + d);
        auto* t = tracks.getUnchecked (index);

        if (d == 0 || (r.clip->isSuitableForTrack (*t) && ! t->isHidden()))
            return d == 0 ? initial : index;
    }
}

//==============================================================================
juce::String DragClipsOperation::drag (const juce::MouseEvent& e, bool force)
{
    if (! isAlive())
        return {};

    return applyStep (e.getEventRelativeTo (lane).getPosition(), e.mods, force, false);
}

// Performs one step: works out times and snapping from the mouse and the modifier keys, undoes the
// last step where the mode needs it, and calls the handler. Returns the text for the anchor's
// shift, or an empty string if nothing was done, the mode is unknown or the clips are being
// stretched.
juce::String DragClipsOperation::applyStep (juce::Point<int> inLane, juce::ModifierKeys mods, bool force, bool replay)
{
    if (! isAlive())
        return {};

    const int x = inLane.x, y = inLane.y;
    auto& stack = window->getTrackStack();

    Times t;
    // A replay repeats the last step's times and tracks: the view or the rows may have moved since.
    t.trackDelta = replay ? lastTrackDelta : trackDeltaAt (stack.getLocalPoint (lane.getComponent(), inLane));
    const bool scrolled = ! replay && autoScroll (x, stack.getLocalPoint (lane.getComponent(), inLane).y);

    // An unmoved mouse means an unchanged result, so the step is skipped. After a scroll the same
    // pixel stands for another time or track, and restarting modes and forced steps also go on.
    if (x == lastMouseX && y == lastMouseY && ! scrolled && ! restartEachStep && ! force)
        return {};

    // These values are what the destructor replays, so each step that goes on must store them.
    lastMouseX = x;
    lastMouseY = y;
    lastMods = mods;
    hasDragged = true;
    component->toFront (false);

    // The mouse time is taken from the last real step in a replay, because a scroll since then
    // would give the same pixel another time.
    const auto timeAtMouse = replay ? lastTimeAtMouse : lane->xToTime (x);
    lastTimeAtMouse = timeAtMouse;
    t.x = x;
    t.deltaTime = timeAtMouse - mouseDownTime;
    t.deltaBeats = beats (timeAtMouse) - beats (mouseDownTime);

    if (! mods.isCtrlDown())
        ctrlInvertsSnap = true;

    // With snapping switched on, Ctrl turns it off for this step; with snapping off, Ctrl turns it
    // on. The handlers pass invertSnap on so that the view state snaps by the same rule.
    invertSnap = ctrlInvertsSnap && mods.isCtrlDown();
    t.gridSnap = viewState.isSnapping() != invertSnap;
    t.shift = mods.isShiftDown();

    // Alt gives clip snapping exactly when grid snapping is off. Without Alt, clip snapping joins
    // grid snapping if the user setting allows it and Shift is up.
    if (mods.isAltDown())
        t.clipSnap = ! t.gridSnap;
    else
        t.clipSnap = t.gridSnap && ! t.shift
                      && static_cast<bool> (GlobalFunctions::getUserSetting (SettingKeys::snapToNeighbouringClips));

    t.minLength = lane->getWidth() > 0 ? lane->getVisibleLength() * minLengthPixels / lane->getWidth() : 0.0;

    auto& um = edit.getUndoManager();

    if (restartEachStep && um.getNumActionsInCurrentTransaction() > 0)
    {
        // The undo also removes the copies from the Edit, so the list is emptied and they are made
        // again before the handler runs.
        um.undoCurrentTransactionOnly();
        copies.clear();

        if (copy)
            makeCopies (mode == linkedCopy);
    }

    double offset = 0.0;

    if (stretch)
    {
        // This compares the order of the modes: those after slipContents stretch the end, the
        // others the start. Reordering the modes would change which edge moves.
        stretchTrackItems (mode > slipContents, t);
        return {};
    }

    switch (mode)
    {
        case startKeepContents:                 offset = dragStarts (false, t); break;
        case startWithContents: case plainStart: offset = dragStarts (true, t); break;
        case bothEdges:                         offset = dragEdges (t); break;
        case slipContents:                      offset = dragContents (t); break;
        case endWithContents:                   offset = dragEnds (true, t); break;
        case endKeepSync: case plainEnd:        offset = dragEnds (false, t); break;
        case linkedCopy: case wholeClips:       offset = dragEntireTrackItems (t); break;
        default:                                return {};
    }

    return formatOffset (offset);
}

juce::String DragClipsOperation::formatOffset (double offsetBeats) const
{
    // The shift is applied at the anchor's start to get seconds, since the length of a beat
    // depends on the position. The small threshold keeps a rounding remainder of the conversion
    // from showing as a minus sign.
    const auto delta = time (beats (anchor->start) + offsetBeats) - anchor->start;
    const auto text = getTimeText (edit.getTimecodeFormat(), tempo(), true, std::abs (delta));
    return (delta < -1.0e-9 ? "-" : "+") + text;
}

//==============================================================================
void DragClipsOperation::setNewPosition (DraggedItem& r, double offset)
{
    auto& clip = *r.clip;
    const auto newStart = limitTime (time (beats (r.start) + offset));
    auto newEnd = time (beats (r.start + r.length) + offset);
    newEnd = limitTime (juce::jmin (newEnd, newStart - r.offset + r.maximumLength));

    // Audio that does not follow the tempo keeps its length and offset in seconds, whatever the
    // tempo is at the new place.
    if (auto* audio = dynamic_cast<AudioClipBase*> (&clip); audio != nullptr && ! audio->getAutoTempo())
    {
        clip.setPosition (newStart, clip.getLength(), clip.getOffset());
        return;
    }

    if (dynamic_cast<MidiClip*> (&clip) != nullptr)
    {
        // The same number of beats stays before the start.
        const auto offsetBeats = beats (r.start) - beats (r.start - r.offset);
        const auto newOffset = juce::jmax (0.0, newStart - time (beats (newStart) - offsetBeats));
        clip.setPosition (newStart, juce::jmax (0.0, newEnd - newStart), newOffset);
        return;
    }

    clip.setPosition (newStart, juce::jmax (0.0, newEnd - newStart), clip.getOffset());
}

double DragClipsOperation::dragEntireTrackItems (const Times& t)
{
    double offset = 0.0;

    // With Shift held the time shift stays 0, so the clips change tracks without moving in time.
    if (! t.shift)
    {
        if (t.gridSnap)
        {
            // One clip lands on the grid itself, while several move by a snapped distance and keep
            // their places relative to the grid. With whole-second snapping, a start at 1.3 s
            // dragged by 0.9 s goes to 2.0 s alone, but to 2.3 s as part of a selection.
            if (items.size() == 1)
                offset = beats (snapToGrid (anchor->start + t.deltaTime, invertSnap)) - beats (anchor->start);
            else
                offset = beats (anchor->start + snapToGrid (t.deltaTime, invertSnap)) - beats (anchor->start);
        }
        else
        {
            offset = beats (juce::jmax (anchor->start + t.deltaTime, 0.0)) - beats (anchor->start);
        }

        if (t.clipSnap)
            offset = snapToOtherClips (offset, t.trackDelta, true, true);
    }

    // The earliest clip stops at 0; the others keep their spacing.
    offset = juce::jmax (offset, beats (0.0) - beats (earliestStart));

    const auto tracks = collectAllTracks (edit);
    juce::Array<TrackSection> sections;
    const bool automationLocked = edit.automationLocked.get();
    DraggedItem* lastMoved = nullptr;

    for (auto* r : items)
    {
        if (restartEachStep)
            r->restore();

        // The target is counted from the track at the press, so repeated steps with the same delta
        // give the same track.
        const int target = findTargetTrackIndex (*r, t.trackDelta, tracks);
        setNewPosition (*r, offset);

        if (auto* targetTrack = tracks[target]; targetTrack != nullptr && targetTrack != r->clip->getTrack())
            r->clip->moveToTrack (*targetTrack);

        lastMoved = r;

        if (automationLocked)
        {
            // The section describes the range the clip had at the press, because that is where the
            // automation to be moved still lies.
            TrackSection section;
            section.start = r->start;
            section.end = r->start + r->length;
            section.sourceTrack = r->initialTrack;
            section.destTrack = r->clip->getTrack() != nullptr ? r->clip->getTrack() : r->initialTrack.get();
            sections.add (section);
        }
    }

    // This runs once, after all the clips have moved. The sections share one shift in seconds,
    // taken from the last clip handled.
    if (! sections.isEmpty() && lastMoved != nullptr)
        moveAutomationForTrackSections (sections, copy, lastMoved->clip->getStart() - lastMoved->start);

    moveAudibleTrimPreview (anchor->clip->getStart());
    return offset;
}

// Moves the start of each clip while its end stays. With moveContents the contents travel with the
// edge, otherwise they keep their place in time.
double DragClipsOperation::dragStarts (bool moveContents, const Times& t)
{
    const auto& a = *anchor;
    const auto anchorEnd = a.start + a.length;
    auto newStart = t.gridSnap ? snapToGrid (a.start + t.deltaTime, invertSnap) : juce::jmax (a.start + t.deltaTime, 0.0);
    // The smaller of the two lengths is used, so a clip already shorter than the minimum is not
    // forced to grow.
    newStart = juce::jmin (newStart, anchorEnd - juce::jmin (t.minLength, a.length));
    // The start cannot go further back than the source reaches. For a clip from 10 to 14 s with an
    // offset of 1 s and a maximum of 8 s, that is 14 - 7 = 7 s when the contents move and 10 - 1 =
    // 9 s when they stay.
    newStart = juce::jmax (newStart, moveContents ? anchorEnd - (a.maximumLength - a.offset) : a.start - a.offset);

    auto offset = beats (newStart) - beats (a.start);

    if (t.clipSnap)
        offset = snapToOtherClips (offset, 0, true, false);

    for (int i = items.size(); --i >= 0;)
    {
        auto& r = *items.getUnchecked (i);

        if (restartEachStep)
            r.restore();

        auto s = juce::jmin (time (beats (r.start) + offset), r.clip->getEnd() - juce::jmin (t.minLength, r.length));

        if (! moveContents)
            s = juce::jmax (s, r.start - r.offset);

        r.clip->setStart (limitTime (s), ! moveContents, false);
    }

    moveAudibleTrimPreview (anchor->clip->getStart());
    return offset;
}

double DragClipsOperation::dragEnds (bool moveContents, const Times& t)
{
    const auto& a = *anchor;
    const auto anchorEnd = a.start + a.length;
    // Gives the latest end the source allows. For a start of 10 s, a length of 4 s, an offset of 1
    // s and a maximum of 8 s, it is 15 s when the contents move, as the offset is used up, and 17
    // s when they stay.
    auto upper = [moveContents] (const DraggedItem& r)
    {
        return moveContents ? r.start + juce::jmin (r.offset + r.length, r.maximumLength)
                            : r.start + r.maximumLength - r.offset;
    };

    auto newEnd = t.gridSnap ? snapToGrid (anchorEnd + t.deltaTime, invertSnap) : juce::jmax (anchorEnd + t.deltaTime, 0.0);
    newEnd = juce::jmax (newEnd, a.start + juce::jmin (t.minLength, a.length));
    newEnd = juce::jmin (newEnd, upper (a));

    auto offset = beats (newEnd) - beats (anchorEnd);

    if (t.clipSnap)
        offset = snapToOtherClips (offset, 0, false, true);

    for (int i = items.size(); --i >= 0;)
    {
        auto& r = *items.getUnchecked (i);

        if (restartEachStep)
            r.restore();

        auto end = time (beats (r.start + r.length) + offset);
        // The limit of the source is applied last, so it wins over the minimum length if the two
        // conflict.
        end = juce::jmin (juce::jmax (end, r.clip->getStart() + juce::jmin (t.minLength, r.length)), upper (r));
        r.clip->setEnd (limitTime (end), ! moveContents);
    }

    return offset;
}

// Slides both edges together over contents that stay in place, so that another part of the source
// shows through.
double DragClipsOperation::dragEdges (const Times& t)
{
    const auto& a = *anchor;
    double offset;

    if (t.gridSnap)
        offset = items.size() == 1 ? beats (snapToGrid (a.start + t.deltaTime, invertSnap)) - beats (a.start)
                                   : beats (a.start + snapToGrid (t.deltaTime, invertSnap)) - beats (a.start);
    else
        offset = beats (juce::jmax (a.start + t.deltaTime, 0.0)) - beats (a.start);

    if (t.clipSnap)
        offset = snapToOtherClips (offset, 0, true, true);

    for (auto* r : items)
    {
        if (restartEachStep)
            r->restore();

        // The source's beginning is the fixed point. With a start of 10 s, a length of 4 s, an
        // offset of 1 s and a maximum of 8 s, it lies at 9 s and the start can move between 9 and
        // 13 s. The inner jmax() keeps the upper limit from falling below the lower one.
        const auto sourceStart = r->start - r->offset;
        const auto newStart = juce::jlimit (sourceStart, sourceStart + juce::jmax (r->maximumLength - r->length, 0.0),
                                            time (beats (r->start) + offset));
        r->clip->setStart (limitTime (newStart), true, true);

        const auto initialEnd = r->start + r->length;
        const auto newEnd = juce::jmin (time (beats (initialEnd) + offset), sourceStart + r->maximumLength);

        if (std::abs (newEnd - initialEnd) > 0.001)
            r->clip->setEnd (limitTime (newEnd), true);
    }

    moveAudibleTrimPreview (anchor->clip->getStart());
    return offset;
}

// Shifts the contents under edges that stay where they are, by changing the offset alone unless
// the source is too short for the length.
double DragClipsOperation::dragContents (const Times& t)
{
    const auto& a = *anchor;
    double offset;

    if (t.gridSnap)
    {
        offset = beats (snapToGrid (a.start + t.deltaTime, invertSnap)) - beats (a.start);
    }
    else
    {
        // Without the grid, the distance is turned into beats around the middle of the clip, so
        // the tempo there decides how far the contents slip.
        const auto middle = a.start + a.length * 0.5;
        offset = beats (middle + t.deltaTime) - beats (middle);
    }

    for (auto* r : items)
    {
        if (restartEachStep)
            r->restore();

        // Dragging to the right brings the source's beginning later and makes the offset smaller:
        // at a start of 10 s and an offset of 2 s, a slip of 0.5 s gives 1.5 s. The offset stops
        // at 0 and where the clip's end would pass the end of the source.
        const auto newSourceStart = time (beats (r->start - r->offset) + offset);
        auto newOffset = r->start - newSourceStart;
        newOffset = newOffset < 0.0 ? 0.0 : juce::jmin (newOffset, juce::jmax (r->maximumLength - r->length, 0.0));
        r->clip->setPosition (r->clip->getStart(), juce::jmin (r->maximumLength - newOffset, r->length), newOffset);
    }

    return offset;
}

void DragClipsOperation::stretchTrackItems (bool isEnd, const Times& t)
{
    const auto& a = *anchor;

    // The length is the divisor of the factor below, so an anchor of length 0 cannot be stretched.
    if (! (a.length > 0.0))
        return;

    const auto fixed = isEnd ? a.start : a.start + a.length;
    const auto edge = isEnd ? a.start + a.length : a.start;
    auto moved = t.gridSnap ? snapToGrid (edge + t.deltaTime, invertSnap) : juce::jmax (edge + t.deltaTime, 0.0);

    if (t.clipSnap)
        moved = time (beats (edge) + snapToOtherClips (beats (moved) - beats (edge), 0, ! isEnd, isEnd));

    if (moved == fixed)
        return;

    // The factor compares the new distance from the fixed edge with the recorded length: a 4 s
    // clip pulled to 6 s gives 1.5. An edge dragged past the fixed one still gives a positive
    // factor, and the limits bound extreme drags.
    const auto factor = juce::jlimit (0.01, 10.0, std::abs (moved - fixed) / a.length);

    for (auto* r : items)
    {
        if (restartEachStep)
            r->restore();

        // The clips share the anchor's fixed point and factor. Since the factor refers to the
        // length at the press, each clip has to be restored first or the stretches would multiply.
        r->clip->rescale (fixed, factor);
    }
}

// Adjusts a shift so that a dragged edge meets the opposite edge of a neighbour: ends meet starts
// and starts meet ends. Selected items are no targets, as they may be moving too. Without a
// neighbour in reach the shift comes back unchanged.
double DragClipsOperation::snapToOtherClips (double offset, int trackDelta, bool snapStarts, bool snapEnds) const
{
    const auto tracks = collectAllTracks (edit);
    double best = offset;
    bool found = false;

    for (auto* r : items)
    {
        const int initial = tracks.indexOf (r->initialTrack.get());

        if (initial < 0)
            continue;

        auto* track = tracks.getUnchecked (juce::jlimit (0, tracks.size() - 1, initial + trackDelta));
        const auto movedStart = time (beats (r->start) + offset);
        const auto movedEnd = time (beats (r->start + r->length) + offset);
        // Starting at twice the tolerance means that a search without a match fails the test
        // below. The distance keeps its sign, positive for a later neighbour.
        double bestDistance = 2.0 * snapTolerance, from = 0.0;

        for (int i = 0; i < track->getNumTrackItems(); ++i)
        {
            auto* other = track->getTrackItem (i);

            if (other == r->clip.get() || selectionManager.isSelected (other))
                continue;

            if (snapEnds && std::abs (other->getStart() - movedEnd) < std::abs (bestDistance))
            {
                bestDistance = other->getStart() - movedEnd;
                from = movedEnd;
            }

            if (snapStarts && std::abs (other->getEnd() - movedStart) < std::abs (bestDistance))
            {
                bestDistance = other->getEnd() - movedStart;
                from = movedStart;
            }
        }

        if (std::abs (bestDistance) < snapTolerance)
        {
            // The correction is measured in beats at the edge that snaps. At 120 bpm, an end at
            // 7.95 s near a start at 8 s adds 0.1 beats. If several clips find a neighbour, the
            // smallest resulting shift is used for them all.
            const auto corrected = offset + beats (from + bestDistance) - beats (from);

            if (! found || std::abs (corrected) < std::abs (best))
                best = corrected;

            found = true;
        }
    }

    return best;
}
