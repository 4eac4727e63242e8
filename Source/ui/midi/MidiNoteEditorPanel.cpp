/*
 * Draws a MIDI clip's notes over a key and beat grid and turns mouse gestures into note edits,
 * with a set of handlers for each tool. A press stores the note, the beat and the selected notes'
 * values; each drag event then works out its result from those stored values, not from the last
 * event, so offsets don't add up. Mouse x is relative to the panel, so getX() is added before
 * asking the strip for a beat and taken off again after asking it for an x. The panel also owns
 * the automation lane of one note, which it places near that note's row and replaces when another
 * note is shown.
 */
#include "MidiNoteEditorPanel.h"
#include "../ColourVariables.h"
#include "../edit/StripWindow.h"
#include "../edit/TrackItemHolder.h"
#include "../edit/TrackComponent.h"
#include "MidiPopoutKeyboard.h"
#include "../../misc/UserSettings.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_SelectionManagerMidiHost.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_SnapGridIterator.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include <map>

using namespace fervaline_engine;

namespace
{
    // Select and line drags begin once the mouse is more than this many pixels from the press; at
    // exactly 4 it is still a click.
    constexpr int dragStartDistance = 4;
    constexpr int autoRepeatMs = 15;
    constexpr int laneScrollMargin = 8;
}

// The track stays null when the clip isn't on an AudioTrack. The panel then plays no guide notes
// and leaves out the key rows and beat lines, but still draws the notes.
MidiNoteEditorPanel::MidiNoteEditorPanel (MidiToolStatus& status, MidiStrip& s, SelectionManager& sm)
    : MidiEditorWindowBase (status, s, sm),
      track (dynamic_cast<AudioTrack*> (s.getMidiClip().getTrack()))
{
    status.addListener (this);
    s.addListener (this);
}

MidiNoteEditorPanel::~MidiNoteEditorPanel()
{
    // Goes first, because the lane's destructor still looks its note up through the strip and may
    // remove an empty list with an undo step.
    automationLane = nullptr;
    getStrip().removeListener (this);
    getToolStatus().removeListener (this);
}

MidiList& MidiNoteEditorPanel::getNotes() const
{
    return getStrip().getMidiClip().getCurrentTakeList();
}

void MidiNoteEditorPanel::toolPropertyChanged (MidiToolStatus&)
{
    if (isVisible())
        getStrip().layoutEditorPanels();

    // The keys end where this panel ends.
    if (auto* keyboard = getPopoutKeyboard())
        keyboard->resized();
}

//==============================================================================
int MidiNoteEditorPanel::getNoteRowHeight() const
{
    // Never below 1, so the sizes worked out from it, such as the lane's ten rows, can't come to
    // zero.
    if (auto* row = getStrip().getTrackComponent())
        return juce::jmax (1, row->getNoteHeight());

    return 1;
}

int MidiNoteEditorPanel::yToNoteNumber (int py) const
{
    if (auto* row = getStrip().getTrackComponent())
        return row->getNoteNumberForY (row->getLocalPoint (this, juce::Point<int> (0, py)).y);

    return 0;
}

// Gives the bottom edge of the note's row, which hit tests, painting and lane layout all count on.
// With 12-pixel rows, if note 60 gives 200 then note 61 gives 188, and note 60 fills the space
// from 188 to 200.
int MidiNoteEditorPanel::noteNumberToY (int note) const
{
    if (auto* row = getStrip().getTrackComponent())
        return getLocalPoint (row, juce::Point<int> (0, row->getYForNoteNumber (note))).y;

    return 0;
}

// Tests the quantised times, which are also the ones drawn. Both ends count as inside, so where
// two notes of one pitch meet at a beat, the one earlier in the list is returned.
MidiNote* MidiNoteEditorPanel::findNoteAt (int px, int py) const
{
    const int note = yToNoteNumber (py);
    const double beat = getStrip().xToBeat (px + getX(), true);
    const auto& clip = getStrip().getMidiClip();

    for (auto* n : getNotes().getNotes())
        if (n->getNoteNumber() == note && n->getQuantisedStartBeat (&clip) <= beat && beat <= n->getQuantisedEndBeat (&clip))
            return n;

    return nullptr;
}

// Collects notes that overlap the region; one that merely touches its edge stays out. A row from y
// 190 to 200 is hit by a region starting at y 199 but not by one starting at 200. The list is
// walked backwards, so the result is in reverse order.
void MidiNoteEditorPanel::findNotesInRegion (juce::Array<MidiNote*>& found, int px, int py, int w, int h) const
{
    found.clearQuick();
    const auto& clip = getStrip().getMidiClip();
    const double startBeat = getStrip().xToBeat (px + getX(), true);
    const double endBeat = getStrip().xToBeat (px + w + getX(), true);
    const int rowHeight = getNoteRowHeight();
    auto& notes = getNotes().getNotes();

    for (int i = notes.size(); --i >= 0;)
    {
        auto* n = notes.getUnchecked (i);

        if (n->getQuantisedEndBeat (&clip) > startBeat && n->getQuantisedStartBeat (&clip) < endBeat)
        {
            const int r = noteNumberToY (n->getNoteNumber());

            if (py < r && r - rowHeight < py + h)
                found.add (n);
        }
    }
}

// The grabbed note is kept as its state and looked up at each use, so no pointer to it has to
// outlive a mouse event.
MidiNote* MidiNoteEditorPanel::getDragNote() const
{
    return dragNote.isValid() ? getNotes().getNoteFor (dragNote) : nullptr;
}

void MidiNoteEditorPanel::playGuideNote (const MidiNote& note)
{
    if (track == nullptr)
        return;

    auto& clip = getStrip().getMidiClip();
    // Channel 1 stands in when the clip has no takes, so that the take list is only asked for when
    // there is one.
    const int channel = clip.getNumTakes (true) > 0 ? clip.getCurrentTakeList().getMidiChannel() : 1;
    track->playGuideNote (note.getNoteNumber(), channel, note.getVelocity(), &clip, false);
}

//==============================================================================
MidiNote* MidiNoteEditorPanel::addNoteAt (int px, int py)
{
    auto& status = getToolStatus();
    // Snaps down, so the note starts on the grid line before the mouse: on a one-beat grid a click
    // at beat 2.8 gives a start of 2.
    const double start = getStrip().snapBeatDown (getStrip().xToBeat (px + getX(), true), false);

    return getNotes().addNote (yToNoteNumber (py), status.getVelocity(), status.getColour(), getUndoManager(),
                               start, status.getNoteLengthBeats());
}

// Handles the press for the pencil, and for the select tool when it lands on a note. It finds or
// creates the note, selects it, picks the drag mode from the mouse position and modifier keys, and
// last stores the values the drag starts from. The selection must be settled before those values
// are taken.
void MidiNoteEditorPanel::dragBehaviourSelector (const juce::MouseEvent& e)
{
    juce::Desktop::getInstance().beginDragAutoRepeat (autoRepeatMs);
    downNote = yToNoteNumber (e.y);
    downBeat = getStrip().xToBeat (e.x + getX(), true);

    auto* note = findNoteAt (e.x, e.y);
    noteCreated = note == nullptr;

    if (note != nullptr)
        dragNoteStartBeat = note->getStartBeat();
    else if ((note = addNoteAt (e.x, e.y)) != nullptr)
        dragNoteStartBeat = note->getStartBeat();

    if (note == nullptr)
        return;

    dragNote = note->state;

    // A new note was just made from the tool's settings, so only an existing one has anything to
    // pass back to them.
    if (! noteCreated)
        getToolStatus().setFromNote (note);

    playGuideNote (*note);

    // The flag tells mouseUpPencil that this press has already changed the selection. Without it,
    // a Ctrl-click on an unselected note would select it here and deselect it again on release.
    if (! getStrip().isNoteSelected (note))
    {
        selectedOnPress = true;
        getStrip().selectNote (note, e.mods.isAnyModifierKeyDown());
    }

    auto& strip = getStrip();
    const double sx = strip.beatToX (note->getQuantisedStartBeat (&strip.getMidiClip()), true) - getX();
    const double ex = strip.beatToX (note->getQuantisedEndBeat (&strip.getMidiClip()), true) - getX();
    const double w = ex - sx;
    const bool ctrl = e.mods.isCtrlDown(), shift = e.mods.isShiftDown();
    dragMode = NoteDragMode::none;

    // Take a note drawn from x 100 to 140 and an edgeReach of 5. A plain press at 120 moves it,
    // one at 137 resizes the end, and Ctrl at 103 resizes the start. Ctrl at 120 matches nothing
    // here and becomes a copy below. Notes too narrow to have separate edges get move for now.
    if (! shift)
    {
        if (w < minWidthForResizing || (sx <= e.x && e.x < ex - edgeReach && ! ctrl))
            dragMode = NoteDragMode::move;
        else if (e.x <= sx + edgeReach && ctrl)
            dragMode = NoteDragMode::resizeStart;
        else if (e.x >= ex - edgeReach)
            dragMode = NoteDragMode::resizeEnd;
    }

    // Narrow notes come through here even though they have a mode, so that Shift and Ctrl can
    // still turn the move into a velocity change or a copy. A new note also moves when its snapped
    // position doesn't lie under the mouse.
    if (dragMode == NoteDragMode::none || w < minWidthForResizing)
    {
        if (shift)
            dragMode = NoteDragMode::setVelocity;
        else if (ctrl)
            dragMode = NoteDragMode::copy;
        else if (noteCreated)
            dragMode = NoteDragMode::move;
    }

    // Entry k belongs to selected note k, and performNoteDrag pairs them by that index, so both
    // must keep the selection's order for the whole drag.
    atPress.clearQuick();

    if (dragMode != NoteDragMode::none)
        for (auto* n : strip.getSelectedNotes())
            atPress.add ({ n->getStartBeat(), n->getLengthBeats(), n->getNoteNumber() });
}

bool MidiNoteEditorPanel::hasMovedSincePress (const juce::MouseEvent& e) const
{
    return e.getPosition() != e.getMouseDownPosition();
}

double MidiNoteEditorPanel::getDragOffsetBeats (const juce::MouseEvent& e) const
{
    // With the mouse back on the pixel of the press the offset is 0, which puts moved notes back
    // at their starting values.
    if (dragMode == NoteDragMode::none || ! hasMovedSincePress (e))
        return 0.0;

    auto* view = getStrip().getEditViewState();
    auto& clip = getStrip().getMidiClip();

    if (view == nullptr)
        return 0.0;

    const bool ctrl = e.mods.isCtrlDown();
    const double d = getStrip().xToBeat (e.x + getX(), true) - downBeat;
    auto& tempo = clip.edit.getTempoSequence();
    // Snaps the size of the offset and puts the sign back afterwards, so that left and right
    // behave alike: on a one-beat grid at a steady tempo, 1.2 becomes 1 and -1.2 becomes -1.
    double f = tempo.timeToBeats (view->getSnappedTime (tempo.beatsToTime (std::abs (d)), ctrl));
    f = d < 0.0 ? -f : f;

    // Ctrl reverses the snap setting: it turns snapping off when it is on, and on when it is off.
    const bool snapping = view->isSnapping() != ctrl;

    // Here the grabbed note's new start is snapped instead of the distance, so an off-grid note
    // lands on the grid. A start of 1.3 dragged by 0.6 comes to 1.9; if that snaps to 2, the
    // offset is 0.7, and the other selected notes move by the same 0.7. Resizing the end keeps the
    // snapped distance from above.
    if (snapping && (dragMode == NoteDragMode::move || dragMode == NoteDragMode::copy || dragMode == NoteDragMode::resizeStart))
        f = clip.timeToBeatPosition (view->getSnappedTime (clip.getTimeOfContentBeat (dragNoteStartBeat + d), ctrl))
              - dragNoteStartBeat;

    return f;
}

void MidiNoteEditorPanel::performNoteDrag (NoteDragMode mode, const juce::MouseEvent& e)
{
    if (findParentComponentOfClass<StripWindow>() == nullptr)
        return;

    auto& strip = getStrip();
    auto* um = getUndoManager();
    const double f = getDragOffsetBeats (e);
    auto selected = strip.getSelectedNotes();
    // The selection may no longer have the size it had at the press, so the loops stop at the
    // shorter of the two lists.
    const int count = juce::jmin (selected.size(), atPress.size());

    switch (mode)
    {
        case NoteDragMode::move:
        {
            int lowest = 127, highest = 0;

            for (int k = 0; k < count; ++k)
            {
                lowest = juce::jmin (lowest, atPress.getReference (k).note);
                highest = juce::jmax (highest, atPress.getReference (k).note);
            }

            // The shift is limited for the group as a whole, which keeps the intervals between
            // notes. With notes 60 and 120 dragged up by 10, the limit is 127 - 120 = 7, so they
            // become 67 and 127.
            const int n = count > 0 ? juce::jlimit (-lowest, 127 - highest, yToNoteNumber (e.y) - downNote) : 0;
            auto* grabbed = getDragNote();
            // Remembered so that the guide note sounds just when this event changes the pitch, not
            // on each sideways movement.
            const int grabbedNoteBefore = grabbed != nullptr ? grabbed->getNoteNumber() : -1;

            for (int k = 0; k < count; ++k)
            {
                const auto& p = atPress.getReference (k);
                selected.getUnchecked (k)->setStartAndLength (p.start + f, p.length, um);
                selected.getUnchecked (k)->setNoteNumber (p.note + n, um);
            }

            if (grabbed != nullptr && strip.isNoteSelected (grabbed) && grabbed->getNoteNumber() != grabbedNoteBefore)
                playGuideNote (*grabbed);

            break;
        }

        case NoteDragMode::copy:
        {
            // The auto-repeat sends drag events while the mouse is still, so without this check a
            // Ctrl-press that is merely held would copy the notes.
            if (! hasMovedSincePress (e))
                return;

            MidiNote* firstCopy = nullptr;

            // The copy is made in the if's initialiser and so for every note; the condition only
            // decides whether it is kept as the first.
            for (int k = 0; k < count; ++k)
                if (auto* copy = getNotes().addNote (*selected.getUnchecked (k), um); firstCopy == nullptr)
                    firstCopy = copy;

            if (firstCopy != nullptr)
            {
                dragNote = firstCopy->state;
                getToolStatus().setFromNote (firstCopy);
                dragNoteStartBeat = firstCopy->getStartBeat();
            }

            // Turns the rest of the gesture into a move, so the notes are copied once and not
            // again with each drag event. The press values and the selection are left alone and go
            // on serving that move.
            dragMode = NoteDragMode::move;
            noteCreated = false;
            break;
        }

        case NoteDragMode::resizeStart:
            for (int k = 0; k < count; ++k)
            {
                const auto& p = atPress.getReference (k);

                // Start and length change by opposite amounts, which holds the end in place: start
                // 2, length 1 and offset 0.5 give start 2.5, length 0.5. An offset that would
                // leave 0.01 beats or less is skipped, and the note keeps the size it had from the
                // event before.
                if (p.start + f < p.start + p.length - 0.01)
                    selected.getUnchecked (k)->setStartAndLength (p.start + f, p.length - f, um);

                selected.getUnchecked (k)->setNoteNumber (p.note, um);
            }
            break;

        case NoteDragMode::resizeEnd:
            for (int k = 0; k < count; ++k)
            {
                const auto& p = atPress.getReference (k);
                selected.getUnchecked (k)->setStartAndLength (p.start, p.length + f, um);
                selected.getUnchecked (k)->setNoteNumber (p.note, um);
            }
            break;

        case NoteDragMode::setVelocity:
        {
            // Velocity follows the mouse's height in the panel, not its distance from the press,
            // so all selected notes end up with the same value.
            const int velocity = yToControllerValue (e.y, getHeight()) / 128;

            for (auto* n : selected)
                n->setVelocity (velocity, um);

            break;
        }

        case NoteDragMode::none:
        default:
            return;
    }

    if (auto* events = strip.getSelectedEventsIfMade())
        events->markChanged();

    repaint();
}

// Scrolls vertically when the mouse is within 16 pixels of the top or bottom, faster the further
// out it goes, up to 10 pixels an event: y 10 scrolls by 6, y -20 by 10. With the drag auto-repeat
// running, it carries on while the mouse rests.
void MidiNoteEditorPanel::scrollIfNeeded (const juce::MouseEvent& e)
{
    auto* row = getStrip().getTrackComponent();

    if (row == nullptr)
        return;

    if (e.y < 16)
        row->setVerticalOffset (row->getVerticalOffset() - juce::jmin (16 - e.y, 10));
    else if (e.y > getHeight() - 16)
        row->setVerticalOffset (row->getVerticalOffset() + juce::jmin (e.y - getHeight() + 16, 10));
}

juce::Rectangle<int> MidiNoteEditorPanel::getDragRect() const
{
    // The corners are sorted, so a drag may go in any direction. After clearDragState they are all
    // zero, and paint takes the empty rectangle to mean there is nothing to draw.
    return juce::Rectangle<int>::leftTopRightBottom (juce::jmin (dragStartX, dragEndX), juce::jmin (dragStartY, dragEndY),
                                                     juce::jmax (dragStartX, dragEndX), juce::jmax (dragStartY, dragEndY));
}

//==============================================================================
void MidiNoteEditorPanel::mouseDownPencil (const juce::MouseEvent& e)
{
    dragBehaviourSelector (e);

    // The second press of a double click finds the note the first one made and clears noteCreated.
    // Keeping the first click's answer stops mouseDoubleClickPencil from deleting a note that was
    // only just added.
    if (e.getNumberOfClicks() <= 1)
        firstClickCreatedNote = noteCreated;
}

void MidiNoteEditorPanel::mouseDragPencil (const juce::MouseEvent& e)
{
    performNoteDrag (dragMode, e);
}

void MidiNoteEditorPanel::mouseUpPencil (const juce::MouseEvent& e)
{
    // Changes the selection for a plain click on a note that was already selected when pressed:
    // Shift keeps it added, Ctrl takes it out, and no modifier leaves it as the sole selection.
    if (! e.mouseWasDraggedSinceMouseDown() && ! selectedOnPress)
    {
        if (auto* note = findNoteAt (e.x, e.y))
        {
            if (e.mods.isShiftDown())
                getStrip().selectNote (note, true);
            else if (! e.mods.isCtrlDown())
                getStrip().selectNote (note, false);
            else if (getStrip().isNoteSelected (note))
                getStrip().deselectNote (note);
            else
                getStrip().selectNote (note, true);
        }
    }

    atPress.clearQuick();
    getStrip().turnOffGuideNotes();
}

void MidiNoteEditorPanel::mouseDoubleClickPencil (const juce::MouseEvent& e)
{
    if (! firstClickCreatedNote)
        getStrip().deleteNote (findNoteAt (e.x, e.y), getUndoManager());
}

//==============================================================================
void MidiNoteEditorPanel::mouseDownSelect (const juce::MouseEvent& e)
{
    downNote = yToNoteNumber (e.y);
    // Converted with false, to match beatToXInt (downBeat, false) in dragMarquee. If a note was
    // hit, the pencil's press handling stores the beat again with true, as note drags need it.
    downBeat = getStrip().xToBeat (e.x + getX(), false);
    dragNoteStartBeat = 0.0;
    auto* note = findNoteAt (e.x, e.y);
    dragNote = note != nullptr ? note->state : juce::ValueTree();
    noteClicked = note != nullptr;

    if (noteClicked)
    {
        mouseDownPencil (e);
        return;
    }

    juce::Desktop::getInstance().beginDragAutoRepeat (autoRepeatMs);

    if (! e.mods.isAnyModifierKeyDown())
        selectionManager->deselectAll();

    // Taken after the deselection above, so it is empty for a plain press and holds the old
    // selection when a modifier is down. dragMarquee builds on it.
    selectionAtPress = getStrip().getSelectedNotes();
}

void MidiNoteEditorPanel::mouseDragSelect (const juce::MouseEvent& e)
{
    // Once past the threshold, dragStarted keeps the drag going even if the mouse returns close to
    // the press.
    if (! dragStarted && e.getDistanceFromDragStart() <= dragStartDistance)
        return;

    dragStarted = true;

    if (noteClicked)
        mouseDragPencil (e);
    else
        dragMarquee (e);

    // The drag auto-repeat keeps this going while the mouse rests near the edge.
    if (auto* lane = getStrip().getLane())
        lane->scrollTimeIfNearEdge (lane->getLocalPoint (this, e.getPosition()).x, laneScrollMargin);
}

void MidiNoteEditorPanel::dragMarquee (const juce::MouseEvent& e)
{
    // Marks the old rectangle before its corners change and the new one afterwards; otherwise
    // traces of the old one could stay on screen.
    repaint (getDragRect().expanded (2));
    scrollIfNeeded (e);

    // The anchor is worked out again from its beat and note on each event, after any scrolling, so
    // it stays with the music and not with a point on the screen.
    dragStartX = getStrip().beatToXInt (downBeat, false) - getX();
    dragStartY = noteNumberToY (downNote);
    dragEndX = e.x;
    dragEndY = e.y;
    auto r = getDragRect();
    repaint (r.expanded (2));

    juce::Array<MidiNote*> found;
    findNotesInRegion (found, r.getX(), r.getY(), r.getWidth(), r.getHeight());

    juce::Array<MidiNote*> result;

    // Starts from the selection at the press, not the current one, so notes the rectangle lets go
    // of again return to their former state. Ctrl takes the enclosed notes out, Shift adds them,
    // and Ctrl wins if both are down.
    if (e.mods.isCtrlDown())
    {
        result = selectionAtPress;

        for (auto* n : found)
            result.removeAllInstancesOf (n);
    }
    else if (e.mods.isShiftDown())
    {
        result = selectionAtPress;

        for (auto* n : found)
            result.addIfNotAlreadyThere (n);
    }
    else
    {
        result = found;
    }

    SelectionManagerMidiHost::ManagerRef manager (*selectionManager);
    getStrip().getSelectedEvents().setSelectedNotes (manager, result, false);
    getStrip().repaint();
}

void MidiNoteEditorPanel::mouseUpSelect (const juce::MouseEvent& e)
{
    if (noteClicked)
        mouseUpPencil (e);

    selectionAtPress.clearQuick();
    repaint();
}

void MidiNoteEditorPanel::mouseDoubleClickSelect (const juce::MouseEvent& e)
{
    // A double click deletes the note under it, or adds one in empty space. Unlike the pencil,
    // this tool's single click makes no note, so there is no new one to protect here.
    if (auto* note = findNoteAt (e.x, e.y))
    {
        getStrip().deleteNote (note, getUndoManager());
        return;
    }

    if (auto* created = addNoteAt (e.x, e.y))
        getStrip().selectNote (created, false);
}

//==============================================================================
void MidiNoteEditorPanel::mouseDownEraser (const juce::MouseEvent& e)
{
    juce::Desktop::getInstance().beginDragAutoRepeat (autoRepeatMs);
    // The press goes through the drag code, so a click without movement erases too. Each event
    // deletes at most the one note under the mouse.
    mouseDragEraser (e);
}

void MidiNoteEditorPanel::mouseDragEraser (const juce::MouseEvent& e)
{
    getStrip().deleteNote (findNoteAt (e.x, e.y), getUndoManager());
    scrollIfNeeded (e);
}

//==============================================================================
void MidiNoteEditorPanel::mouseDownLine (const juce::MouseEvent& e)
{
    juce::Desktop::getInstance().beginDragAutoRepeat (autoRepeatMs);
    // Makes paint draw a line between the drag's corners instead of the filled marquee. No notes
    // are added until mouseUpLine.
    lineActive = true;
    downNote = yToNoteNumber (e.y);
    downBeat = getStrip().xToBeat (e.x + getX(), true);
}

void MidiNoteEditorPanel::mouseDragLine (const juce::MouseEvent& e)
{
    if (! dragStarted && e.getDistanceFromDragStart() <= dragStartDistance)
        return;

    dragStarted = true;
    // Old and new areas are both marked, as for the marquee, with a wider margin because the line
    // is drawn 3 pixels thick.
    repaint (getDragRect().expanded (3));
    scrollIfNeeded (e);
    dragStartX = getStrip().beatToXInt (downBeat, true) - getX();
    dragStartY = noteNumberToY (downNote);
    dragEndX = e.x;
    dragEndY = e.y;
    repaint (getDragRect().expanded (3));
}

void MidiNoteEditorPanel::mouseUpLine (const juce::MouseEvent& e)
{
    auto& strip = getStrip();
    auto& status = getToolStatus();
    const bool ctrl = e.mods.isCtrlDown();

    int lowNote = downNote, highNote = yToNoteNumber (e.y);
    double b0 = downBeat, b1 = strip.xToBeat (e.x + getX(), true);

    // The beats are swapped along with the notes, so b0 stays the beat at the lower note and b1
    // the one at the higher.
    if (lowNote > highNote)
    {
        std::swap (lowNote, highNote);
        std::swap (b0, b1);
    }

    // Counts steps between rows, so the loop below covers one row more. At 0 the line lies in a
    // single row and runs from b0 to b1; a click without a drag ends up there too and adds one
    // note.
    const int numRows = highNote - lowNote;
    const double length = status.getNoteLengthBeats();
    // Gives the beat at which the line reaches row step j. The limit is needed because the loop
    // asks for steps just outside the line, -1 or numRows + 1, which then give its end beats.
    auto pointAt = [&] (int j) { return b0 + juce::jlimit (0.0, 1.0, numRows > 0 ? j / (double) numRows : 0.0) * (b1 - b0); };
    int added = 0;

    for (int k = 0; k <= numRows && added < maxNotesPerLine; ++k)
    {
        double from = b0, to = b1;

        if (numRows > 0)
        {
            // Each row gets its own stretch of the line. From note 60 at beat 0 to note 62 at beat
            // 4, the stretches are 0 to 0, 0 to 2 and 2 to 4; with one-beat notes on a one-beat
            // grid that makes notes at 0, then 0 and 1, then 2 and 3. When the line runs backwards
            // in time, the top row has the stretch of no length instead.
            from = b1 > b0 ? pointAt (k - 1) : pointAt (k);
            to = b1 > b0 ? pointAt (k) : pointAt (k + 1);
        }

        if (from > to)
            std::swap (from, to);

        const double end = strip.snapBeat (to, ctrl);
        double pos = from, previousStart = -1.0;

        for (;;)
        {
            const double s = strip.snapBeat (pos, ctrl);

            // A coarse grid snaps several positions to one line: one note there is enough.
            if (s != previousStart)
            {
                getNotes().addNote (lowNote + k, status.getVelocity(), status.getColour(), getUndoManager(), s, length);
                previousStart = s;

                if (++added >= maxNotesPerLine)
                    break;
            }

            // Normally the next note begins where this one ends. If snapping pulled the start so
            // far back that this end isn't past pos, the step is taken from pos, or the loop would
            // stand still: pos 2.4 snapped to 2 with length 0.25 ends at 2.25, so next is 2.65.
            // This needs a length above zero.
            const double next = pos >= s + length ? pos + length : s + length;
            pos = next;

            if (! (end > next))
                break;
        }
    }

    repaint();
}

//==============================================================================
void MidiNoteEditorPanel::clearDragState()
{
    dragStartX = dragEndX = dragStartY = dragEndY = 0;
    // firstClickCreatedNote isn't among these, since it has to outlast the first click for
    // mouseDoubleClickPencil to read it.
    dragStarted = noteCreated = noteClicked = lineActive = selectedOnPress = false;
    dragMode = NoteDragMode::none;
    // An edit may have moved the lane's note or changed its length, so the lane is placed again.
    layoutNoteAutomation();
    repaint();
}

juce::MouseCursor MidiNoteEditorPanel::getSelectCursor()
{
    const auto mouse = getMouseXYRelative();

    if (auto* note = findNoteAt (mouse.x, mouse.y))
    {
        auto& strip = getStrip();
        const double sx = strip.beatToX (note->getQuantisedStartBeat (&strip.getMidiClip()), true) - getX();
        const double ex = strip.beatToX (note->getQuantisedEndBeat (&strip.getMidiClip()), true) - getX();
        const bool ctrl = juce::ModifierKeys::getCurrentModifiers().isCtrlDown();

        // Shows the zones that dragBehaviourSelector acts on, the start edge only with Ctrl held,
        // so a change to the edges there has to be made here as well.
        if (ex - sx > minWidthForResizing && ((ctrl && mouse.x <= sx + edgeReach) || mouse.x >= ex - edgeReach))
            return juce::MouseCursor::LeftRightResizeCursor;

        return juce::MouseCursor::UpDownLeftRightResizeCursor;
    }

    return juce::MouseCursor::NormalCursor;
}

juce::MouseCursor MidiNoteEditorPanel::getPencilCursor()
{
    const auto mouse = getMouseXYRelative();

    if (findNoteAt (mouse.x, mouse.y) != nullptr)
        return getSelectCursor();

    return getToolStatus().getPencilCursor();
}

//==============================================================================
void MidiNoteEditorPanel::paint (juce::Graphics& g)
{
    auto& clip = getStrip().getMidiClip();
    const int right = clip.isLooping() ? juce::roundToInt (getFirstLoopCycleEndX()) : getWidth();

    if (track != nullptr)
    {
        paintKeyRows (g, right);
        paintBeatLines (g, right);
    }

    paintNotes (g);

    if (auto r = getDragRect(); ! r.isEmpty())
    {
        if (lineActive)
        {
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.drawLine ((float) dragStartX, (float) dragStartY, (float) dragEndX, (float) dragEndY, 3.0f);
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha (0.25f));
            g.fillRect (r);
        }
    }

    MidiEditorWindowBase::paint (g);
}

void MidiNoteEditorPanel::paintKeyRows (juce::Graphics& g, int right)
{
    const int rowHeight = getNoteRowHeight();
    // Rows under 5 pixels are too dense to shade. Stepping by 12 then visits just the Cs, and only
    // their lines are drawn.
    const bool onlyCs = rowHeight < 5;
    const auto base = contrastingTextColour (midiClipBackground, 1.0f);
    juce::RectangleList<int> rows, cLines;

    for (int note = 0; note < 128; note += onlyCs ? 12 : 1)
    {
        const int bottom = noteNumberToY (note), top = noteNumberToY (note + 1);

        if (bottom < 0 || top > getHeight())
            continue;

        switch (note % 12)
        {
            // The black keys, counted from C as 0, get a shaded row: note 61 gives 61 % 12 = 1 and
            // is shaded, while note 60 gives 0 and gets a C line.
            case 1: case 3: case 6: case 8: case 10:
                rows.addWithoutMerging ({ 0, top, right, bottom - top });
                break;
            case 5:
                rows.addWithoutMerging ({ 0, bottom, right, 1 });   // between E and F
                break;
            case 0:
                cLines.addWithoutMerging ({ 0, bottom, right, 1 });
                break;
            default:
                break;
        }
    }

    g.setColour (base.withAlpha (0.11f));
    g.fillRectList (rows);
    g.setColour (base.withAlpha (0.33f));
    g.fillRectList (cLines);

    if (rowHeight > 11 && getWidth() > 50)
    {
        g.setColour (trackTextColour);
        // The text grows with the row until the cap: 12-pixel rows give a size of 8.4, and from 18
        // pixels on it stays at 12.
        g.setFont (juce::jmin (0.7f * (float) rowHeight, 12.0f));

        for (int note = 0; note < 128; ++note)
        {
            const int bottom = noteNumberToY (note);

            if (bottom < 0 || bottom - rowHeight > getHeight())
                continue;

            g.drawSingleLineText (juce::MidiMessage::getMidiNoteName (note, true, true, 3), 4, bottom - 3);
        }
    }
}

void MidiNoteEditorPanel::paintBeatLines (juce::Graphics& g, int right)
{
    auto* view = getStrip().getEditViewState();

    if (view == nullptr)
        return;

    auto& strip = getStrip();
    auto& tempo = strip.getMidiClip().edit.getTempoSequence();
    const auto grid = view->getSnapGridForZoom();
    SnapGridIterator lines (tempo, grid, strip.xToTime (getX()));
    std::map<int, juce::RectangleList<float>> byLevel;

    for (double t = lines.getCurrentTime();; t = lines.next())
    {
        const float lx = strip.timeToX (t) - (float) getX();

        if (lx > (float) right)
            break;

        // The first line can lie left of the panel and is then skipped. Lines are gathered by how
        // many levels they are above the current grid, so each shade is set and filled once.
        if (lx >= 0.0f)
            byLevel[lines.getCurrentLineGrid().level - grid.level].addWithoutMerging ({ lx - 0.5f, 0.0f, 1.0f, (float) getHeight() });
    }

    for (auto& [level, rects] : byLevel)
    {
        // Lines at the grid's own level get a factor of 0.05, those two levels above it 0.35,
        // which makes higher levels stand out.
        g.setColour (light.withMultipliedAlpha ((float) level * 0.15f + 0.05f));
        g.fillRectList (rects);
    }
}

void MidiNoteEditorPanel::paintNotes (juce::Graphics& g)
{
    auto& strip = getStrip();
    auto& clip = strip.getMidiClip();

    if (clip.getNumTakes (true) == 0)
        return;

    const int rowHeight = juce::jmax (1, getNoteRowHeight());
    const float firstCycleEnd = clip.isLooping() ? getFirstLoopCycleEndX() : 1.0e9f;
    const bool clipMuted = clip.isMuted();
    const float offsetX = (float) getX();

    // The grid stops at the end of the first cycle; the repetitions beyond it are drawn (tinted),
    // so the notes go on to the panel's edge.
    for (auto* n : clip.getSequenceLooped().getNotes())
    {
        const float sx = strip.beatToXFloat (n->getQuantisedStartBeat (&clip), false) - offsetX;

        // Stopping at the first note beyond the right edge relies on the sequence being in order
        // of start time.
        if (sx > (float) getWidth())
            break;

        const float ex = strip.beatToXFloat (n->getQuantisedEndBeat (&clip), false) - offsetX;
        const int bottom = noteNumberToY (n->getNoteNumber());

        if (ex < 0.0f || bottom < 0 || bottom - rowHeight > getHeight())
            continue;

        // At least 2 pixels wide, so that very short notes can still be seen when zoomed out.
        const juce::Rectangle<float> r (sx, (float) (bottom - rowHeight), juce::jmax (ex - sx, 2.0f), (float) juce::jmax (rowHeight, 1));
        const bool muted = clipMuted || n->isMute();
        // The half pixel allows for rounding, so a note right at the start of the second cycle
        // counts as a repetition.
        const bool repetition = sx >= firstCycleEnd - 0.5f;
        const bool selected = strip.isNoteSelected (n);

        auto colour = muted ? midiGrey : MidiToolStatus::getNoteColour (n->getColour());

        if (repetition)
            colour = colour.overlaidWith (red.withAlpha (0.3f));

        // Velocity shows as opacity, from 0.1 at velocity 0 to 0.85 at 127, so even the quietest
        // note remains visible.
        if (! muted)
            colour = colour.withAlpha (n->getVelocity() * 0.005905512f + 0.1f);

        const float w = r.getWidth();
        const float corner = juce::jmin (0.2f * w, 2.5f);

        // Under 4 pixels there is little room for a border and a body, so these notes are drawn in
        // a simpler way and skip the rest of the loop. Repetitions keep the normal drawing at any
        // width.
        if (w < 4.0f && ! repetition)
        {
            if (selected)
            {
                g.setColour (red);
                g.fillRoundedRectangle (r, corner);
            }
            else
            {
                g.setColour (colour.withMultipliedAlpha ((4.0f - w) / 1.5f));
                g.fillRect (r);
                g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.15f, 0.7f, w / 6.0f)));
                g.fillRect (r.reduced (1.0f));
            }

            continue;
        }

        g.setColour (repetition ? juce::Colours::black.withAlpha (0.3f)
                                : (selected ? red : juce::Colours::black.withAlpha (0.8f)));
        g.fillRoundedRectangle (r, corner);

        // The border is what the smaller body leaves showing of the shape filled just before.
        // Limiting the inset to about a third of each side keeps some body: a selected note 4
        // pixels wide gets 1.32 instead of 1.5.
        const float inset = selected ? 1.5f : 1.0f;
        g.setColour (colour);
        g.fillRoundedRectangle (r.reduced (juce::jmin (0.33f * w, inset), juce::jmin (0.33f * r.getHeight(), inset)), corner * 0.8f);

        if (! muted && ! repetition && r.getHeight() > 9.0f && w > 18.0f)
        {
            g.setColour (contrastingTextColour (colour, 1.0f));
            g.setFont (9.0f);
            g.drawText (juce::MidiMessage::getMidiNoteName (n->getNoteNumber(), true, true, 3), r.reduced (2.0f),
                        juce::Justification::centredLeft, false);
        }
    }
}

//==============================================================================
bool MidiNoteEditorPanel::isAutoHidingNoteAutomation()
{
    // The view flag "autoHideNoteAutomation".
    constexpr int autoHideNoteAutomationFlag = 9;
    // Checks in debug builds that the index still leads to this setting's key, in case the order
    // of the view flags changes.
    jassert (&UserSettings::getViewFlagKey (autoHideNoteAutomationFlag) == &SettingKeys::autoHideNoteAutomation);
    return UserSettings::getInstance()->getFlagByte (autoHideNoteAutomationFlag);
}

void MidiNoteEditorPanel::showNoteAutomation (const juce::ValueTree& note)
{
    if (! note.isValid())
    {
        hideNoteAutomation();
        return;
    }

    // mouseMove calls this for each movement over a note, so the lane that is already showing this
    // note is kept and not built again.
    if (automationLane != nullptr && automationLane->getNoteState() == note)
        return;

    // Cleared on its own line so that the old lane is destroyed, along with any empty list it
    // leaves, before the new one is constructed.
    automationLane = nullptr;
    automationLane = std::make_unique<MidiNoteAutomationComponent> (getToolStatus(), getStrip(), *selectionManager, note);
    // Added hidden, since layoutNoteAutomation decides whether there is room to show it.
    addChildComponent (*automationLane);
    automationLane->toBack();
    layoutNoteAutomation();
}

void MidiNoteEditorPanel::hideNoteAutomation()
{
    if (automationLane == nullptr)
        return;

    // With auto-hide on, the lane stays while the mouse is over it or its children, so it can be
    // reached from the note and used. The delayed call from the lane's mouseExit is tested here
    // too, and does nothing if the mouse has come back by then.
    if (isAutoHidingNoteAutomation() && automationLane->isMouseOver (true))
        return;

    automationLane = nullptr;
}

void MidiNoteEditorPanel::layoutNoteAutomation()
{
    if (automationLane == nullptr)
        return;

    auto* note = automationLane->getNote();
    const int rowHeight = getNoteRowHeight();
    const int h = 10 * rowHeight;

    // Hides the lane without destroying it, so it can come back at a later layout. That happens
    // when the note is gone, when ten rows don't fit in the panel, when rows are only 1 pixel high
    // (h is then 10), or when the note lies a lane's height or more above the top.
    if (note == nullptr || h >= getHeight() || h < 11 || -h >= noteNumberToY (note->getNoteNumber()))
    {
        automationLane->setVisible (false);
        return;
    }

    // Tries above the note first. With 12-pixel rows h is 120: a row from 288 to 300 puts the lane
    // at 288 - 120 + 1 = 169. A row from 48 to 60 would give -72, so the lane goes to -72 + 120 +
    // 12 = 60, right below the row.
    int top = noteNumberToY (note->getNoteNumber() + 1) - h;

    if (top >= 1)
        top += 1;
    else
        top += h + rowHeight;   // no room above: below the note's row

    auto& strip = getStrip();
    auto& clip = strip.getMidiClip();
    // Must agree with the lane's getContentOffsetBeats, which takes off the same loop start, or
    // the events would be drawn out of line with the note.
    const double offset = clip.isLooping() ? clip.getLoopStartBeats() : 0.0;
    const double startX = strip.beatToX (note->getQuantisedStartBeat (&clip) - offset, false) - getX();
    double endX = strip.beatToX (note->getQuantisedEndBeat (&clip) - offset, false) - getX();

    // A note running past the loop's end has its lane cut off where the first cycle stops.
    if (clip.isLooping())
        endX = juce::jmin (endX, (double) getFirstLoopCycleEndX());

    const int left = juce::roundToInt (startX);
    automationLane->setBounds (left, top, juce::jmax (1, juce::roundToInt (endX) - left), h);
    automationLane->setVisible (true);
}

MidiPopoutKeyboard* MidiNoteEditorPanel::getPopoutKeyboard() const
{
    auto* row = getStrip().getTrackComponent();
    return row != nullptr ? row->getMidiPopup() : nullptr;
}

void MidiNoteEditorPanel::mouseMove (const juce::MouseEvent& e)
{
    if (auto* keyboard = getPopoutKeyboard())
        keyboard->setHighlightedNotes ({ yToNoteNumber (e.y) }, { 127 }, -1, getToolStatus().getControllerTypeName());

    MidiEditorWindowBase::mouseMove (e);

    // With auto-hide on, the lane follows the mouse from note to note and is asked to close over
    // empty space. With it off, moving the mouse neither opens nor closes a lane.
    if (isAutoHidingNoteAutomation() && getStrip().getMidiClip().isShowingNoteAutomation())
    {
        if (auto* note = findNoteAt (e.x, e.y))
            showNoteAutomation (note->state);
        else
            hideNoteAutomation();
    }
}

void MidiNoteEditorPanel::mouseEnter (const juce::MouseEvent& e)
{
    layoutNoteAutomation();
    MidiEditorWindowBase::mouseEnter (e);
}

void MidiNoteEditorPanel::mouseExit (const juce::MouseEvent& e)
{
    if (auto* keyboard = getPopoutKeyboard())
        keyboard->clearHighlightedNotes();

    // Moving onto the lane, a child component, also counts as leaving the panel, so the lane is
    // just placed again here and not closed.
    layoutNoteAutomation();
    MidiEditorWindowBase::mouseExit (e);
}
