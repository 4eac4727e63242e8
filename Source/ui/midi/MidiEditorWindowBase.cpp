/*
 * Turns raw JUCE mouse events into per-tool calls on the panels of a MIDI strip. A press decides
 * once where its gesture goes, testing in order for a top-edge resize, the parent, the popup menu,
 * an Alt-scroll and the tool; the flags it sets steer the drags and the release that follow. Tool
 * handlers receive events already limited to the first loop cycle, while x, y, lastX and lastY
 * hold the current and previous positions for them. The release drops the rebuild hold, clears the
 * flags and calls clearDragState.
 */
#include "MidiEditorWindowBase.h"
#include "MidiToolStatus.h"
#include "../edit/StripWindow.h"
#include "../edit/TrackComponent.h"
#include "../edit/trackitems/MidiStrip.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include "../ColourVariables.h"

using namespace fervaline_engine;

MidiEditorWindowBase::MidiEditorWindowBase (MidiToolStatus& status, MidiStrip& s, SelectionManager& sm)
    : toolStatus (&status), strip (&s), selectionManager (&sm)
{
}

MidiEditorWindowBase::~MidiEditorWindowBase()
{
    // A panel deleted in mid-gesture gets no mouse-up, so the hold is let go here too.
    rebuildHold = nullptr;
}

//==============================================================================
float MidiEditorWindowBase::getFirstLoopCycleEndX() const
{
    auto& clip = strip->getMidiClip();
    // timeToX answers in the strip's coordinates; taking off getX() turns that into the panel's
    // own.
    const float xInStrip = strip->timeToX (clip.getTimeOfRelativeBeat (clip.getLoopLengthBeats()));
    return xInStrip - (float) getX();
}

juce::MouseEvent MidiEditorWindowBase::constrainToEditableRange (const juce::MouseEvent& e) const
{
    if (strip->getMidiClip().isLooping())
    {
        const float end = getFirstLoopCycleEndX();

        // Only the right side is limited and y is kept, so a drag past the first cycle goes on
        // editing at its end.
        if (e.position.x > end)
            return e.withNewPosition (juce::Point<float> (end, e.position.y));
    }

    return e.withNewPosition (e.position);
}

bool MidiEditorWindowBase::isInEditableRange (int px) const
{
    if (! strip->getMidiClip().isLooping())
        return true;

    if (px >= getWidth())
        return false;

    // An x exactly on the end still counts, as it does in constrainToEditableRange, which moves
    // only positions beyond it.
    return px <= getFirstLoopCycleEndX();
}

bool MidiEditorWindowBase::isNearEditCursor (int px) const
{
    auto* view = strip->getEditViewState();

    if (view == nullptr)
        return false;

    const float cursorX = strip->timeToX (view->cursorPosition.get()) - (float) getX();
    // The comparison is strict: with the cursor at 100, an x from 97 to 103 is near and 96 or 104
    // is not.
    return std::abs ((float) px - cursorX) < 4.0f;
}

juce::MouseCursor MidiEditorWindowBase::getCursorForCurrentTool()
{
    switch (toolStatus->getTool())
    {
        case MidiToolStatus::selectTool:    return getSelectCursor();
        case MidiToolStatus::pencilTool:    return getPencilCursor();
        case MidiToolStatus::eraserTool:    return getEraserCursor();
        case MidiToolStatus::lineTool:      return getLineCursor();
        default:                            return juce::MouseCursor::NormalCursor;
    }
}

juce::MouseCursor MidiEditorWindowBase::getSelectCursor()     { return juce::MouseCursor::NormalCursor; }
juce::MouseCursor MidiEditorWindowBase::getPencilCursor()     { return toolStatus->getPencilCursor(); }
juce::MouseCursor MidiEditorWindowBase::getEraserCursor()     { return toolStatus->getEraserCursor(); }
juce::MouseCursor MidiEditorWindowBase::getLineCursor()       { return juce::MouseCursor::NormalCursor; }

int MidiEditorWindowBase::yToControllerValue (double py, int h)
{
    // At h = 4 the usable height is zero, so the division below must not be reached.
    if (h <= 4)
        return 0;

    // Low y means a high value. With h = 104, y = 2 gives 16383, y = 102 gives 0 and y = 27 gives
    // 0.75 * 16383, rounded to 12287. A drag above or below the panel is held at the nearer limit.
    return juce::jlimit (0, 16383, juce::roundToInt ((1.0 - (py - 2.0) / (h - 4)) * 16383.0));
}

double MidiEditorWindowBase::controllerValueToY (int value, int h)
{
    return (16383 - value) / 16383.0 * (h - 4) + 2.0;
}

void MidiEditorWindowBase::drawPanelLabel (juce::Graphics& g, const juce::String& text)
{
    juce::Font font (11.0f);
    const int textWidth = (int) std::ceil (font.getStringWidthFloat (text));

    g.setFont (font);
    g.setColour (light.withAlpha (0.4f));
    g.fillRect (2, 2, textWidth + 6, 10);
    g.setColour (dark);
    g.drawText (text, 6, 2, textWidth, 10, juce::Justification::centredLeft, false);
}

juce::UndoManager* MidiEditorWindowBase::getUndoManager()
{
    return &strip->getMidiClip().edit.getUndoManager();
}

SelectedMidiEvents* MidiEditorWindowBase::getSelectedEvents()
{
    return MidiToolStatus::getSelectedEvents (*selectionManager);
}

//==============================================================================
void MidiEditorWindowBase::updatePositions (const juce::MouseEvent& constrained)
{
    // The old position must be saved before it is overwritten; handlers read the two pairs as the
    // span of this step.
    lastX = x;
    lastY = y;
    x = constrained.x;
    y = constrained.y;
}

void MidiEditorWindowBase::forwardToParent (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&))
{
    if (auto* parent = getParentComponent())
        (parent->*handler) (e.getEventRelativeTo (parent));
}

void MidiEditorWindowBase::mouseDown (const juce::MouseEvent& e)
{
    auto& edit = strip->getMidiClip().edit;
    edit.getUndoManager().beginNewTransaction();
    strip->notePressTime();

    if (auto* window = findParentComponentOfClass<StripWindow>())
    {
        // Assigning alone would build the new hold before destroying the old one; clearing first
        // means that the two never overlap.
        rebuildHold = nullptr;
        rebuildHold = std::make_unique<TransportControl::ScopedRebuildHold> (window->getTransport());
    }

    // JUCE now repeats the drag event every 10 ms while the button is held, so drag handlers also
    // run with an unmoved pointer.
    juce::Desktop::getInstance().beginDragAutoRepeat (10);

    altScrolling = false;
    // Decided once per press: a drag that later leaves the cursor or enters the first cycle keeps
    // its target.
    forwardingToParent = isNearEditCursor (e.x) || ! isInEditableRange (e.x);

    // Loop-boundary drags on the panels join with the strip's own.
    if (isResizableFromTop() && e.y < 2)
    {
        // The resize wins over forwarding, in mouseDrag and mouseUp as well, even when both flags
        // are set.
        resizingFromTop = true;
        return;
    }

    if (forwardingToParent)
    {
        forwardToParent (e, &juce::Component::mouseDown);
        return;
    }

    edit.startUndoTransactionTimer();

    if (e.mods.isPopupMenu())
    {
        strip->mouseDown (e.getEventRelativeTo (strip));
        return;
    }

    if (e.mods.isAltDown())
    {
        if (auto* row = strip->getTrackComponent())
        {
            altScrolling = true;
            // The offset and y of the press are kept because mouseDrag works out each scroll from
            // them, not from the previous step.
            scrollStartOffset = row->getVerticalOffset();
            scrollStartY = e.y;
            resized();
        }

        return;
    }

    auto constrained = constrainToEditableRange (e);
    // Both pairs start at the press, so the handler, which may pass straight on to its drag
    // handler, sees a step of zero length.
    lastX = x = constrained.x;
    lastY = y = constrained.y;

    switch (toolStatus->getTool())
    {
        case MidiToolStatus::selectTool:    mouseDownSelect (constrained); break;
        case MidiToolStatus::pencilTool:    mouseDownPencil (constrained); break;
        case MidiToolStatus::eraserTool:    mouseDownEraser (constrained); break;
        case MidiToolStatus::lineTool:      mouseDownLine (constrained); break;
        default:                            break;
    }
}

void MidiEditorWindowBase::mouseDrag (const juce::MouseEvent& e)
{
    if (resizingFromTop)
    {
        if (auto* parent = getParentComponent(); parent != nullptr && parent->getHeight() > 0)
        {
            // The share is measured from the parent's bottom: with a parent 200 high, y = 150
            // gives 0.25, and y = 195 gives 0.025, which is raised to 0.1.
            const float p = 1.0f - (float) e.getEventRelativeTo (parent).y / (float) parent->getHeight();
            setHeightProportion (juce::jlimit (minHeightProportion, maxHeightProportion, p));
        }

        return;
    }

    if (forwardingToParent)
    {
        forwardToParent (e, &juce::Component::mouseDrag);
        return;
    }

    if (altScrolling)
    {
        if (auto* row = strip->getTrackComponent())
        {
            // Dragging up raises the offset: from 100 with a press at y = 50, y = 30 gives 100 +
            // 50 - 30 = 120.
            row->setVerticalOffset (scrollStartOffset + scrollStartY - e.y);
            resized();
        }

        return;
    }

    if (e.mods.isPopupMenu())
    {
        strip->mouseDrag (e.getEventRelativeTo (strip));
        return;
    }

    auto constrained = constrainToEditableRange (e);
    updatePositions (constrained);

    switch (toolStatus->getTool())
    {
        case MidiToolStatus::selectTool:    mouseDragSelect (constrained); break;
        case MidiToolStatus::pencilTool:    mouseDragPencil (constrained); break;
        case MidiToolStatus::eraserTool:    mouseDragEraser (constrained); break;
        case MidiToolStatus::lineTool:      mouseDragLine (constrained); break;
        default:                            break;
    }
}

void MidiEditorWindowBase::mouseUp (const juce::MouseEvent& e)
{
    // Released before the tool handler runs, so a rebuild which that handler asks for is no longer
    // held back by this gesture.
    rebuildHold = nullptr;
    auto& edit = strip->getMidiClip().edit;

    if (resizingFromTop)
    {
        resizingFromTop = false;
    }
    else if (forwardingToParent)
    {
        forwardToParent (e, &juce::Component::mouseUp);
    }
    else if (! altScrolling)
    {
        if (e.mods.isPopupMenu())
        {
            strip->mouseUp (e.getEventRelativeTo (strip));
        }
        else
        {
            auto constrained = constrainToEditableRange (e);
            updatePositions (constrained);

            switch (toolStatus->getTool())
            {
                case MidiToolStatus::selectTool:    mouseUpSelect (constrained); break;
                case MidiToolStatus::pencilTool:    mouseUpPencil (constrained); break;
                case MidiToolStatus::eraserTool:    mouseUpEraser (constrained); break;
                case MidiToolStatus::lineTool:      mouseUpLine (constrained); break;
                default:                            break;
            }

            lastX = lastY = x = y = 0;
        }

        edit.startUndoTransactionTimer();
    }

    altScrolling = false;
    forwardingToParent = false;
    // Runs for every release, so an override must cope with gestures in which no tool handler was
    // called.
    clearDragState();
}

void MidiEditorWindowBase::mouseDoubleClick (const juce::MouseEvent& e)
{
    // JUCE sends the double-click after the second mouse-up, which has reset the positions after a
    // tool gesture, so lastX and lastY are then 0 and describe no movement.
    auto constrained = constrainToEditableRange (e);
    updatePositions (constrained);

    switch (toolStatus->getTool())
    {
        case MidiToolStatus::selectTool:    mouseDoubleClickSelect (constrained); break;
        case MidiToolStatus::pencilTool:    mouseDoubleClickPencil (constrained); break;
        case MidiToolStatus::eraserTool:    mouseDoubleClickEraser (constrained); break;
        case MidiToolStatus::lineTool:      mouseDoubleClickLine (constrained); break;
        default:                            break;
    }
}

void MidiEditorWindowBase::mouseMove (const juce::MouseEvent& e)
{
    const bool over = getWidth() > 16 && strip->findLoopBoundaryAt (e.getEventRelativeTo (strip).x) >= 0;

    if (over != overLoopBoundary)
    {
        overLoopBoundary = over;
        updateMouseCursor();
    }
}

void MidiEditorWindowBase::mouseEnter (const juce::MouseEvent& e)
{
    strip->mouseEnter (e.getEventRelativeTo (strip));
}

void MidiEditorWindowBase::mouseExit (const juce::MouseEvent& e)
{
    rebuildHold = nullptr;
    strip->mouseExit (e.getEventRelativeTo (strip));
}

juce::MouseCursor MidiEditorWindowBase::getMouseCursor()
{
    // A note-automation lane under the mouse shows the tool's cursor, whatever lies behind.
    if (auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse())
        if (auto* panel = dynamic_cast<MidiEditorWindowBase*> (under); panel != nullptr && panel->isNoteAutomationLane())
            return getCursorForCurrentTool();

    if (overLoopBoundary)
        return juce::MouseCursor::LeftRightResizeCursor;

    const auto mouse = getMouseXYRelative();

    if (! isInEditableRange (mouse.x))
        return juce::MouseCursor::NormalCursor;

    const auto mods = juce::ModifierKeys::getCurrentModifiers();

    // Before a press the pointer must be on the top two pixels with no button down; during a
    // resize the flag keeps the cursor wherever the pointer goes.
    if ((isResizableFromTop() && mouse.y < 2 && ! mods.isAnyMouseButtonDown()) || resizingFromTop)
        return juce::MouseCursor::UpDownResizeCursor;

    if (forwardingToParent || isNearEditCursor (mouse.x))
        return juce::MouseCursor::LeftRightResizeCursor;

    if (mods.isAltDown())
        return juce::MouseCursor::DraggingHandCursor;

    if (mods.isRightButtonDown())
        return juce::MouseCursor::NormalCursor;

    return getCursorForCurrentTool();
}

void MidiEditorWindowBase::paint (juce::Graphics& g)
{
    auto& clip = strip->getMidiClip();

    if (! clip.isLooping())
        return;

    const double loopBeats = clip.getLoopLengthBeats();
    // Both parts are rounded up on their own, and the loop below stops one short of their sum.
    // With a 4-beat loop, an offset of 2 and a length of 10, count is 1 + 3 = 4, which draws lines
    // at content beats 4, 8 and 12.
    const int count = (int) std::ceil (clip.getOffsetInBeats() / loopBeats)
                        + (int) std::ceil ((clip.getEndBeat() - clip.getStartBeat()) / loopBeats);

    g.setColour (juce::Colours::white);

    for (int k = 1; k < count; ++k)
    {
        const float bx = strip->timeToX (clip.getTimeOfContentBeat (k * loopBeats)) - (float) getX();
        g.fillRect (juce::Rectangle<float> (bx - 1.0f, 0.0f, 2.0f, (float) getHeight()));
    }
}
