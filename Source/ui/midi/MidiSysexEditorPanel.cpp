/*
 * Maps mouse positions to beats to find, move, add and erase a clip's sysex events, and draws them
 * as diamonds. A press with the select tool or pencil goes through pickEventAt, which selects the
 * event and stores its state in dragEvent; later drags move whatever that state names. The eraser
 * skips this and looks up an event afresh on each press or drag. Edits go to the current take's
 * list through the undo manager, while painting reads the looped sequence. A clip without takes is
 * checked for before either is fetched.
 */
#include "MidiSysexEditorPanel.h"
#include "../ColourVariables.h"
#include "../edit/trackitems/MidiStrip.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_MidiSysexEvent.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

MidiSysexEditorPanel::MidiSysexEditorPanel (MidiToolStatus& status, MidiStrip& s, SelectionManager& sm)
    : MidiEditorWindowBase (status, s, sm),
      MouseHoverDetector (400)
{
    status.addListener (this);
    setHoverComponent (this);
    // The listener only reports later changes, so the starting visibility has to be set here.
    setVisible (shouldBeShown (status));
}

MidiSysexEditorPanel::~MidiSysexEditorPanel()
{
    getToolStatus().removeListener (this);
    setHoverComponent (nullptr);
}

bool MidiSysexEditorPanel::shouldBeShown (const MidiToolStatus& status)
{
    return status.getShowControllers() && status.getControllerType() == MidiToolStatus::sysexType;
}

void MidiSysexEditorPanel::toolPropertyChanged (MidiToolStatus& status)
{
    setVisible (shouldBeShown (status));
}

void MidiSysexEditorPanel::setHeightProportion (float p)
{
    if (auto* view = getStrip().getEditViewState(); view != nullptr && view->midiControllerHeight.get() != p)
        view->midiControllerHeight = p;

    // Runs even when the stored height was already equal or there is no view state, so the panels
    // are laid out after each call.
    getStrip().layoutEditorPanels();
}

void MidiSysexEditorPanel::mouseMovedAfterHover()
{
    GlobalFunctions::showBubbleMessageAt ({}, this, {}, 0);
}

//==============================================================================
double MidiSysexEditorPanel::beatAt (int px) const
{
    // x is relative to this panel but the strip expects its own coordinates, hence the added
    // getX(). paint() subtracts the same offset on the way back.
    return getStrip().xToBeat (px + getX(), true);
}

// Returns null when the clip has no takes or nothing lies close enough. The search walks back from
// the last event and relies on the list being in beat order. With a target of 10.0 and limits of
// 9.6 and 10.4, events at 9.5, 9.9 and 10.2 are met as 10.2 (distance 0.2), then 9.9 (0.1, the new
// nearest), then 9.5, which ends the loop.
MidiSysexEvent* MidiSysexEditorPanel::findEventNear (int px, int tolerance) const
{
    auto& clip = getStrip().getMidiClip();

    if (clip.getNumTakes (true) == 0)
        return nullptr;

    const double target = beatAt (px);
    const double left = beatAt (px - tolerance), right = beatAt (px + tolerance);
    auto& events = clip.getCurrentTakeList().getSysexEvents();
    MidiSysexEvent* nearest = nullptr;
    // Starting from the right limit's distance rejects events at or beyond it. As the test below
    // is strict, of two equally near events the later one in the list wins.
    double nearestDistance = right - target;

    for (int i = events.size(); --i >= 0;)
    {
        auto* e = events.getUnchecked (i);

        if (e->getBeatPosition() < left)
            break;

        const double distance = std::abs (e->getBeatPosition() - target);

        if (distance < nearestDistance)
        {
            nearest = e;
            nearestDistance = distance;
        }
    }

    return nearest;
}

bool MidiSysexEditorPanel::pickEventAt (const juce::MouseEvent& e)
{
    auto& strip = getStrip();
    auto* event = findEventNear (e.x, 4);

    if (event == nullptr)
    {
        // Without this reset, a drag begun on empty space would go on moving the event picked
        // before. The selection itself stays as it was.
        dragEvent = {};
        return false;
    }

    const bool add = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown();
    strip.selectSysexEvent (strip.getSysexEventIndex (event), add);
    // The state is kept rather than the event pointer, so each drag step looks the event up again
    // and does nothing if it has gone.
    dragEvent = event->state;
    return true;
}

void MidiSysexEditorPanel::mouseDownSelect (const juce::MouseEvent& e)
{
    pickEventAt (e);
}

void MidiSysexEditorPanel::mouseDownPencil (const juce::MouseEvent& e)
{
    if (pickEventAt (e))
        return;

    auto& strip = getStrip();
    auto& clip = strip.getMidiClip();

    if (clip.getNumTakes (true) == 0)
        return;

    const juce::uint8 empty[4] = {};

    if (auto* added = clip.getCurrentTakeList().addSysExEvent (juce::MidiMessage (empty, 4), beatAt (e.x), getUndoManager()))
    {
        // The new event replaces the selection and becomes the drag target, so the same press can
        // go on to position it. It is added at the unsnapped beat; snapping comes with the first
        // drag.
        strip.selectSysexEvent (strip.getSysexEventIndex (added), false);
        dragEvent = added->state;
    }

    clip.markChanged();
}

void MidiSysexEditorPanel::dragEventTo (const juce::MouseEvent& e)
{
    auto& strip = getStrip();
    auto& clip = strip.getMidiClip();

    if (! dragEvent.isValid() || clip.getNumTakes (true) == 0)
        return;

    if (auto* event = clip.getCurrentTakeList().getSysexEventFor (dragEvent))
    {
        event->setBeatPosition (strip.snapBeat (beatAt (e.x), e.mods.isCtrlDown()), getUndoManager());

        // The selected events object may not exist yet; it is only told of the move if it does.
        if (auto* events = strip.getSelectedEventsIfMade())
            events->markChanged();

        repaint();
    }
}

void MidiSysexEditorPanel::mouseDragSelect (const juce::MouseEvent& e)  { dragEventTo (e); }
void MidiSysexEditorPanel::mouseDragPencil (const juce::MouseEvent& e)  { dragEventTo (e); }

void MidiSysexEditorPanel::eraseEventAt (int px)
{
    auto& strip = getStrip();

    // Removes at most one event per call, the nearest, so a drag clears a group step by step.
    if (auto* event = findEventNear (px, 5))
    {
        strip.getMidiClip().getCurrentTakeList().removeSysexEvent (*event, getUndoManager());

        if (auto* events = strip.getSelectedEventsIfMade())
            events->markChanged();

        repaint();
    }
}

void MidiSysexEditorPanel::mouseDownEraser (const juce::MouseEvent& e)  { eraseEventAt (e.x); }
void MidiSysexEditorPanel::mouseDragEraser (const juce::MouseEvent& e)  { eraseEventAt (e.x); }

//==============================================================================
void MidiSysexEditorPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (dark.withAlpha (0.2f));
    g.setColour (juce::Colours::black);
    g.fillRect (0, 0, w, 1);

    auto& strip = getStrip();
    auto& clip = strip.getMidiClip();

    if (clip.getNumTakes (true) > 0)
    {
        const auto visible = g.getClipBounds();
        juce::Path diamond;
        diamond.addQuadrilateral (0.0f, -5.0f, 5.0f, 0.0f, 0.0f, 5.0f, -5.0f, 0.0f);
        const auto fill = clip.isMuted() ? midiGrey : warning;
        auto* selection = strip.getSelectedEventsIfMade();
        const float offsetX = (float) getX();

        for (auto* e : clip.getSequenceLooped().getSysexEvents())
        {
            const float ex = strip.beatToXFloat (e->getBeatPosition(), false) - offsetX;

            // The 8 pixel margin covers the diamond's 5 pixel reach plus its selection outline.
            // With a clip region from 100 to 200, an event at 209 ends the loop and one at 91 is
            // skipped. Ending early needs the events in ascending beat order.
            if (ex - 8.0f > (float) visible.getRight())
                break;

            if (ex + 8.0f < (float) visible.getX())
                continue;

            const auto placed = juce::AffineTransform::translation (ex, (float) h * 0.5f);
            g.setColour (fill);
            g.fillPath (diamond, placed);

            if (selection != nullptr && selection->isSysexSelected (e))
            {
                g.setColour (red);
                g.strokePath (diamond, juce::PathStrokeType (2.0f), placed);
            }
        }
    }

    drawPanelLabel (g, TRANS ("MIDI SysEx Events"));
    MidiEditorWindowBase::paint (g);
}
