/*
 * Moves the selected time signatures and pitch changes as the user drags one of them. The first
 * step past the drag threshold opens an undo transaction and records where the item started. Each
 * step then undoes the one before it, snaps the new position and applies the whole offset again
 * through moveSelectedItems. The dragging flag is set from that first step until mouseUp.
 */
#include "DraggableTrackItemComponent.h"
#include "../TrackComponentHolder.h"
#include "../TrackItemHolder.h"
#include "../../ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_PitchSetting.h>
#include <fervaline_engine/model/tempo/fervaline_TimeSigSetting.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

DraggableTrackItemComponent::DraggableTrackItemComponent (TrackItem& i, SelectionManager& sm)
    : TrackItemComponent (i, sm, false)
{
}

DraggableTrackItemComponent::~DraggableTrackItemComponent() = default;

juce::Rectangle<int> DraggableTrackItemComponent::drawStartLine (juce::Graphics& g)
{
    g.setColour (isItemSelected() ? red : textColour);
    auto area = getLocalBounds();
    g.fillRect (area.removeFromLeft (1));
    return area.withTrimmedLeft (1);
}

void DraggableTrackItemComponent::mouseDown (const juce::MouseEvent& e)
{
    if (beginGesture (e))
        return;

    SelectableComponent::userPressedMouse (e);

    // Still set only when no mouseUp ended the last drag; the new transaction keeps that drag's
    // steps apart from what follows.
    if (dragging)
    {
        dragging = false;
        item->edit.getUndoManager().beginNewTransaction();
    }

    letInsertPointFollowSelection();
}

void DraggableTrackItemComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (passToMarquee (e, false))
        return;

    auto* lane = getLane();

    if (e.getDistanceFromDragStart() <= dragThreshold || lane == nullptr)
        return;

    auto& edit = item->edit;
    auto& tempo = edit.getTempoSequence();
    auto& undo = edit.getUndoManager();
    // Measured in the lane, because the item itself can move during the drag, and read before the
    // undo below can shift it.
    const int xInLane = e.getEventRelativeTo (lane).x;

    if (! dragging)
    {
        // Without its own transaction, the undo below would also take back edits made before the
        // drag.
        undo.beginNewTransaction();
        dragging = true;
        mouseDownX = juce::roundToInt (e.mouseDownPosition.x);
        const int downXInLane = juce::roundToInt (lane->getLocalPoint (this, e.mouseDownPosition).x);
        // This is the item's left edge, not the mouse: grabbed 6 pixels in at lane x 206, it
        // starts from x 200.
        dragStartBeat = tempo.timeToBeats (lane->xToTime (downXInLane - mouseDownX));
    }

    // Each step starts from the positions before the gesture.
    if (undo.getNumActionsInCurrentTransaction() > 0)
        undo.undoCurrentTransactionOnly();

    auto& view = lane->getEditViewState();
    const auto t = view.getSnappedTime (lane->xToTime (xInLane - mouseDownX), false);
    moveSelectedItems (tempo.timeToBeats (t) - dragStartBeat);

    if (t - 2.0 < view.viewLeft.get() || t + 2.0 > view.viewRight.get())
        view.ensureTimeVisible (t);

    // Repeats the drag event every 40 ms while the mouse rests, so scrolling continues at the
    // view's edge.
    juce::Desktop::getInstance().beginDragAutoRepeat (40);
}

void DraggableTrackItemComponent::moveSelectedItems (double deltaBeats)
{
    auto& edit = item->edit;
    auto& tempo = edit.getTempoSequence();

    for (auto* ts : selectionManager.getSelectedObjectsOf<TimeSigSetting>())
    {
        const int index = tempo.indexOfTimeSig (ts);

        // The time signature at index 0 stays put; the others move by whole beats, so 1.6 becomes
        // 2.
        if (index > 0)
            tempo.moveTimeSigStart (index, juce::roundToInt (deltaBeats));
    }

    auto& pitches = edit.getPitchSequence();

    // The pitch at index 0 stays put too, and the others stop at beat 0.
    for (auto* p : selectionManager.getSelectedObjectsOf<PitchSetting>())
        if (pitches.getNumPitches() > 0 && pitches.getPitch (0) != p)
            p->setStartBeat (juce::jmax (0.0, p->getStartBeat() + deltaBeats));
}

void DraggableTrackItemComponent::mouseUp (const juce::MouseEvent& e)
{
    passToMarquee (e, true);
    dragging = false;
}
