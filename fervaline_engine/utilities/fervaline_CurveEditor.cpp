/*
 * Draws an automation-style curve of timed points and lets the mouse reshape it. updateHover()
 * finds the point, bend handle or line segment under the mouse and keeps its index in shared
 * state. mouseDown() turns that into a selection, and mouseDrag() turns it into point moves, bends
 * or shifts of the curve. Subclasses supply the points through calls such as getPointTime() and
 * movePoint(). The static bezier functions define the curve's shape, which value look-up and the
 * handles share. Selected points live in the SelectionManager as objects that carry an index and
 * their editor, so code here filters them by editor.
 */
#include "fervaline_CurveEditor.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/view/fervaline_EditViewState.h"
#include "../selection/fervaline_SelectionManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace fervaline_engine
{

namespace
{
    // Far enough off any component that nothing hits there, near enough to round safely.
    constexpr double offscreen = 1.0e7;

    // Keeps pixel positions in a range that converts to int without overflow. Infinities of either
    // sign and NaN all land at the left limit, since jlimit could not bring a NaN into range.
    double limitToScreen (double pixels)
    {
        if (! std::isfinite (pixels))
            return -offscreen;

        return juce::jlimit (-offscreen, offscreen, pixels);
    }

    juce::Array<CurveEditorPoint*> selectedPointsOf (SelectionManager& sm)
    {
        return sm.getSelectedObjectsOf<CurveEditorPoint>();
    }
}

//==============================================================================
CurveEditor::CurveEditor (EditViewState& v, SelectionManager& sm)
    : edit (&v.edit), undoManager (&v.edit.getUndoManager()), viewState (v), selectionManager (sm)
{
    selectionManager.addChangeListener (this);
}

CurveEditor::~CurveEditor()
{
    stopTimer();
    // Listening ends before the deselection below, so the changes it causes are not reported back
    // to an editor that is going away.
    selectionManager.removeChangeListener (this);

    // Points that delete themselves on deselection leave the list as it is walked: a copy.
    for (auto* p : selectedPointsOf (selectionManager))
        if (p->getEditor() == this)
            selectionManager.deselect (p);

    // Weak references to this editor read as null from here on, before the members are destroyed.
    masterReference.clear();
}

//==============================================================================
CurveEditor::CurvePoint CurveEditor::bezierHandleFor (const Segment& s, float g)
{
    const auto& a = s.a;
    const auto& b = s.b;
    CurvePoint h;
    h.time = a.time + (b.time - a.time) / 2.0 * (1.0 + g);
    h.value = b.value > a.value ? a.value + (b.value - a.value) / 2.0f * (1.0f - g)
                                : b.value + (a.value - b.value) / 2.0f * (1.0f + g);
    return h;
}

// Says where the curved part of a segment begins and ends. Up to a curvature of 0.5 either way it
// spans both points; beyond that it shrinks into a corner, and straight pieces fill the rest.
void CurveEditor::bezierEndsFor (const Segment& s, double& startTime, float& startValue, double& endTime, float& endValue)
{
    const auto& a = s.a;
    const auto& b = s.b;
    startTime = a.time;  startValue = a.value;
    endTime = b.time;    endValue = b.value;

    const auto c = std::abs (s.curve);

    if (! (c > 0.5f))
        return;

    // Maps curvature 0.5 to 1 onto 0 to 1, the share of the segment given up to straight pieces.
    // For (0, 0) to (4, 1) with curve 0.75, k is 0.5: the value stays at 0 until time 2, bends up
    // to 0.5 at time 4, then jumps to 1.
    const auto k = (c - 0.5f) * 2.0f;
    const auto dt = (b.time - a.time) * k;
    const auto dv = std::abs (b.value - a.value) * k;
    const bool rising = b.value > a.value;

    if (s.curve > 0.0f)
    {
        startTime = a.time + dt;
        endValue = rising ? b.value - dv : b.value + dv;
    }
    else
    {
        // The mirror case: the jump comes at the start point and the flat piece before the end
        // point. With curve -0.75 on the same segment, the bend runs from (0, 0.5) to (2, 1).
        startValue = rising ? a.value + dv : a.value - dv;
        endTime = b.time - dt;
    }
}

// Gives the height of a quadratic bezier at a given x. The curve is defined by a parameter u, not
// by x, so this first solves x(u) = x for u and then evaluates y(u). Outside x0 to x2 the nearer
// end's value holds, and a zero-width or flat curve returns y0 without solving.
float CurveEditor::bezierValueAt (double x0, float y0, double hx, float hy, double x2, float y2, double x)
{
    if (x0 == x2 || y0 == y2 || x <= x0)
        return y0;

    if (x >= x2)
        return y2;

    // Coefficients of A*u*u + B*u + D = 0. For x0 = 0, hx = 3, x2 = 4 and x = 2.5 they are -2, 6
    // and -2.5, the root is 4 and u = (4 - 6) / -4 = 0.5.
    const auto A = x0 - 2.0 * hx + x2;
    const auto B = 2.0 * hx - 2.0 * x0;
    const auto D = x0 - x;
    double u;

    // A is zero when the handle lies halfway in x. The equation is then linear, and the quadratic
    // formula would divide by zero. B equals x2 - x0 here, which the early returns have shown to
    // be non-zero.
    if (A == 0.0)
    {
        u = -D / B;
    }
    else
    {
        // Rounding can push the discriminant just below zero near an end of the curve; the limit
        // keeps sqrt from returning NaN.
        const auto root = std::sqrt (juce::jmax (0.0, B * B - 4.0 * A * D));
        u = (root - B) / (2.0 * A);

        // A quadratic has two solutions, and the one on the drawn part of the curve has u between
        // 0 and 1.
        if (u < 0.0 || u > 1.0)
            u = (-B - root) / (2.0 * A);
    }

    return (float) ((1.0 - u) * (1.0 - u) * y0 + 2.0 * u * (1.0 - u) * hy + u * u * y2);
}

// Finds the spot on the curve where the grab handle is drawn and hit-tested. This differs from the
// control point h, which lies off the curve when the segment bends.
CurveEditor::CurvePoint CurveEditor::bezierPointFor (const Segment& s, CurvePoint h)
{
    const auto& a = s.a;
    const auto& b = s.b;
    const auto c = std::abs (s.curve);

    if (a.time == b.time || a.value == b.value || s.curve == 0.0f)
        return { (a.time + b.time) / 2.0, (a.value + b.value) / 2.0f };

    CurvePoint start = a, end = b;

    if (c > 0.5f)
        bezierEndsFor (s, start.time, start.value, end.time, end.value);

    // At full curvature both ends of the bend meet in the corner, so no width is left to solve
    // over and the corner itself is the answer.
    if (c >= 1.0f)
        return start;

    // The x of the bezier at u = 0.5. With ends at 0 and 4 and h.time = 3 it is 0 + 1.5 + 1 = 2.5;
    // for values 0, 0.25 and 1 the height there is 0.375.
    const auto t = 0.25 * start.time + 0.5 * h.time + 0.25 * end.time;
    return { t, bezierValueAt (start.time, start.value, h.time, h.value, end.time, end.value, t) };
}

// Evaluates one segment at time t by the same three shapes that paint() draws: a straight line, a
// single bend, or a bend with straight pieces around it. Times outside the segment give the value
// at its nearer end.
float CurveEditor::segmentValueAt (const Segment& s, CurvePoint h, double t)
{
    const auto& a = s.a;
    const auto& b = s.b;

    if (s.curve == 0.0f)
    {
        if (b.time <= a.time || t <= a.time)  return a.value;
        if (t >= b.time)                      return b.value;

        return (float) (a.value + (b.value - a.value) * (t - a.time) / (b.time - a.time));
    }

    if (std::abs (s.curve) <= 0.5f)
        return bezierValueAt (a.time, a.value, h.time, h.value, b.time, b.value, t);

    CurvePoint start, end;
    bezierEndsFor (s, start.time, start.value, end.time, end.value);

    // Before or after the bend the curve is flat. Exactly one of the two sides has such a stretch,
    // depending on the sign of the curvature.
    if (t < start.time)  return start.value;
    if (t > end.time)    return end.value;

    return bezierValueAt (start.time, start.value, h.time, h.value, end.time, end.value, t);
}

// Needs i + 1 to be a valid index too, so callers must rule out the last point.
CurveEditor::Segment CurveEditor::getSegment (int i)
{
    Segment s;
    s.a = { getPointTime (i), getPointValue (i) };
    s.b = { getPointTime (i + 1), getPointValue (i + 1) };
    s.curve = getPointCurve (i);
    return s;
}

// Value of the whole curve at time t. Before the first point its value holds, after the last point
// that one's value holds, and with no points the result is valueMin.
float CurveEditor::getValueAtByCurvature (double t)
{
    const auto n = getNumPoints();

    if (n <= 0)
        return valueMin;

    const auto b = nextIndexAfter (t);
    auto a = b - 1;

    // Steps over points that sit exactly at t, so that the last of several points at one time
    // decides the value. With points at 0, 2, 2 and 5, t = 2 and b = 1, the loop moves a on to
    // index 2, and a >= b then returns that point's own value.
    for (int k = juce::jmax (0, b); k < n && getPointTime (k) <= t; ++k)
        a = k;

    a = juce::jlimit (0, n - 1, a);

    if (b >= n || a >= b)
        return getPointValue (a);

    return segmentValueAt (getSegment (a), getBezierHandle (a), t);
}

//==============================================================================
double CurveEditor::timeToXUnrounded (double t) const
{
    const auto length = viewEndTime - viewStartTime;

    if (! (length > 0.0) || ! std::isfinite (length))
        return 0.0;

    return limitToScreen ((t - viewStartTime) * getWidth() / length);
}

int CurveEditor::timeToX (double t) const
{
    return juce::roundToInt (timeToXUnrounded (t));
}

// Inverse of timeToXUnrounded(), except that times before zero are cut to 0, so positions left of
// the curve's origin count as the origin.
double CurveEditor::xToTime (double x) const
{
    const auto w = getWidth();

    if (w <= 0 || ! std::isfinite (x))
        return juce::jmax (0.0, viewStartTime);

    return juce::jmax (0.0, viewStartTime + (viewEndTime - viewStartTime) * x / w);
}

// The largest value is drawn at row 1 and the smallest at row h - 1. For values 0 to 1 and a
// height of 102, a value of 0.25 gives 0.75 * 100 + 1 = 76. Below three pixels there is no usable
// span, so everything goes to the bottom row.
float CurveEditor::valueToY (float v) const
{
    const auto h = getHeight();

    if (h < 3 || valueRange == 0.0f)
        return (float) juce::jmax (0, h - 1);

    return (float) limitToScreen ((1.0 - (v - valueMin) / (double) valueRange) * (h - 2) + 1.0);
}

// Inverse of valueToY(): with the same height of 102, y = 76 gives 0.25. The result is not
// limited, so a y outside the component gives a value outside the range.
float CurveEditor::yToValue (double y) const
{
    const auto h = getHeight();

    if (h < 3 || ! std::isfinite (y))
        return valueMin;

    return (float) (valueMin + valueRange * (1.0 - (y - 1.0) / (h - 2)));
}

//==============================================================================
int CurveEditor::firstIndexInView()
{
    return juce::jmax (0, nextIndexAfter (viewStartTime) - 1);
}

// The point's x is rounded to whole pixels, so a hit means at most 2 pixels sideways. The scans
// that call this look 4 pixels to each side, which covers that plus the rounding.
bool CurveEditor::isPointHit (int i, int mx, int y)
{
    return std::abs (mx - timeToX (getPointTime (i))) < 3
             && std::abs ((float) y - valueToY (getPointValue (i))) < 5.0f;
}

bool CurveEditor::isHandleHit (int i, int mx, int y)
{
    auto p = getBezierPoint (i);
    return std::abs (mx - timeToX (p.time)) < 3 && std::abs ((float) y - valueToY (p.value)) < 5.0f;
}

// Refreshes pointUnderMouse, curveUnderMouse and lineUnderMouse, of which a point wins over a
// handle and a handle over a line. While a point is dragged nothing changes, because the drag
// keeps pointUnderMouse itself.
void CurveEditor::updateHover (int x, int y)
{
    if (getCurveSelectable() == nullptr || pointBeingDragged >= 0)
        return;

    const auto n = getNumPoints();
    // Left of time zero there is no curve, so the mouse is treated as if it stood at zero.
    const auto mx = juce::jmax (x, timeToX (0.0));
    const auto mouseTime = xToTime (mx);
    int pointHit = -1, handleHit = -1, lastBeforeMouse = -1;
    bool scanned = false;

    // Only points and handles within a few pixels can hit, and a handle lies within its
    // segment: one search finds the segment holding the left edge of that strip, and the scan
    // stops past its right edge. The same scan finds the segment under the mouse's time. A lane
    // too low for a value range offers nothing to grab.
    if (viewEndTime > viewStartTime && getHeight() >= 3)
    {
        scanned = true;
        const auto from = juce::jmax (0, nextIndexAfter (juce::jmax (viewStartTime, xToTime (mx - 4))) - 1);

        for (int i = from; i < n; ++i)
        {
            const auto t = getPointTime (i);

            if (t >= viewEndTime || timeToXUnrounded (t) > mx + 4)
                break;

            if (t < mouseTime)
                lastBeforeMouse = i;

            if (isPointHit (i, mx, y))
            {
                pointHit = i;
                break;
            }

            // A handle hit does not end the scan, since a point further on may still be hit and
            // would take precedence.
            if (i < n - 1 && isHandleHit (i, mx, y))
                handleHit = i;
        }
    }

    if (pointUnderMouse != pointHit)
    {
        pointUnderMouse = pointHit;
        repaint();
    }

    // When a handle or a line is being dragged, its index must stay the one grabbed at the start,
    // even if the mouse drifts off it.
    if (dragging)
        return;

    const auto newCurve = pointHit < 0 ? handleHit : -1;

    if (curveUnderMouse != newCurve)
    {
        curveUnderMouse = newCurve;
        repaint();
    }

    int newLine = -1;

    if (pointUnderMouse < 0 && curveUnderMouse < 0 && viewEndTime > viewStartTime)
    {
        // The scan did not run in a lane this low, so the segment has to be searched for
        // separately.
        if (! scanned)
            lastBeforeMouse = nextIndexAfter (mouseTime) - 1;

        if (lastBeforeMouse >= 0 && lastBeforeMouse + 1 < n && getPointTime (lastBeforeMouse) < mouseTime
             && mouseTime < getPointTime (lastBeforeMouse + 1))
            newLine = lastBeforeMouse;
    }

    if (lineUnderMouse != newLine)
    {
        lineUnderMouse = newLine;
        repaint();
    }
}

// JUCE asks this to decide whether the mouse is on this component; where it returns false, clicks
// can reach whatever lies behind the curve.
bool CurveEditor::hitTest (int x, int y)
{
    if (viewEndTime <= viewStartTime || getHeight() < 3)
        return false;

    // Sampling the curve 3 pixels to each side makes steep parts easy to grab: with heights of 40
    // and 60, any y from 37 to 63 hits.
    const auto y1 = valueToY (getValueAt (xToTime (x - 3)));
    const auto y2 = valueToY (getValueAt (xToTime (x + 3)));

    if ((float) y > juce::jmin (y1, y2) - 4.0f && (float) y < juce::jmax (y1, y2) + 4.0f)
        return true;

    const auto n = getNumPoints();
    const auto mx = juce::jmax (x, timeToX (0.0));

    // A point may stand out from the band between the two samples, as at the tip of a narrow
    // spike, so points are tested on their own.
    for (int i = juce::jmax (0, nextIndexAfter (juce::jmax (viewStartTime, xToTime (mx - 4))) - 1); i < n; ++i)
    {
        const auto t = getPointTime (i);

        if (t >= viewEndTime || timeToXUnrounded (t) > mx + 4)
            break;

        if (isPointHit (i, mx, y))
            return true;
    }

    return false;
}

juce::MouseCursor CurveEditor::getMouseCursor()
{
    if (pointUnderMouse >= 0 || curveUnderMouse >= 0 || juce::ModifierKeys::getCurrentModifiers().isAltDown())
        return juce::MouseCursor::NormalCursor;

    return juce::MouseCursor::UpDownResizeCursor;
}

void CurveEditor::updateLineThickness()
{
    const auto t = (isMouseOverOrDragging() || curveSelected || hasSelectedPoints()) ? 2.0f : 1.0f;

    if (t != lineThickness)
    {
        lineThickness = t;
        repaint();
    }
}

//==============================================================================
CurveEditorPoint* CurveEditor::findSelectedPoint (int index) const
{
    for (auto* p : selectedPointsOf (selectionManager))
        if (p->index == index && p->getEditor() == this)
            return p;

    return nullptr;
}

bool CurveEditor::isPointSelected (int index) const
{
    return findSelectedPoint (index) != nullptr;
}

bool CurveEditor::hasSelectedPoints() const
{
    for (auto* p : selectedPointsOf (selectionManager))
        if (p->getEditor() == this)
            return true;

    return false;
}

// An index that is out of range or already selected changes nothing, so a point does not get a
// second selection object.
void CurveEditor::selectPoint (int index, bool addToSelection)
{
    if (index < 0 || index >= getNumPoints() || isPointSelected (index))
        return;

    if (auto* p = createPoint (index))
        selectionManager.select (p, addToSelection);
}

void CurveEditor::markSelectedPointsChanged()
{
    for (auto* p : selectedPointsOf (selectionManager))
        if (p->getEditor() == this)
            p->markChanged();
}

//==============================================================================
juce::Range<double> CurveEditor::getSelectedPointsRange (SelectionManager& sm)
{
    auto points = selectedPointsOf (sm);

    if (points.isEmpty())
        return {};

    auto* editor = points.getFirst()->getEditor();

    if (editor == nullptr)
        return {};

    int lowest = std::numeric_limits<int>::max(), highest = -1;

    for (auto* p : points)
    {
        if (p->getEditor() == editor)
        {
            lowest = juce::jmin (lowest, p->index);
            highest = juce::jmax (highest, p->index);
        }
    }

    const auto n = editor->getNumPoints();

    if (lowest < 0 || highest >= n)
        return {};

    return juce::Range<double>::between (editor->getPointTime (lowest), editor->getPointTime (highest));
}

bool CurveEditor::areSelectedPointsInOneEditor (SelectionManager& sm)
{
    auto points = selectedPointsOf (sm);

    for (auto* p : points)
        if (p->getEditor() != points.getFirst()->getEditor())
            return false;

    return true;
}

// True when the sorted indexes have no gap: 3, 5, 4 passes, 3, 5 does not. An empty selection
// passes as well.
bool CurveEditor::areSelectedPointsContiguous (SelectionManager& sm)
{
    if (! areSelectedPointsInOneEditor (sm))
        return false;

    std::vector<int> indexes;

    for (auto* p : selectedPointsOf (sm))
        indexes.push_back (p->index);

    std::sort (indexes.begin(), indexes.end());

    for (size_t i = 1; i < indexes.size(); ++i)
        if (indexes[i] > indexes[i - 1] + 1)
            return false;

    return true;
}

//==============================================================================
void CurveEditor::interruptHover()
{
    stopTimer();

    // hoverShown is set by the timer alone, so a bubble shown by a drag is left for mouseUp() to
    // hide.
    if (hoverShown)
    {
        hoverShown = false;
        hideBubble();
    }
}

void CurveEditor::timerCallback()
{
    // JUCE timers repeat until stopped; the bubble should come up once per rest of the mouse.
    stopTimer();

    if (isMouseOver())
    {
        hoverShown = true;
        showBubbleForPointUnderMouse();
    }
}

void CurveEditor::mouseMove (const juce::MouseEvent& e)
{
    interruptHover();
    updateHover (e.x, e.y);
    updateLineThickness();
    // Each move restarts the countdown, so the bubble appears after the mouse has been still for
    // hoverTimeMs.
    startTimer (hoverTimeMs);
}

void CurveEditor::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void CurveEditor::mouseExit (const juce::MouseEvent& e)
{
    interruptHover();
    updateHover (e.x, e.y);
    updateLineThickness();
}

//==============================================================================
double CurveEditor::snappedTimeAt (double x, bool ctrlDown)
{
    return viewState.getSnappedTime (xToTime (x), ctrlDown);
}

void CurveEditor::mouseDown (const juce::MouseEvent& e)
{
    if (getCurveSelectable() == nullptr)
        return;

    interruptHover();

    // A press may come without a move before it (a window that just appeared, a test).
    updateHover (e.x, e.y);

    // With Alt the first press does what a double-click does; the rest of a multiple click
    // (and its double-click call) must not undo that again.
    if (e.mods.isAltDown())
    {
        if (e.getNumberOfClicks() == 1)
            addOrRemovePointAt (e);

        return;
    }

    dragging = false;
    // From here until mouseUp() this index blocks updateHover(), which is why the hover update
    // above has to come first.
    pointBeingDragged = pointUnderMouse;
    moveAllPoints = pointBeingDragged >= 0 && e.mods.isShiftDown() && e.mods.isCtrlDown();

    if (pointBeingDragged < 0)
    {
        if (curveUnderMouse >= 0)
        {
            selectionManager.deselectAll();
            // A segment's curvature is stored with its first point, so grabbing the handle selects
            // that point.
            selectPoint (curveUnderMouse, false);
        }
        else
        {
            selectionManager.selectOnly (getCurveSelectable());
        }
    }
    else if (e.mods.isShiftDown() && hasSelectedPoints())
    {
        // Shift selects the run between the first selected point of this curve and the pressed
        // one: anchor 2 and a press on 5 select 2, 3, 4 and 5. The anchor is read before
        // deselectAll() empties the list it comes from.
        int anchor = pointBeingDragged;

        for (auto* p : selectedPointsOf (selectionManager))
        {
            if (p->getEditor() == this)
            {
                anchor = p->index;
                break;
            }
        }

        selectionManager.deselectAll();

        for (int i = juce::jmin (anchor, pointBeingDragged); i <= juce::jmax (anchor, pointBeingDragged); ++i)
            selectPoint (i, true);
    }
    else if (e.mods.isCtrlDown())
    {
        if (auto* p = findSelectedPoint (pointBeingDragged))
            selectionManager.deselect (p);
        else if (auto* created = createPoint (pointBeingDragged))
            selectionManager.addToSelection (created);
    }
    else
    {
        selectionManager.deselectAll();
        selectPoint (pointBeingDragged, false);
    }
}

void CurveEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isAltDown())
        addOrRemovePointAt (e);
}

void CurveEditor::addOrRemovePointAt (const juce::MouseEvent& e)
{
    if (getCurveSelectable() == nullptr)
        return;

    if (pointUnderMouse >= 0)
    {
        if (dragging)
            return;

        const auto index = pointUnderMouse;

        // The selection object knows its point by index, so it is dropped before removal gives
        // that index to another point.
        if (auto* p = findSelectedPoint (index))
            selectionManager.deselect (p);

        // A new transaction before and after the change makes it an undo step of its own.
        undoManager->beginNewTransaction();
        removePoint (index);
        undoManager->beginNewTransaction();
        pointUnderMouse = -1;
        updateHover (e.x, e.y);
        repaint();
        return;
    }

    const auto t = snappedTimeAt (e.x, e.mods.isCtrlDown());
    // The new point takes the curve's own value at the snapped time, and the press must be within
    // 8 pixels of that height, so a click far from the curve adds nothing.
    const auto v = getValueAt (t);

    if (std::abs ((int) valueToY (v) - e.y) < 8)
    {
        undoManager->beginNewTransaction();
        const auto index = addPoint (t, v, defaultCurve);

        if (index >= 0)
        {
            selectionManager.deselectAll();
            selectPoint (index, false);
        }

        undoManager->beginNewTransaction();
        updateHover (e.x, e.y);
        repaint();
    }
}

void CurveEditor::startDrag (const juce::MouseEvent& e)
{
    dragging = true;
    interruptHover();

    if (managesDragUndo)
        undoManager->beginNewTransaction();
    else
        curveDragStarted();

    // Taken from where the button went down, not from the current position, so the pixels used up
    // by the drag threshold still count as movement.
    mouseDownTime = xToTime (e.mouseDownPosition.x);
    mouseDownValue = yToValue (e.mouseDownPosition.y);
    dragStartCurve = curveUnderMouse >= 0 ? getPointCurve (curveUnderMouse) : 0.0f;

    const auto n = getNumPoints();

    if (lineUnderMouse >= 0 && lineUnderMouse + 1 < n)
    {
        if (e.mods.isCtrlDown())
        {
            // Copies of both ends make the segment a block that moves on its own.
            const auto first = lineUnderMouse;
            // All values are read before the first addPoint(), which shifts the indexes after it.
            // For a segment from 3 to 4, the copies leave indexes 3 and 4 at its start time and 5
            // and 6 at its end time, so the block to move is 4 to 5.
            const auto t1 = getPointTime (first), t2 = getPointTime (first + 1);
            const auto v1 = getPointValue (first), v2 = getPointValue (first + 1);
            const auto c1 = getPointCurve (first), c2 = getPointCurve (first + 1);
            addPoint (t1, v1, c1);
            addPoint (t2, v2, c2);
            ++lineUnderMouse;
            selectionManager.deselectAll();
            selectPoint (lineUnderMouse, true);
            selectPoint (lineUnderMouse + 1, true);
        }

        dragStartValue1 = getPointValue (lineUnderMouse);
        dragStartValue2 = getPointValue (lineUnderMouse + 1);
    }
    else if (pointBeingDragged < 0 && curveUnderMouse < 0 && n <= 1)
    {
        dragStartValue1 = n == 1 ? getPointValue (0) : getValueAt (0.0);
    }
    else if (n > 0)
    {
        dragStartValue1 = getPointValue (0);
        dragStartValue2 = getPointValue (n - 1);
    }
}

void CurveEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (getCurveSelectable() == nullptr)
        return;

    if (! dragging)
    {
        // A press that moves by a pixel or less stays a click and does not disturb the curve or
        // the undo history.
        if (e.position.getDistanceFrom (e.mouseDownPosition) <= 1.0f)
            return;

        startDrag (e);
    }

    // Each step starts again from the curve as it was at drag start.
    if (pointBeingDragged >= 0 && managesDragUndo && undoManager->getNumActionsInCurrentTransaction() > 0)
        undoManager->undoCurrentTransactionOnly();

    // Negative when the mouse has gone up, hence the subtractions below: pressed at 0.4 and now at
    // 0.6, dv is -0.2 and a start value of 0.5 becomes 0.7.
    const auto dv = mouseDownValue - yToValue (e.position.y);

    if (curveUnderMouse >= 0)
    {
        if (curveUnderMouse + 1 < getNumPoints())
        {
            const auto dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
            // Positive curvature makes a rising segment sag and a falling one bulge upwards. The
            // sign makes the handle follow the mouse in both cases.
            const auto sign = getPointValue (curveUnderMouse + 1) > getPointValue (curveUnderMouse) ? 1.0f : -1.0f;
            setPointCurve (curveUnderMouse, juce::jlimit (-1.0f, 1.0f, dragStartCurve + sign * (float) dy / pixelsPerCurvature));
        }

        showBubbleForPointUnderMouse();
    }
    else if (pointBeingDragged >= 0)
    {
        dragPoint (e);
        showBubbleForPointUnderMouse();
    }
    else if (lineUnderMouse >= 0)
    {
        if (lineUnderMouse + 1 < getNumPoints())
        {
            movePoint (lineUnderMouse, getDragStartTime (lineUnderMouse), dragStartValue1 - dv, false);
            movePoint (lineUnderMouse + 1, getDragStartTime (lineUnderMouse + 1), dragStartValue2 - dv, false);
        }
    }
    else
    {
        dragWholeCurve (dv);
    }

    updateLineThickness();
    repaint();
    markSelectedPointsChanged();
}

// Moves the grabbed point, or with moveAllPoints that point and those after it by the same time.
// Times and values come from the drag start, so steps do not add up.
void CurveEditor::dragPoint (const juce::MouseEvent& e)
{
    const bool ctrl = e.mods.isCtrlDown();
    const auto n = getNumPoints();
    auto t = snappedTimeAt (e.position.x, ctrl);

    if (pointBeingDragged >= n)
        return;

    if (moveAllPoints)
    {
        const auto delta = t - mouseDownTime;

        if (delta > 0.0)
        {
            // Moving right starts with the last point so that no point overtakes one that has yet
            // to move: points at 1, 2 and 3 moved by 5 go 3 to 8, then 2 to 7, then 1 to 6. Moving
            // left runs the other way for the same reason.
            for (int i = n; --i >= pointBeingDragged;)
                movePoint (i, getDragStartTime (i) + delta, getDragStartValue (i), false);

            pointUnderMouse = pointBeingDragged;
        }
        else
        {
            auto index = movePoint (pointBeingDragged, getDragStartTime (pointBeingDragged) + delta,
                                    getDragStartValue (pointBeingDragged), ctrl);
            pointUnderMouse = index;

            for (int i = index + 1; i < getNumPoints(); ++i)
                movePoint (i, getDragStartTime (i) + delta, getDragStartValue (i), false);
        }

        return;
    }

    auto v = yToValue (e.position.y);

    if (e.mods.isShiftDown())
    {
        const auto offset = e.position - e.mouseDownPosition;

        // Shift locks the drag to the direction moved furthest. On a tie the time is kept and the
        // value follows the mouse.
        if (std::abs (offset.x) > std::abs (offset.y))
            v = getDragStartValue (pointBeingDragged);
        else
            t = getDragStartTime (pointBeingDragged);
    }

    // The move may change the point's place in the order; the returned index keeps the highlight
    // and mergeDraggedPoint() on the right point.
    pointUnderMouse = movePoint (pointBeingDragged, t, v, ctrl);
}

// Handles a drag that began on no point, handle or segment. Left of the first point the flat line
// there moves with that point, right of the last with that one, and without points the curve's
// plain value moves.
void CurveEditor::dragWholeCurve (float dv)
{
    const auto n = getNumPoints();

    if (n == 0)
        setValueWithoutPoints (dragStartValue1 - dv);
    else if (n == 1 || mouseDownTime < getDragStartTime (0))
        movePoint (0, getDragStartTime (0), dragStartValue1 - dv, false);
    else if (mouseDownTime > getDragStartTime (n - 1))
        movePoint (n - 1, getDragStartTime (n - 1), dragStartValue2 - dv, false);
}

// Removes the dragged point if it was dropped almost on top of a neighbour; the neighbour stays.
// The distance is measured on screen, so the result depends on the zoom: 3 pixels across and 4
// down count as 5.
void CurveEditor::mergeDraggedPoint()
{
    const auto k = pointUnderMouse;
    const auto n = getNumPoints();

    if (k < 0 || k >= n)
        return;

    const auto x = timeToX (getPointTime (k));
    const auto y = (int) valueToY (getPointValue (k));

    for (auto neighbour : { k - 1, k + 1 })
    {
        if (neighbour < 0 || neighbour >= n)
            continue;

        const auto dx = x - timeToX (getPointTime (neighbour));
        const auto dy = y - (int) valueToY (getPointValue (neighbour));

        if (std::hypot ((double) dx, (double) dy) < mergeDistance)
        {
            if (auto* p = findSelectedPoint (k))
                selectionManager.deselect (p);

            removePoint (k);
            pointUnderMouse = -1;
            return;
        }
    }
}

void CurveEditor::mouseUp (const juce::MouseEvent& e)
{
    if (getCurveSelectable() == nullptr)
        return;

    if (dragging)
    {
        // Merging comes before the drag's transaction is closed, so that one undo brings back both
        // the move and the removed point.
        if (pointBeingDragged >= 0)
            mergeDraggedPoint();

        if (managesDragUndo)
            undoManager->beginNewTransaction();
        else
            curveDragEnded();
    }

    dragging = false;
    // Must be reset before updateHover(), which returns at once while a point is being dragged.
    pointBeingDragged = -1;
    updateHover (e.x, e.y);
    updateLineThickness();
    repaint();
    hideBubble();
}

//==============================================================================
void CurveEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &selectionManager)
    {
        auto* s = getCurveSelectable();
        const bool nowSelected = s != nullptr && selectionManager.isSelected (s);

        if (nowSelected != curveSelected)
        {
            curveSelected = nowSelected;
            repaint();
        }
    }
    else
    {
        // Any other source may have changed the points, so the stored hover indexes are worked out
        // again from the current mouse position.
        auto p = getMouseXYRelative();
        updateHover (p.x, p.y);
        repaint();
    }

    updateLineThickness();
}

void CurveEditor::selectableObjectChanged (Selectable*)
{
    updateLineThickness();
}

void CurveEditor::selectableObjectAboutToBeDeleted (Selectable*)
{
    updateLineThickness();
}

//==============================================================================
void CurveEditor::paint (juce::Graphics& g)
{
    if (viewEndTime == viewStartTime || getHeight() < 3 || getWidth() <= 0)
        return;

    const auto w = (float) getWidth();
    const auto clipRight = (double) g.getClipBounds().getRight();
    const bool showDetails = isMouseOver (true) || curveSelected || hasSelectedPoints();

    if (isMouseOver (true) || curveSelected)
    {
        const juce::Font font (13.0f);
        const auto name = getCurveName();
        const auto tw = (int) std::ceil (font.getStringWidthFloat (name));
        const juce::Rectangle<int> label (getLabelRightEdge() - 8 - tw, 0, tw + 6, 16);
        g.setColour (getLabelBackgroundColour());
        g.fillRect (label);
        g.setColour (getLineColour());
        g.setFont (font);
        g.drawText (name, label, juce::Justification::centred, true);
    }

    const auto n = getNumPoints();
    const auto first = firstIndexInView();
    auto yOf = [this] (float v) { return valueToY (v); };
    auto xOf = [this] (double t) { return (float) timeToXUnrounded (t); };

    juce::Path path;
    auto lastY = yOf (getValueAt (viewStartTime));
    // The line begins at time zero when that lies inside the view, since there is no curve before
    // it.
    path.startNewSubPath (juce::jmax (0.0f, xOf (0.0)), lastY);

    int lastReached = -1;
    float lastX = 0.0f;

    for (int i = first; i < n - 1; ++i)
    {
        if (i == first)
        {
            lastX = xOf (getPointTime (i));
            path.lineTo (lastX, yOf (getPointValue (i)));
        }

        const auto x2 = xOf (getPointTime (i + 1));
        const auto y2 = yOf (getPointValue (i + 1));
        const auto c = getPointCurve (i);

        // A bend narrower than a pixel shows nothing that a line would not: a whole-Edit view of
        // a dense curve strokes lines, not tens of thousands of curves.
        if (c == 0.0f || std::abs (x2 - lastX) < 1.0f)
        {
            path.lineTo (x2, y2);
        }
        else
        {
            const auto h = getBezierHandle (i);

            if (std::abs (c) <= 0.5f)
            {
                path.quadraticTo (xOf (h.time), yOf (h.value), x2, y2);
            }
            else
            {
                // Strong bends are drawn as line, curve, line. One of the two lines is the flat
                // piece and the other the vertical jump.
                CurvePoint s, e;
                getBezierEnds (i, s.time, s.value, e.time, e.value);
                path.lineTo (xOf (s.time), yOf (s.value));
                path.quadraticTo (xOf (h.time), yOf (h.value), xOf (e.time), yOf (e.value));
                path.lineTo (x2, y2);
            }
        }

        lastReached = i + 1;
        lastX = x2;

        // Stops after the first segment that passes the clip's right edge, so the line still runs
        // out of the visible area.
        if (x2 > clipRight)
            break;
    }

    // The last value reached is held to the right edge. If no segment was drawn, as with a single
    // point, the value of the first point in view, or of the last point there is, is used.
    if (lastReached >= 0)
        lastY = yOf (getPointValue (lastReached));
    else if (n > 0)
        lastY = yOf (getPointValue (juce::jmin (first, n - 1)));

    path.lineTo (w, lastY);

    g.setColour (getCurrentLineColour());
    g.strokePath (path, juce::PathStrokeType (lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    if (! showDetails)
        return;

    // One look-up of the selection per paint, not one per point.
    std::vector<int> selected;

    for (auto* p : selectedPointsOf (selectionManager))
        if (p->getEditor() == this)
            selected.push_back (p->index);

    // binary_search needs sorted input, and selection order is arbitrary.
    std::sort (selected.begin(), selected.end());
    auto isSelected = [&selected] (int i) { return std::binary_search (selected.begin(), selected.end(), i); };

    juce::RectangleList<float> selectedSquares, outlines, fills;

    // Points in x order: a square drawn at the same place of the same kind as one before it in
    // its pixel column would add nothing (dense curves at a wide zoom have many such).
    struct ColumnDuplicates
    {
        bool seen (int x, int key)
        {
            if (x != column)
            {
                column = x;
                keys.clear();
            }

            if (std::find (keys.begin(), keys.end(), key) != keys.end())
                return true;

            keys.push_back (key);
            return false;
        }

        // Coordinates are limited far above this value, so the first call starts a new column.
        int column = std::numeric_limits<int>::min();
        std::vector<int> keys;
    };

    ColumnDuplicates drawnSquares, drawnHandles;

    for (int i = first; i < n; ++i)
    {
        const auto x = timeToX (getPointTime (i));

        if (x > clipRight)
            break;

        const auto top = juce::roundToInt (yOf (getPointValue (i)) - 3.0f);
        // Kinds run from 0 to 2, so top * 4 + kind gives each pair its own key: a top of 10 with
        // kind 2 is 42, and no other pair gives that.
        const auto kind = isSelected (i) ? 0 : (i == pointUnderMouse ? 1 : 2);

        if (drawnSquares.seen (x, top * 4 + kind))
            continue;

        const juce::Rectangle<float> square ((float) (x - 3), (float) top, 6.0f, 6.0f);

        if (kind == 0)
        {
            selectedSquares.addWithoutMerging (square);
        }
        else
        {
            outlines.addWithoutMerging (square);

            // Filling all but a one-pixel rim leaves a hollow square; the point under the mouse
            // skips this and shows solid.
            if (i != pointUnderMouse)
                fills.addWithoutMerging (square.reduced (1.0f));
        }
    }

    g.setColour (getPointOutlineColour());
    g.fillRectList (outlines);
    g.setColour (getPointFillColour());
    g.fillRectList (fills);
    g.setColour (getSelectedLineColour());
    g.fillRectList (selectedSquares);

    const auto lineColour = getCurrentLineColour();
    const auto fillColour = getPointFillColour();

    for (int i = first; i < n - 1; ++i)
    {
        if (timeToX (getPointTime (i)) > clipRight)
            break;

        const auto p = getBezierPoint (i);
        // The handle is solid when its segment's first point is selected or the mouse is on the
        // handle, and a ring otherwise.
        const bool ring = ! isSelected (i) && i != curveUnderMouse;

        if (drawnHandles.seen (juce::roundToInt (xOf (p.time)), juce::roundToInt (yOf (p.value)) * 2 + (ring ? 1 : 0)))
            continue;

        const juce::Rectangle<float> circle (xOf (p.time) - 3.0f, yOf (p.value) - 3.0f, 6.0f, 6.0f);
        g.setColour (lineColour);
        g.fillEllipse (circle);

        if (ring)
        {
            g.setColour (fillColour);
            g.fillEllipse (circle.reduced (1.0f));
        }
    }
}

} // namespace fervaline_engine
