/*
 * Draws one mark line with its flag and turns a drag of it into a new mark time. The times live in
 * the view state and are read from there when needed; the component keeps its last x, the grab
 * offset and whether it is the earlier mark. setPosition() refreshes that order, which painting
 * and hit testing follow, while a drag goes by the fixed type, so the marks may cross mid-drag.
 */
#include "MarkInOutComponent.h"
#include "DragStepYield.h"
#include "EditDrawing.h"
#include "StripWindow.h"
#include "TimeWindow.h"
#include "TrackComponent.h"
#include "TrackComponentHolder.h"
#include "TrackItemHolder.h"
#include "trackitems/TransparentToMouseInTrackItemComp.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <queue>

using namespace fervaline_engine;

MarkInOutComponent::MarkInOutComponent (EditViewState& v, int type, TimeWindow& w)
    : editViewState (v), timeWindow (w), edit (v.edit), markType (type)
{
    isEarlierMark = computeIsEarlier();
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

MarkInOutComponent::~MarkInOutComponent() = default;

// The two components' tests are opposites, so one of them is the earlier: with in = 5 and out = 3
// mark-in gets false and mark-out true.
bool MarkInOutComponent::computeIsEarlier() const
{
    auto in = editViewState.markIn.get(), out = editViewState.markOut.get();
    return markType == markInType ? in <= out : in > out;
}

double MarkInOutComponent::getMarkTime() const
{
    return markType == markInType ? editViewState.markIn.get() : editViewState.markOut.get();
}

void MarkInOutComponent::setPosition (float x, int top, int height)
{
    auto earlier = computeIsEarlier();

    // Compared before both fields are overwritten below; repaint() only marks the area, so the
    // later paint sees the new values.
    if (earlier != isEarlierMark || std::abs (x - lastX) > 0.1f)
        repaint();

    lastX = x;
    isEarlierMark = earlier;

    // Keeps the 4 pixel line centred on x in both shapes: for x = 100 the earlier mark spans 98 to
    // 110, the later 90 to 102, and both lines cover 98 to 102.
    auto left = juce::roundToInt (x) - 2 - (isEarlierMark ? 0 : 8);
    setBounds (left, top, width, juce::jmax (0, height));
}

juce::Path MarkInOutComponent::getFlagPath() const
{
    juce::Path p;

    if (isEarlierMark)
    {
        p.startNewSubPath (1.5f, 1.0f);
        p.lineTo (7.0f, 1.0f);
        p.lineTo (10.5f, 6.0f);
        p.lineTo (7.0f, 11.0f);
        p.lineTo (1.5f, 11.0f);
    }
    else
    {
        p.startNewSubPath (10.5f, 1.0f);
        p.lineTo (5.0f, 1.0f);
        p.lineTo (1.5f, 6.0f);
        p.lineTo (5.0f, 11.0f);
        p.lineTo (10.5f, 11.0f);
    }

    p.closeSubPath();
    return p;
}

void MarkInOutComponent::paint (juce::Graphics& g)
{
    auto lineX = isEarlierMark ? 0.0f : (float) getWidth() - 4.0f;
    EditDrawing::drawMarkerLine (*this, g, { lineX, 10.5f, 4.0f, juce::jmax (0.0f, (float) getHeight() - 10.5f) }, warning);
    EditDrawing::drawFlag (g, getFlagPath(), warning);

    g.setColour (contrastingTextColour (warning, 1.0f));
    g.setFont (9.0f);
    g.drawText (getLetter(), isEarlierMark ? juce::Rectangle<int> (0, 1, 10, 10) : juce::Rectangle<int> (2, 1, 10, 10),
                juce::Justification::centred, false);
}

juce::String MarkInOutComponent::getTooltip()
{
    return (isEarlierMark ? TRANS ("Mark-in position") : TRANS ("Mark-out position")) + "$markinout";
}

//==============================================================================
void MarkInOutComponent::mouseDown (const juce::MouseEvent& e)
{
    // Repeats the drag callback every 150 ms while the button is held, so a still mouse goes on
    // dragging if the view scrolls.
    juce::Desktop::getInstance().beginDragAutoRepeat (150);
    auto x = timeWindow.getLocalPoint (this, e.position).x;
    // A grab at 10.2 of a mark at 10.0 gives 0.2, taken off in each drag step so that the mark
    // does not jump to the mouse.
    dragOffset = timeWindow.xToTime (x) - getMarkTime();
}

void MarkInOutComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto x = timeWindow.getLocalPoint (this, e.position).x;
    auto t = editViewState.getSnappedTime (timeWindow.xToTime (x) - dragOffset, e.mods.isCtrlDown());

    if (markType == markInType)
        editViewState.setMarkIn (t);
    else
        editViewState.setMarkOut (t);

    // Read back so that the scroll and the bubble use the time the view state holds, not the one
    // asked for.
    auto stored = getMarkTime();
    editViewState.ensureTimeVisible (stored);

    auto text = getTimeText (edit.getTimecodeFormat(), edit.getTempoSequence(), false, stored);
    auto by = juce::jlimit (0, getHeight(), e.y);
    GlobalFunctions::showBubbleMessageAt (text, this, { isEarlierMark ? 0 : getWidth() - 2, by, 2, 1 }, 0);

    yieldAfterDragStep();
}

void MarkInOutComponent::mouseUp (const juce::MouseEvent&)
{
    GlobalFunctions::showBubbleMessageAt ({}, nullptr, {}, 0);
}

//==============================================================================
bool MarkInOutComponent::hitTest (int x, int y)
{
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        if (container->isDragAndDropActive())
            return false;

    // Below the flag only the line can be grabbed: x up to 4 for the earlier mark, from 8 for the
    // later.
    if (y > flagHeight)
    {
        if (isEarlierMark ? x > 4 : x < getWidth() - 4)
            return false;
    }

    return ! isOverTransparentItem (x, y);
}

// Searches breadth first through the window's children that overlap the lane, and all their
// descendants, in screen coordinates because their parents differ. Rows 50 pixels high or less
// answer false without a search.
bool MarkInOutComponent::isOverTransparentItem (int x, int y)
{
    auto* window = StripWindow::findFor (getParentComponent());

    if (window == nullptr)
        return false;

    auto& stack = window->getTrackStack();
    auto inStack = stack.getLocalPoint (this, juce::Point<int> (x, y));
    auto* row = stack.findTrackComponentAt (inStack.x, inStack.y);

    if (row == nullptr || row->getHeight() <= 50)
        return false;

    auto laneArea = row->getLane().getScreenBounds();
    auto screenPoint = localPointToGlobal (juce::Point<int> (x, y));
    std::queue<juce::Component*> toVisit;

    for (auto* c : window->getChildren())
        if (c != this && c->getScreenBounds().intersects (laneArea))
            toVisit.push (c);

    while (! toVisit.empty())
    {
        auto* c = toVisit.front();
        toVisit.pop();

        if (dynamic_cast<TransparentToMouseInTrackItemComp*> (c) != nullptr && c->getScreenBounds().contains (screenPoint))
            return true;

        for (auto* child : c->getChildren())
            toVisit.push (child);
    }

    return false;
}
