/*
 * Edits and draws one controller type as a stepped line, for a clip or, in the note automation
 * lane, for a note's own list. The select, pencil, eraser and line tools convert pointer positions
 * with beatAt and valueAtY and change the list through the undo manager; painting uses the inverse
 * conversions. Drag handlers set the changed flag, and the mouse-up handlers pass it to
 * endGesture, which marks the clip and asks for a graph rebuild once per gesture. The tool status
 * supplies the type shown, and for aftertouch the single note whose events are touched.
 */
#include "MidiControllerEditor.h"
#include "../ColourVariables.h"
#include "../edit/trackitems/MidiStrip.h"

#include <fervaline_engine/midi/fervaline_MidiControllerEvent.h>
#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_SnapGrid.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // The shortest range a drag step writes or erases: one tick.
    constexpr double minimumRangeBeats = 1.0 / 960.0;

    // A line is drawn once the pointer has left the press by more than this.
    constexpr int lineStartDistance = 4;
}

MidiControllerEditor::MidiControllerEditor (MidiToolStatus& status, MidiStrip& s, SelectionManager& sm)
    : MidiEditorWindowBase (status, s, sm),
      MouseHoverDetector (hoverTimeMs)
{
    status.addListener (this);
    setVisible (shouldBeShown (status));
    setHoverComponent (this);
}

MidiControllerEditor::~MidiControllerEditor()
{
    // Undoes both registrations made in the constructor, so neither the status nor the hover
    // detector keeps pointing at a deleted editor.
    getToolStatus().removeListener (this);
    setHoverComponent (nullptr);
}

bool MidiControllerEditor::shouldBeShown (const MidiToolStatus& status)
{
    return status.getShowControllers() && status.getControllerType() != MidiToolStatus::sysexType;
}

juce::Colour MidiControllerEditor::getBackgroundColour()
{
    return dark.withAlpha (0.2f);
}

void MidiControllerEditor::setHeightProportion (float p)
{
    // The stored height is written only when it differs, but the panels are laid out either way.
    if (auto* view = getStrip().getEditViewState(); view != nullptr && view->midiControllerHeight.get() != p)
        view->midiControllerHeight = p;

    getStrip().layoutEditorPanels();
}

// Drops a pending line together with the changed flag and does not go through endGesture, so the
// clip is not marked changed from here.
void MidiControllerEditor::clearDragState()
{
    lineRect = {};
    lineStartBeat = 0.0;
    lineStartX = -1;
    lineActive = lineDragStarted = changed = false;
}

//==============================================================================
double MidiControllerEditor::beatAt (int px) const
{
    auto* self = const_cast<MidiControllerEditor*> (this);
    auto& strip = getStrip();
    const int stripX = strip.getLocalPoint (this, juce::Point<int> (px, 0)).x;

    // The note lane's events count from the note content's start, the strip's beats do not. With a
    // content offset of 4, strip beat 6 is beat 2 in the list. beatToLaneX adds the same offset
    // back, and the two must stay exact inverses.
    if (self->isNoteAutomationLane())
        return strip.xToBeat (stripX, false) - self->getContentOffsetBeats();

    return strip.xToBeat (stripX, true);
}

double MidiControllerEditor::beatToLaneX (double beat) const
{
    auto* self = const_cast<MidiControllerEditor*> (this);
    auto& strip = getStrip();
    // The lane's left edge in strip coordinates; subtracting it turns a strip x into a lane x.
    const double laneX = strip.getLocalPoint (this, juce::Point<int>()).x;

    if (self->isNoteAutomationLane())
        return strip.beatToX (beat + self->getContentOffsetBeats(), false) - laneX;

    return strip.beatToX (beat, true) - laneX;
}

int MidiControllerEditor::valueAtY (double py) const
{
    // In the note lane the top noteListBand pixels are not part of the value scale. yOfValue
    // leaves out the same band, so a value is drawn where the pointer set it.
    if (const_cast<MidiControllerEditor*> (this)->isNoteAutomationLane())
        return yToControllerValue (py - noteListBand, getHeight() - noteListBand);

    return yToControllerValue (py, getHeight());
}

double MidiControllerEditor::yOfValue (int value) const
{
    if (const_cast<MidiControllerEditor*> (this)->isNoteAutomationLane())
        return controllerValueToY (value, getHeight() - noteListBand) + noteListBand;

    return controllerValueToY (value, getHeight());
}

bool MidiControllerEditor::isShownType (int type, int metadata) const
{
    auto& status = getToolStatus();

    if (type != status.getControllerType())
        return false;

    // Aftertouch is drawn and edited for one note at a time: the others' events stay as they are.
    return type != MidiToolStatus::aftertouchType || metadata == status.getAftertouchNote();
}

MidiControllerEvent* MidiControllerEditor::findShownEventAt (const MidiList& list, double beat) const
{
    MidiControllerEvent* found = nullptr;

    // Finds the event in force at the beat: the last shown one at or before it. For events at 1, 3
    // and 5, beat 4 finds the one at 3, and beat 0.5 finds none. Stopping at the first later event
    // relies on the list being in beat order.
    for (auto* e : list.getControllerEvents())
    {
        if (e->getBeatPosition() > beat)
            break;

        if (isShownType (e->getType(), e->getMetadata()))
            found = e;
    }

    return found;
}

void MidiControllerEditor::removeShownEventsBetween (MidiList& list, double b1, double b2)
{
    const int type = getToolStatus().getControllerType();

    // Removal by type is enough for the other types. Aftertouch needs the loop below, because
    // removing by type alone would also take the events of other notes.
    if (type != MidiToolStatus::aftertouchType)
    {
        list.removeControllersBetween (type, getUndoManager(), b1, b2);
        return;
    }

    // Collected first and removed afterwards, since removing while looping would change the list
    // being walked. The range includes b1 and leaves out b2, so an event on the end beat survives.
    juce::Array<MidiControllerEvent*> doomed;

    for (auto* e : list.getControllerEvents())
        if (isShownType (e->getType(), e->getMetadata()) && e->getBeatPosition() >= b1 && e->getBeatPosition() < b2)
            doomed.add (e);

    for (auto* e : doomed)
        list.removeControllerEvent (*e, getUndoManager());
}

int MidiControllerEditor::getMetadataForNewEvents() const
{
    auto& status = getToolStatus();
    const int type = status.getControllerType();

    // The metadata means something different by type: the bank for a program change, the note for
    // aftertouch, and 0 otherwise. For aftertouch it is what isShownType compares, so a wrong
    // value here would hide the new event.
    return type == MidiToolStatus::programChangeType ? status.getProgramChangeBank()
         : type == MidiToolStatus::aftertouchType    ? status.getAftertouchNote()
                                                     : 0;
}

void MidiControllerEditor::getDragBeatRange (bool ctrl, double& b1, double& b2) const
{
    b1 = beatAt (lastX);
    b2 = beatAt (x);

    // The pointer may move either way, so the ends are put in order before snapping.
    if (b2 < b1)
        std::swap (b1, b2);

    b1 = getStrip().snapBeatDown (b1, ctrl);
    b2 = getStrip().snapBeat (b2, ctrl);

    // Snapping can bring both ends to the same beat. A range of 2 to 2 becomes 2 to about 2.001,
    // so that a slow drag step still covers something.
    if (b2 - b1 < minimumRangeBeats)
        b2 = b1 + minimumRangeBeats;
}

void MidiControllerEditor::addControllerEventAt (double beat, MidiList& list)
{
    list.addControllerEvent (getToolStatus().getControllerType(), valueAtY (y), getMetadataForNewEvents(),
                             getUndoManager(), beat);
}

void MidiControllerEditor::showValueBubble (int px)
{
    auto* list = getMidiList();
    // Looks up the event in force at this x, not just one directly under the pointer, so the
    // bubble matches the line drawn there.
    auto* event = list != nullptr ? findShownEventAt (*list, beatAt (px)) : nullptr;

    if (event == nullptr)
    {
        clearBubble();
        return;
    }

    GlobalFunctions::showBubbleMessageAt (event->getLevelDescription (&getStrip().getMidiClip()), this,
                                          { px, getHeight() / 2, 1, 1 }, 0);
}

void MidiControllerEditor::clearBubble()
{
    GlobalFunctions::showBubbleMessageAt ({}, this, {}, 0);
}

void MidiControllerEditor::endGesture()
{
    // The rebuild request waits for the end of the gesture, so dragging does not ask for one at
    // every step. Clearing the flag stops a second call from repeating it.
    if (! changed)
        return;

    auto& clip = getStrip().getMidiClip();
    clip.markChanged();
    clip.edit.requestGraphRebuild();
    changed = false;
}

//==============================================================================
void MidiControllerEditor::mouseDragSelect (const juce::MouseEvent& e)
{
    auto* list = getMidiListForEdit();

    if (list == nullptr)
        return;

    changed = true;

    // Alters the value of the event in force under the pointer and neither adds nor moves one.
    // Positions before the start count as beat 0; with no event there yet, nothing is written.
    if (auto* event = findShownEventAt (*list, juce::jmax (0.0, beatAt (e.x))))
        event->setControllerValue (valueAtY (e.y), getUndoManager());

    repaint();
    showValueBubble (e.x);
}

void MidiControllerEditor::mouseUpSelect (const juce::MouseEvent&)
{
    clearBubble();
    endGesture();
}

void MidiControllerEditor::mouseDragPencil (const juce::MouseEvent& e)
{
    if (e.mods.isShiftDown())
    {
        mouseDragSelect (e);
        return;
    }

    auto* list = getMidiListForEdit();

    if (list == nullptr)
        return;

    changed = true;
    double b1, b2;
    getDragBeatRange (e.mods.isCtrlDown(), b1, b2);
    // The old events go before the new one is added. In the other order the sweep could take the
    // new event too, as it sits at b1, the start of the range.
    removeShownEventsBetween (*list, b1, b2);
    addControllerEventAt (b1, *list);
    repaint();
    showValueBubble (e.x);
}

void MidiControllerEditor::mouseUpPencil (const juce::MouseEvent&)
{
    clearBubble();
    endGesture();
}

void MidiControllerEditor::mouseDragEraser (const juce::MouseEvent& e)
{
    // Erasing where the lane has no list yet has nothing to take.
    auto* list = getMidiList();

    if (list == nullptr)
        return;

    changed = true;
    double b1, b2;
    getDragBeatRange (e.mods.isCtrlDown(), b1, b2);
    removeShownEventsBetween (*list, b1, b2);
    repaint();
}

void MidiControllerEditor::mouseDownLine (const juce::MouseEvent& e)
{
    lineActive = true;
    lineStartX = e.x;
    // The start is kept as a beat as well as a pixel. mouseDragLine converts the beat back to x,
    // so the line stays attached to its beat if the view scrolls or zooms during the drag.
    lineStartBeat = beatAt (e.x);
    repaint();
}

void MidiControllerEditor::mouseDragLine (const juce::MouseEvent& e)
{
    if (! lineActive)
        return;

    // Both axes must stay within 4 pixels for the press to count as still. Once lineDragStarted is
    // set the test is skipped, so coming back near the press does not cancel the line.
    if (! lineDragStarted && std::abs (e.x - lineStartX) <= lineStartDistance && std::abs (e.getDistanceFromDragStartY()) <= lineStartDistance)
        return;

    lineDragStarted = true;
    // The margin of 3 covers the thickness of the 3-pixel line. The area is repainted for the old
    // line and again for the new one, so no trace of the old one stays behind.
    auto area = [] (juce::Line<int> l) { return juce::Rectangle<int> (l.getStart(), l.getEnd()).expanded (3); };
    repaint (area (lineRect));
    lineRect = { juce::roundToInt (beatToLaneX (lineStartBeat)), e.getMouseDownY(), e.x, e.y };
    repaint (area (lineRect));
}

void MidiControllerEditor::mouseUpLine (const juce::MouseEvent& e)
{
    if (! lineDragStarted)
        return;

    auto* list = getMidiListForEdit();

    if (list == nullptr)
        return;

    const int type = getToolStatus().getControllerType();
    double b1 = juce::jmax (0.0, lineStartBeat);
    // The end is held slightly above 0, so a line dragged left past the start still has a beat to
    // end on.
    double b2 = juce::jmax (0.001, beatAt (e.x));
    int startValue = valueAtY (e.getMouseDownY());
    int endValue = valueAtY (e.y);

    // For a line drawn from right to left the values are swapped along with the beats. A drag from
    // beat 4 at value 100 to beat 2 at 50 becomes 50 at 2 rising to 100 at 4, the same slope.
    if (b2 < b1)
    {
        std::swap (b1, b2);
        std::swap (startValue, endValue);
    }

    auto* um = getUndoManager();
    removeShownEventsBetween (*list, b1, b2);

    // One event a grid step while the view snaps, else one a pixel.
    double step = 0.0;
    auto& clip = getStrip().getMidiClip();
    auto& tempo = clip.edit.getTempoSequence();
    // Moves b1 to the clock that getTimeOfContentBeat expects: the note lane adds its content
    // offset, and a looping clip subtracts the loop start. With a loop start of 4, beat 6 becomes
    // 2.
    const double contentBeat = isNoteAutomationLane() ? b1 + getContentOffsetBeats()
                                                      : b1 - (clip.isLooping() ? clip.getLoopStartBeats() : 0.0);
    const double t1 = clip.getTimeOfContentBeat (contentBeat);

    if (auto* view = getStrip().getEditViewState(); view != nullptr && view->isSnapping())
    {
        if (auto* setting = tempo.getTempoAt (t1))
        {
            // The grid gives its interval as time, while the ramp needs beats, so it is measured
            // from t1 with the tempo found there. At 120 beats a minute, 0.125 s becomes 0.25
            // beats.
            const double interval = SnapGrid::getApproxIntervalTime (view->getSnapGridForZoom(), *setting);
            step = tempo.timeToBeats (t1 + interval) - tempo.timeToBeats (t1);
        }
    }

    // Reached when snapping is off, when no view or tempo was found, or when the interval came to
    // nothing. Two beats across 100 pixels give a step of 0.02; the minimum of 1 avoids dividing
    // by zero for a vertical line.
    if (! (step > 0.0))
        step = (b2 - b1) / juce::jmax (1, std::abs (e.x - lineStartX));

    list->insertControllerRamp (type, startValue, endValue, b1, b2, step, um, getMetadataForNewEvents());

    lineActive = lineDragStarted = false;
    lineRect = {};
    repaint();
    changed = true;
    endGesture();
}

//==============================================================================
juce::String MidiControllerEditor::getCaption() const
{
    auto& status = getToolStatus();
    const int type = status.getControllerType();
    const auto name = MidiControllerEvent::getControllerTypeName (type);
    auto* track = dynamic_cast<AudioTrack*> (getStrip().getMidiClip().getTrack());

    // Types 0 to 127 are the plain controller numbers and are shown with the number in front. The
    // special types lie outside that range and are told apart below.
    if (juce::isPositiveAndBelow (type, 128))
        return juce::String (type) + " - " + name;

    if (type == MidiToolStatus::programChangeType && track != nullptr)
        return name + " (" + track->getNameForMidiProgram (status.getProgramChangeBank(), 0) + ")";

    if (type == MidiToolStatus::aftertouchType)
    {
        // An override of 0 or more takes precedence over the note picked in the tool status.
        // Without an audio track to name it, note 60 appears as C3.
        const int override = const_cast<MidiControllerEditor*> (this)->getAftertouchNoteOverride();
        const int note = override >= 0 ? override : status.getAftertouchNote();
        const auto noteName = track != nullptr ? track->getNameForMidiNote (note, 1)
                                               : juce::MidiMessage::getMidiNoteName (note, true, true, 3);
        return name + " (" + noteName + ")";
    }

    return name;
}

void MidiControllerEditor::paintSteppedLine (juce::Graphics& g, const MidiList& list, juce::Colour colour)
{
    const auto visible = g.getClipBounds();
    const bool noteLane = isNoteAutomationLane();
    const double laneX = getStrip().getLocalPoint (this, juce::Point<int>()).x;
    juce::RectangleList<float> rects;
    bool hasPrevious = false;
    float previousX = 0.0f, previousY = 0.0f;

    // Values hold until the next event, so each step is a horizontal run at the previous value
    // followed by a vertical join at the new event. The rectangles are gathered and filled in one
    // call at the end.
    for (auto* e : list.getControllerEvents())
    {
        if (! isShownType (e->getType(), e->getMetadata()))
            continue;

        int value = e->getControllerValue();

        // A note's automation keeps 7-bit values; anything beyond the 14-bit range is not drawn.
        if (noteLane && value >= 16384)
            continue;

        // Clearing the low seven bits rounds down to a whole 7-bit step: 8200 becomes 8192, which
        // is 64 * 128.
        value = noteLane ? (value & ~127) : juce::jlimit (0, 16383, value);

        // The clip lane draws the looped sequence, whose beats are the content's.
        const float ex = noteLane ? (float) beatToLaneX (e->getBeatPosition())
                                  : (float) (getStrip().beatToX (e->getBeatPosition(), false) - laneX);

        // Later events cannot be visible as long as the list is in beat order. The run leading up
        // to this event is still drawn, by the final segment after the loop.
        if (ex > (float) visible.getRight())
            break;

        const float ey = (float) yOfValue (value);

        // Steps that end left of the clip area are not drawn, but the previous point is updated
        // all the same, so the first visible run starts at the right height.
        if (hasPrevious && ex >= (float) visible.getX() - 1.0f)
        {
            if (ex - previousX + 1.0f > 0.0f)
                rects.addWithoutMerging ({ previousX, previousY, ex - previousX + 1.0f, 1.0f });

            if (ey != previousY)
                rects.addWithoutMerging ({ ex, juce::jmin (ey, previousY), 1.0f, std::abs (ey - previousY) });
        }

        hasPrevious = true;
        previousX = ex;
        previousY = ey;
    }

    // The last value reaches to the lane's right edge. With no event remembered there is nothing
    // to extend, and no line is drawn.
    if (hasPrevious)
        rects.addWithoutMerging ({ previousX, previousY, (float) getWidth() - previousX + 1.0f, 1.0f });

    g.setColour (colour);
    g.fillRectList (rects);
}

void MidiControllerEditor::paint (juce::Graphics& g)
{
    g.fillAll (getBackgroundColour());
    g.setColour (dark);
    g.fillRect (0, 0, getWidth(), 1);

    const bool noteLane = isNoteAutomationLane();
    auto& clip = getStrip().getMidiClip();

    if (noteLane)
    {
        if (auto* list = getMidiList())
            paintSteppedLine (g, *list, dark);
    }
    else if (clip.getNumTakes (true) > 0)
    {
        paintSteppedLine (g, clip.getSequenceLooped(), laneTextSoft);
    }

    drawPanelLabel (g, getCaption());

    // The preview appears once the drag has passed the start distance, so a plain click shows no
    // line.
    if (lineActive && lineDragStarted)
    {
        g.setColour (laneTextSoft.withMultipliedAlpha (0.7f));
        g.drawLine (lineRect.toFloat(), 3.0f);
    }

    if (! noteLane)
        MidiEditorWindowBase::paint (g);
}
