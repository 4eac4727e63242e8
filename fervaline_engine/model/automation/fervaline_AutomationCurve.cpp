/*
 * Keeps an automation curve as POINT children of a ValueTree node, in time order, and reads,
 * edits, thins, merges and copies the points there. Edits go through the undo manager of the
 * owner's Edit. The node joins the owner's state when it gets its first point and leaves it when
 * checkParenthoodStatus finds it empty. The owning parameter listens to that state, so it hears of
 * an edit as a tree message. Reading a value finds the two points around the time and hands them
 * to getSegmentValueAt. Copy and paste run from createSectionXml through pasteSection into
 * mergeOtherCurve.
 */
#include "fervaline_AutomationCurve.h"
#include "fervaline_AutomatableParameter.h"
#include "fervaline_AutomatableEditElement.h"
#include "../edit/fervaline_Edit.h"
#include "../../utilities/fervaline_OutsideXml.h"
#include <cmath>

namespace fervaline_engine
{

namespace
{
    /** The value at x on the quadratic Bezier through three points. */
    float getBezierValueAt (double x1, double y1, double x2, double y2, double x3, double y3, double x)
    {
        // With no width there is no x to solve for, and with equal ends the segment is flat. The
        // first test also keeps b from being 0 in the straight case below.
        if (x1 == x3 || y1 == y3)
            return (float) y1;

        // Written as a polynomial in the Bezier parameter s, the x coordinate gives a * s^2 + b *
        // s + k = 0. The s that solves it is then put into the y formula.
        auto a = x1 - 2.0 * x2 + x3;
        auto b = 2.0 * (x2 - x1);
        auto k = x1 - x;
        double s;

        // The control point lies halfway in x, so x grows evenly with s and the quadratic formula
        // would divide by zero.
        if (a == 0.0)
        {
            s = -k / b;
        }
        else
        {
            // Rounding can push the discriminant slightly below 0 at an end of the curve, and its
            // root would then not be a number.
            auto root = std::sqrt (juce::jmax (0.0, b * b - 4.0 * a * k));
            s = (-b + root) / (2.0 * a);

            // Of the two solutions, the one within 0..1 lies on the drawn part of the curve.
            if (s < 0.0 || s > 1.0)
                s = (-b - root) / (2.0 * a);
        }

        return (float) ((1.0 - s) * (1.0 - s) * y1 + 2.0 * s * (1.0 - s) * y2 + s * s * y3);
    }

    /** A property of a point; a missing one, or one that is not a number, reads as 0. */
    double readNumber (const juce::ValueTree& point, const juce::Identifier& id)
    {
        auto v = (double) point[id];
        return std::isfinite (v) ? v : 0.0;
    }

    /** The control point of a curved segment from (ta, va) to (tb, vb). */
    void getControlPoint (double ta, double va, double tb, double vb, float c, double& hTime, double& hValue)
    {
        // At c = 0 the control point is the middle of the line, at 0.5 the corner (tb, va), which
        // delays the change, and at -0.5 the corner (ta, vb), which hurries it. From (0, 0) to (4,
        // 1) with c = 0.25, g is 0.5 and the control point is (3, 0.25). Larger |c| stays at the
        // corner, as g is limited.
        auto g = juce::jlimit (-1.0, 1.0, 2.0 * c);
        hTime = ta + (tb - ta) / 2.0 + g * (tb - ta) / 2.0;
        hValue = vb > va ? va + (vb - va) / 2.0 * (1.0 - g)
                         : vb + (va - vb) / 2.0 * (1.0 + g);
    }

    /** The ends A and B of the inner curve of a segment whose |c| is above 0.5. */
    void getInnerCurveEnds (const AutomationCurve::AutomationPoint& p1, const AutomationCurve::AutomationPoint& p2,
                            double& aTime, double& aValue, double& bTime, double& bValue)
    {
        auto ta = p1.time, tb = p2.time;
        double va = p1.value, vb = p2.value;
        auto c = p1.curve;
        // m runs from 0 at |c| = 0.5 to 1 at |c| = 1. From (0, 0) to (4, 1) with c = 0.75, m is
        // 0.5, so A is (2, 0) and B is (4, 0.5): the value holds for two seconds, curves up to
        // 0.5, then jumps to 1 at the end. At c = 1 both ends meet at (tb, va) and the segment is
        // a plain step.
        auto m = (std::abs ((double) c) - 0.5) * 2.0;
        auto o = (tb - ta) * m;
        auto d = std::abs (vb - va) * m;
        auto rising = vb > va;

        if (c > 0.0f)
        {
            aTime = ta + o;  aValue = va;
            bTime = tb;      bValue = rising ? vb - d : vb + d;
        }
        else
        {
            aTime = ta;      aValue = rising ? va + d : va - d;
            bTime = tb - o;  bValue = vb;
        }
    }
}

//==============================================================================
AutomationCurve::AutomationCurve()
    : state (IDs::AUTOMATIONCURVE)
{
}

// A ValueTree is a shared handle, so editing the curve edits the node that was passed in. Without
// a valid node the curve starts on a detached one, which checkParenthoodStatus appends to the
// parent once it holds a point.
AutomationCurve::AutomationCurve (const juce::ValueTree& parent, const juce::ValueTree& v)
    : parentState (parent), state (v)
{
    if (! state.isValid())
        state = juce::ValueTree (IDs::AUTOMATIONCURVE);
}

// The name ties the node to its parameter: findCurveState looks for it when the parameter is made
// again from the saved state. It is written outside the undo history, since it is no edit by the
// user.
void AutomationCurve::setOwnerParameter (AutomatableParameter* p)
{
    ownerParameter = p;

    if (p != nullptr)
        state.setProperty (IDs::name, p->paramID, nullptr);
}

// Moves the curve onto another node, as when undo puts one back into the owner's state. The curve
// lets go of the old node without changing it.
void AutomationCurve::setState (const juce::ValueTree& v)
{
    state = v.isValid() ? v : juce::ValueTree (IDs::AUTOMATIONCURVE);

    if (ownerParameter != nullptr && state[IDs::name].toString() != ownerParameter->paramID)
        state.setProperty (IDs::name, ownerParameter->paramID, nullptr);
}

// Null without an owner, and ValueTree then applies changes directly with no undo step.
// pasteSection relies on this to rework its temporary source curve.
juce::UndoManager* AutomationCurve::getUndoManager() const
{
    if (ownerParameter != nullptr)
        return &ownerParameter->getEdit().getUndoManager();

    return nullptr;
}

//==============================================================================
int AutomationCurve::getNumPoints() const
{
    return state.getNumChildren();
}

// An index outside the curve gives an invalid child, which reads as 0.
double AutomationCurve::getPointTime (int index) const
{
    return readNumber (state.getChild (index), IDs::t);
}

// Past the last point the parameter's current value stands in. An empty curve therefore reads as
// the value in force, since getValueAt asks for point 0 in that case.
float AutomationCurve::getPointValue (int index) const
{
    if (index >= getNumPoints() && ownerParameter != nullptr)
        return ownerParameter->getCurrentValue();

    return (float) readNumber (state.getChild (index), IDs::v);
}

float AutomationCurve::getPointCurve (int index) const
{
    return (float) readNumber (state.getChild (index), IDs::c);
}

// Unlike getPointValue, a negative index also gives the current value here.
AutomationCurve::AutomationPoint AutomationCurve::getPoint (int index) const
{
    if (! juce::isPositiveAndBelow (index, getNumPoints()))
        return { 0.0, ownerParameter != nullptr ? ownerParameter->getCurrentValue() : 0.0f, 0.0f };

    return { getPointTime (index), getPointValue (index), getPointCurve (index) };
}

// Needs p1.time < p2.time, as the straight case divides by the difference. Both getValueAt
// versions ensure it by passing a first point that lies strictly before the time. Only p1's curve
// value shapes the segment.
float AutomationCurve::getSegmentValueAt (const AutomationPoint& p1, const AutomationPoint& p2, double time)
{
    auto ta = p1.time;
    auto tb = p2.time;
    double va = p1.value;
    double vb = p2.value;
    auto c = p1.curve;

    if (c == 0.0f)
    {
        auto proportion = (float) ((time - ta) / (tb - ta));
        return (float) (va + (vb - va) * proportion);
    }

    if (c >= -0.5f && c <= 0.5f)
    {
        double hTime, hValue;
        getControlPoint (ta, va, tb, vb, c, hTime, hValue);
        return getBezierValueAt (ta, va, hTime, hValue, tb, vb, time);
    }

    // Beyond +-0.5 the segment holds, curves, then holds again.
    double aTime, aValue, bTime, bValue;
    getInnerCurveEnds (p1, p2, aTime, aValue, bTime, bValue);

    // Up to A the segment holds its first value, and from B on its last. For a full step A and B
    // share one time, so these two tests answer every time and the Bezier is not reached.
    if (time <= aTime)
        return (float) va;

    if (time >= bTime)
        return (float) vb;

    double hTime, hValue;
    getControlPoint (aTime, aValue, bTime, bValue, c, hTime, hValue);
    return getBezierValueAt (aTime, aValue, hTime, hValue, bTime, bValue, time);
}

// Does the lookup on a plain array, without touching the tree. The points must be sorted by time
// for the binary search. It has to choose the same segment as the member version, or the two would
// give different values for one curve.
float AutomationCurve::getValueAt (const AutomationPoint* points, int num, double time, float valueIfEmpty)
{
    if (num <= 0)
        return valueIfEmpty;

    auto* found = std::lower_bound (points, points + num, time,
                                    [] (const AutomationPoint& p, double t) { return p.time < t; });
    auto i = (int) (found - points);

    // The curve holds its first value before the first point and its last value after the last
    // one. Where two points share a time, the earlier one counts at that very time: with values 0
    // and 1 at time 2, the curve reads 0 at 2 and 1 just after it.
    if (i == 0)
        return points[0].value;

    if (i >= num)
        return points[num - 1].value;

    return getSegmentValueAt (points[i - 1], points[i], time);
}

float AutomationCurve::getValueAt (double time) const
{
    auto num = getNumPoints();
    auto i = nextIndexAfter (time);

    if (i == 0)
        return getPointValue (0);

    if (i >= num)
        return getPointValue (num - 1);

    return getSegmentValueAt (getPoint (i - 1), getPoint (i), time);
}

// Gives the last point at or before the time, or -1 when there is none. Among points at one time
// it finds the last, so index + 1 is the place to insert behind all of them.
int AutomationCurve::indexBefore (double time) const
{
    for (int i = getNumPoints(); --i >= 0;)
        if (getPointTime (i) <= time)
            return i;

    return -1;
}

// Despite the name, a point exactly at the time counts as well. The point count comes back when
// every point is earlier.
int AutomationCurve::nextIndexAfter (double time) const
{
    auto num = getNumPoints();

    for (int i = 0; i < num; ++i)
        if (getPointTime (i) >= time)
            return i;

    return num;
}

juce::Range<float> AutomationCurve::getValueLimits() const
{
    if (ownerParameter != nullptr)
    {
        auto r = ownerParameter->valueRange;
        return { r.getStart(), juce::jmax (r.getStart(), r.getEnd()) };
    }

    return { 0.0f, 1.0f };
}

// 0 for an empty curve, because point -1 reads as 0.
double AutomationCurve::getLastPointTime() const
{
    return getPointTime (getNumPoints() - 1);
}

// The end is excluded, as in removePointsInRange and the offset and scale methods, so adjoining
// regions do not count a point twice. getPointsInRange includes its end.
int AutomationCurve::countPointsInRange (double start, double end) const
{
    int count = 0;

    for (int i = 0, num = getNumPoints(); i < num; ++i)
    {
        auto t = getPointTime (i);

        if (t >= start && t < end)
            ++count;
    }

    return count;
}

void AutomationCurve::getPointsInRange (double start, double end, juce::Array<AutomationPoint>& result) const
{
    for (int i = 0, num = getNumPoints(); i < num; ++i)
    {
        auto t = getPointTime (i);

        if (t >= start && t <= end)
            result.add (getPoint (i));
    }
}

// Plain copies in tree order, in the form the static getValueAt searches.
std::vector<AutomationCurve::AutomationPoint> AutomationCurve::getAllPoints() const
{
    std::vector<AutomationPoint> points;
    auto num = getNumPoints();
    points.reserve ((size_t) num);

    for (int i = 0; i < num; ++i)
        points.push_back (getPoint (i));

    return points;
}

AutomationCurve::AutomationPoint AutomationCurve::getCurveHandlePosition (int index) const
{
    auto a = getPoint (index);

    // No segment follows the last point, so its handle sits on the point itself.
    if (! juce::isPositiveAndBelow (index + 1, getNumPoints()))
        return { a.time, a.value, 0.0f };

    auto b = getPoint (index + 1);
    auto c = a.curve;

    if (a.time == b.time || a.value == b.value || c == 0.0f)
        return { (a.time + b.time) / 2.0, (float) (((double) a.value + b.value) / 2.0), 0.0f };

    // The Bezier's point at parameter 0.5, on the inner curve when the segment holds; a step's
    // handle is where its inner curve starts.
    double ta = a.time, va = a.value, tb = b.time, vb = b.value;

    if (std::abs (c) > 0.5f)
        getInnerCurveEnds (a, b, ta, va, tb, vb);

    if (std::abs (c) >= 1.0f)
        return { ta, (float) va, 0.0f };

    double hTime, hValue;
    getControlPoint (ta, va, tb, vb, c, hTime, hValue);
    // This is the Bezier's x at s = 0.5. From (0, 0) to (4, 1) with c = 0.25 the control point is
    // (3, 0.25), and the handle lands at (2.5, 0.375).
    auto time = 0.25 * ta + 0.5 * hTime + 0.25 * tb;
    return { time, getBezierValueAt (ta, va, hTime, hValue, tb, vb, time), 0.0f };
}

float AutomationCurve::clampToLimits (float v) const
{
    return getValueLimits().clipValue (v);
}

// Snapping comes first, so the range has the last word should a snapped value fall outside it.
float AutomationCurve::limitValue (float v) const
{
    if (ownerParameter != nullptr)
        v = ownerParameter->snapToState (v);

    return getValueLimits().clipValue (v);
}

//==============================================================================
void AutomationCurve::checkParenthoodStatus()
{
    // A curve made without a parent, such as pasteSection's source, stays out of any tree.
    if (! parentState.isValid())
        return;

    auto* um = getUndoManager();

    // An emptied node leaves the owner's state but remains the curve's state, so a later point
    // brings the same node back with its name. Both moves go through the undo manager along with
    // the point change that caused them.
    if (getNumPoints() == 0)
    {
        if (state.getParent() == parentState)
            parentState.removeChild (state, um);
    }
    else if (! state.getParent().isValid())
    {
        parentState.appendChild (state, um);
    }
}

// A point at an already occupied time goes behind those there. mergeOtherCurve builds its jumps on
// this: the value before the jump is added first, the value after it second. Returns -1 and adds
// nothing when there is no owner.
int AutomationCurve::addPoint (double time, float value, float curve)
{
    if (ownerParameter == nullptr)
        return -1;

    auto index = indexBefore (time) + 1;

    insertPoint (index, time, value, curve);
    return index;
}

// The caller picks the index and must keep the points in time order, since lookups depend on it.
void AutomationCurve::insertPointAt (int index, double time, float value, float curve)
{
    if (ownerParameter != nullptr)
        insertPoint (index, time, value, curve);
}

void AutomationCurve::insertPoint (int index, double time, float value, float curve)
{
    // The new point is in no tree yet, so its properties need no undo steps: undoing addChild
    // takes the whole point away. The value is stored as given, neither clamped nor snapped.
    juce::ValueTree point (IDs::POINT);
    point.setProperty (IDs::t, time, nullptr);
    point.setProperty (IDs::v, value, nullptr);
    point.setProperty (IDs::c, curve, nullptr);

    state.addChild (point, index, getUndoManager());
    checkParenthoodStatus();
}

void AutomationCurve::removePoint (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumPoints()))
        return;

    state.removeChild (index, getUndoManager());
    checkParenthoodStatus();
}

void AutomationCurve::removePointsInRange (double start, double end)
{
    auto* um = getUndoManager();
    bool removed = false;

    // Counting down keeps the indices still to be visited valid as points go.
    for (int i = getNumPoints(); --i >= 0;)
    {
        auto t = getPointTime (i);

        if (t >= start && t < end)
        {
            state.removeChild (i, um);
            removed = true;
        }
    }

    if (removed)
        checkParenthoodStatus();
}

// Removes the points alone: the node keeps its properties and stays where it stands.
void AutomationCurve::clear()
{
    state.removeAllChildren (getUndoManager());
}

// Does not reorder the points, so the caller must keep the time between those of the neighbours,
// or change all times together as rescaleAllTimes does.
void AutomationCurve::setPointTime (int index, double time)
{
    auto point = state.getChild (index);

    if (point.isValid())
        point.setProperty (IDs::t, time, getUndoManager());
}

void AutomationCurve::setPointValue (int index, float value)
{
    auto point = state.getChild (index);

    if (point.isValid())
        point.setProperty (IDs::v, value, getUndoManager());
}

void AutomationCurve::setPointCurve (int index, float curve)
{
    auto point = state.getChild (index);

    if (point.isValid())
        point.setProperty (IDs::c, curve, getUndoManager());
}

// Moves a point without letting it pass a neighbour, and returns its index afterwards, which is
// lower when earlier points were removed. With points at 1, 2, 3 and 4, moving index 3 to 1.5 with
// removeOthers takes out those at 3 and 2 and returns 1.
int AutomationCurve::movePoint (int index, bool removeOthers, double newTime, float newValue)
{
    if (! juce::isPositiveAndBelow (index, getNumPoints()))
        return index;

    auto* um = getUndoManager();

    if (removeOthers)
    {
        auto oldTime = getPointTime (index);
        // The small margin also catches points lying exactly at the old or the new time.
        auto low = juce::jmin (oldTime, newTime) - 0.00001;
        auto high = juce::jmax (oldTime, newTime) + 0.00001;

        for (int i = getNumPoints(); --i >= 0;)
        {
            if (i == index)
                continue;

            auto t = getPointTime (i);

            if (t >= low && t < high)
            {
                state.removeChild (i, um);

                if (i < index)
                    --index;
            }
        }
    }

    // The first point cannot go below time 0. With removeOthers the passed points are gone by now,
    // so these limits are the neighbours that remain.
    auto previousTime = index > 0 ? getPointTime (index - 1) : 0.0;
    newTime = juce::jmax (previousTime, newTime);

    if (index < getNumPoints() - 1)
        newTime = juce::jmin (getPointTime (index + 1), newTime);

    auto point = state.getChild (index);
    point.setProperty (IDs::t, newTime, um);
    point.setProperty (IDs::v, limitValue (newValue), um);
    return index;
}

//==============================================================================
void AutomationCurve::offsetPointValues (float delta, double start, double end)
{
    // Returning early avoids running every point through the clamp for no change.
    if (delta == 0.0f)
        return;

    for (int i = 0, num = getNumPoints(); i < num; ++i)
    {
        auto t = getPointTime (i);

        // Clamped but not snapped to a state. Clamping loses the shape: in a 0..1 range, 0.9 moved
        // by 0.3 becomes 1, and moving it back by 0.3 gives 0.7. Only undo brings the old values
        // back.
        if (t >= start && t < end)
            setPointValue (i, clampToLimits (getPointValue (i) + delta));
    }
}

// Scales about the value 0, not about the start of the range: with factor 2, 0.3 becomes 0.6 and
// -0.3 becomes -0.6, each then clamped.
void AutomationCurve::scalePointValues (float factor, double start, double end)
{
    if (factor == 1.0f)
        return;

    for (int i = 0, num = getNumPoints(); i < num; ++i)
    {
        auto t = getPointTime (i);

        if (t >= start && t < end)
            setPointValue (i, clampToLimits (getPointValue (i) * factor));
    }
}

void AutomationCurve::removeRegionAndCloseGap (double start, double end)
{
    // Both values must be read before any point goes, as they describe the edges of the cut. For
    // points (0, 0) and (10, 1) and a cut from 2 to 4 they are 0.2 and 0.4.
    auto valueAtStart = getValueAt (start);
    auto valueAtEnd = getValueAt (end);

    if (getNumPoints() == 0)
        return;

    auto* um = getUndoManager();

    for (int i = getNumPoints(); --i >= 0;)
    {
        auto t = getPointTime (i);

        if (t >= start && t <= end)
            state.removeChild (i, um);
    }

    auto length = end - start;

    // Going upwards matters: movePoint stops at the previous point, which has already moved out of
    // the way. In the example the point at 10 goes to 8.
    for (int i = 0; i < getNumPoints(); ++i)
    {
        auto t = getPointTime (i);

        if (t >= end)
            movePoint (i, false, t - length, getPointValue (i));
    }

    // In the example the curve now reads 0.25 at 2, so points (2, 0.2) and (2, 0.4) go in. The
    // part before the cut and the part after it keep their slopes, with a jump between them.
    if (getValueAt (start) != valueAtStart)
    {
        auto index = indexBefore (start) + 1;
        insertPointAt (index, start, valueAtStart, 0.0f);

        if (valueAtStart != valueAtEnd)
            insertPointAt (index + 1, start, valueAtEnd, 0.0f);
    }

    // Left until now because the curve may be empty for a while between removing and inserting.
    checkParenthoodStatus();
}

void AutomationCurve::removeRedundantPoints (double start, double end)
{
    constexpr double closeEnough = 0.0001;
    auto* um = getUndoManager();
    bool removed = false;

    for (int i = getNumPoints(); --i >= 0;)
    {
        auto num = getNumPoints();

        // The last remaining point stays, so a constant curve shrinks to one point instead of
        // vanishing.
        if (num < 2)
            break;

        if (i >= num)
            continue;

        auto t = getPointTime (i);

        if (t < start || t > end)
            continue;

        double v = getPointValue (i);
        auto hasPrevious = i > 0;
        auto hasNext = i < num - 1;
        // A missing neighbour counts as having the same value, so an end point goes when its only
        // neighbour is level with it.
        auto previousValue = hasPrevious ? (double) getPointValue (i - 1) : v;
        auto nextValue = hasNext ? (double) getPointValue (i + 1) : v;

        auto isFlat = std::abs (v - previousValue) <= closeEnough && std::abs (v - nextValue) <= closeEnough;
        auto duplicatesNext = hasNext && std::abs (nextValue - v) < closeEnough
                                && std::abs (getPointTime (i + 1) - t) < closeEnough;
        // Of three points at one time, the middle one has no effect on the curve; the outer two
        // make the jump.
        auto isInsideAJump = hasPrevious && hasNext && std::abs (getPointTime (i - 1) - t) < closeEnough
                                && std::abs (getPointTime (i + 1) - t) < closeEnough;

        if (isFlat || duplicatesNext || isInsideAJump)
        {
            state.removeChild (i, um);
            removed = true;
        }
    }

    if (removed)
        checkParenthoodStatus();
}

void AutomationCurve::simplify (double start, double end, double timeThreshold, float valueThreshold)
{
    // One distance over seconds and value units together, as the thresholds are given.
    auto limit = std::sqrt ((double) valueThreshold * valueThreshold + timeThreshold * timeThreshold);
    auto* um = getUndoManager();
    bool removed = false;

    // Starts at 1, so the first point always stays. The last point has no next one and can only go
    // by being close to the previous point.
    for (int i = 1; i < getNumPoints();)
    {
        auto p = getPoint (i);

        if (p.time >= start && p.time <= end)
        {
            auto previous = getPoint (i - 1);
            bool removeIt = std::abs (p.time - previous.time) < timeThreshold
                              && std::abs ((double) p.value - previous.value) < valueThreshold;

            if (! removeIt && i < getNumPoints() - 1)
            {
                // Measures how far the point lies from the straight line between its neighbours,
                // whatever their curve values are. u is the nearest place on that line, held
                // within its ends. With thresholds 0.03 and 0.004 the limit is about 0.0303.
                auto next = getPoint (i + 1);
                double dt = next.time - previous.time, dv = (double) next.value - previous.value;
                auto lengthSquared = dt * dt + dv * dv;
                double nearestTime, nearestValue;

                // Both neighbours coincide, so there is no line to project onto and dividing by
                // its length would fail.
                if (lengthSquared == 0.0)
                {
                    nearestTime = previous.time;
                    nearestValue = previous.value;
                }
                else
                {
                    auto u = juce::jlimit (0.0, 1.0, ((p.time - previous.time) * dt
                                                        + ((double) p.value - previous.value) * dv) / lengthSquared);
                    nearestTime = previous.time + u * dt;
                    nearestValue = previous.value + u * dv;
                }

                removeIt = std::hypot (p.time - nearestTime, (double) p.value - nearestValue) < limit;
            }

            if (removeIt)
            {
                state.removeChild (i, um);
                removed = true;
                // Steps back because the points before the gap now have another next neighbour and
                // may have become removable: after point 5 goes, the scan resumes at 3.
                i = juce::jmax (1, i - 3) + 1;
                continue;
            }
        }

        ++i;
    }

    if (removed)
        checkParenthoodStatus();
}

void AutomationCurve::mergeOtherCurve (const AutomationCurve& source, double destStart, double destEnd,
                                       double sourceStart, double fadeLength,
                                       bool leaveOpenAtStart, bool leaveOpenEnded)
{
    // Read before the range is cleared, as these values join the merged part to what surrounds it.
    // The source must be another curve, since its points are read after the clearing. This curve
    // needs an owner, or the range would be emptied and nothing added.
    auto valueAtDestStart = getValueAt (destStart);
    auto valueAtDestEnd = getValueAt (destEnd);
    auto sourceStartValue = source.getValueAt (sourceStart);
    auto sourceEndValue = source.getValueAt (sourceStart + (destEnd - destStart));

    removePointsInRange (destStart, destEnd);

    if (fadeLength == 0.0 && valueAtDestStart != sourceStartValue)
        addPoint (destStart, valueAtDestStart, 0.0f);

    if (! leaveOpenAtStart)
        addPoint (destStart, sourceStartValue, 0.0f);

    bool addedFadeInPoint = false, addedFadeOutPoint = false;
    auto offset = destStart - sourceStart;

    for (int i = 0, num = source.getNumPoints(); i < num; ++i)
    {
        auto p = source.getPoint (i);
        auto t = p.time + offset;

        if (t < destStart || t > destEnd)
            continue;

        double v = p.value;

        if (t <= destStart + fadeLength)
        {
            addedFadeInPoint = true;

            // Blends from the old value at the start to the full source value at the end of the
            // fade: 0.2 before, 0.8 in the source and halfway through gives 0.5. A point inside
            // both fades is treated as fading in.
            if (fadeLength > 0.0)
                v = valueAtDestStart + (v - valueAtDestStart) * (t - destStart) / fadeLength;
        }
        else if (t >= destEnd - fadeLength)
        {
            addedFadeOutPoint = true;

            if (fadeLength > 0.0)
                v = valueAtDestEnd + (v - valueAtDestEnd) * (destEnd - t) / fadeLength;
        }

        addPoint (t, (float) v, p.curve);
    }

    // addPoint already goes after the last point not after its time, and refuses without an owner.
    if (fadeLength > 0.0 && ! addedFadeInPoint)
        addPoint (destStart + fadeLength - 0.0001, valueAtDestStart, 0.0f);

    if (leaveOpenEnded)
        return;

    // With no fade this puts the source's end value at destEnd, and the next point jumps back to
    // the old value at that same time, so what follows the range starts from where it did before.
    if (! addedFadeOutPoint)
        addPoint (destEnd - fadeLength, sourceEndValue, 0.0f);

    addPoint (destEnd, valueAtDestEnd, 0.0f);
}

//==============================================================================
static const char* const curveSectionTag = "CURVESECTION";

std::unique_ptr<juce::XmlElement> AutomationCurve::createSectionXml (double start, double end) const
{
    auto xml = std::make_unique<juce::XmlElement> (curveSectionTag);
    xml->setAttribute ("name", "automation curve section");

    if (ownerParameter != nullptr)
    {
        // pasteSection compares these limits exactly with the target's range, so rounding here
        // would send an equal range through its rescaling.
        xml->setAttribute ("min", juce::String::toDecimalStringWithSignificantFigures ((double) ownerParameter->valueRange.getStart(), 20));
        xml->setAttribute ("max", juce::String::toDecimalStringWithSignificantFigures ((double) ownerParameter->valueRange.getEnd(), 20));
    }

    juce::ValueTree section (IDs::AUTOMATIONCURVE);
    section.copyPropertiesFrom (state, nullptr);

    auto addSectionPoint = [&section] (double t, float v, float c)
    {
        juce::ValueTree point (IDs::POINT);
        point.setProperty (IDs::t, t, nullptr);
        point.setProperty (IDs::v, v, nullptr);
        point.setProperty (IDs::c, c, nullptr);
        section.appendChild (point, nullptr);
    };

    // Each edge without a point exactly on it gets one holding the curve's value there, so the
    // section spans the full length from time 0. An empty curve gives two points at the
    // parameter's current value. A curved segment cut at the start goes on as a straight line.
    bool hasPointAtStart = false, hasPointAtEnd = false;

    for (int i = 0, num = getNumPoints(); i < num; ++i)
    {
        auto t = getPointTime (i);
        hasPointAtStart = hasPointAtStart || t == start;
        hasPointAtEnd = hasPointAtEnd || t == end;
    }

    if (! hasPointAtStart)
        addSectionPoint (0.0, getValueAt (start), 0.0f);

    for (int i = 0, num = getNumPoints(); i < num; ++i)
    {
        auto p = getPoint (i);

        if (p.time >= start && p.time <= end)
            addSectionPoint (p.time - start, p.value, p.curve);
    }

    if (! hasPointAtEnd)
        addSectionPoint (end - start, getValueAt (end), 0.0f);

    xml->addChildElement (section.createXml().release());
    return xml;
}

// Every refusal comes before the merge, so a return of false means that this curve is unchanged.
bool AutomationCurve::pasteSection (const juce::XmlElement& xml, double pasteTime, double rangeStart, double rangeEnd)
{
    if (ownerParameter == nullptr || ! xml.getTagName().equalsIgnoreCase (curveSectionTag))
        return false;

    auto* curveXml = xml.getFirstChildElement();

    if (curveXml == nullptr)
        return false;

    // Clipboard text comes from anywhere: a point that is not a number refuses the whole section.
    auto sourceState = OutsideXml::treeFromElement (*curveXml);

    for (auto point : sourceState)
        for (auto id : { IDs::t, IDs::v, IDs::c })
            if (! std::isfinite ((double) point[id]))
                return false;

    // Having neither parent nor owner, this curve can be rescaled and clipped without adding undo
    // steps or tree messages to the Edit.
    AutomationCurve source ({}, sourceState);
    auto min = xml.getDoubleAttribute ("min", 0.0);
    auto max = xml.getDoubleAttribute ("max", 1.0);
    auto range = ownerParameter->valueRange;

    if (min != range.getStart() || max != range.getEnd())
    {
        if (max == min)
            return false;

        // Keeps each value's relative place in its range: 0.25 in a 0..1 section becomes 50 in a
        // 0..200 parameter.
        for (int i = 0, num = source.getNumPoints(); i < num; ++i)
            source.setPointValue (i, (float) (range.getStart() + (range.getEnd() - range.getStart())
                                                                     * ((source.getPointValue (i) - min) / (max - min))));
    }

    // A section from elsewhere may hold values beyond its own range: they end in the owner's.
    for (int i = 0, num = source.getNumPoints(); i < num; ++i)
        source.setPointValue (i, range.clipValue (source.getPointValue (i)));

    auto length = source.getLastPointTime();

    // A section with no length has nothing to spread over a range, and the rescale below divides
    // by it.
    if (! (length > 0.0))
        return false;

    if (rangeEnd > rangeStart)
    {
        // A selected range stretches or squeezes the section to fit: four seconds pasted into
        // 10..12 are scaled by 0.5. Without a range it keeps its length and starts at pasteTime.
        source.rescaleAllTimes ((rangeEnd - rangeStart) / length);
        mergeOtherCurve (source, rangeStart, rangeEnd, 0.0, 0.0, false, false);
    }
    else
    {
        mergeOtherCurve (source, pasteTime, pasteTime + length, 0.0, 0.0, false, false);
    }

    return true;
}

void AutomationCurve::rescaleAllTimes (double factor)
{
    if (factor == 1.0)
        return;

    for (int i = 0, num = getNumPoints(); i < num; ++i)
        setPointTime (i, getPointTime (i) * factor);
}

// Searches all levels below v and changes the tree directly, with no undo step. Counting down
// keeps the indices valid while children go.
void AutomationCurve::removeAutomationCurves (juce::ValueTree& v)
{
    for (int i = v.getNumChildren(); --i >= 0;)
    {
        auto child = v.getChild (i);

        if (child.hasType (IDs::AUTOMATIONCURVE))
            v.removeChild (i, nullptr);
        else
            removeAutomationCurves (child);
    }
}

} // namespace fervaline_engine
