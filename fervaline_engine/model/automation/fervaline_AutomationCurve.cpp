#include "fervaline_AutomationCurve.h"
#include "fervaline_AutomatableParameter.h"
#include "fervaline_AutomatableEditElement.h"
#include "../edit/fervaline_Edit.h"

namespace fervaline_engine
{

namespace
{
    /** The value at x on the quadratic Bezier through three points. */
    float getBezierValueAt (double x1, double y1, double x2, double y2, double x3, double y3, double x)
    {
        if (x1 == x3 || y1 == y3)
            return (float) y1;

        auto a = x1 - 2.0 * x2 + x3;
        auto b = 2.0 * (x2 - x1);
        auto k = x1 - x;
        double s;

        if (a == 0.0)
        {
            s = -k / b;
        }
        else
        {
            auto root = std::sqrt (juce::jmax (0.0, b * b - 4.0 * a * k));
            s = (-b + root) / (2.0 * a);

            if (s < 0.0 || s > 1.0)
                s = (-b - root) / (2.0 * a);
        }

        return (float) ((1.0 - s) * (1.0 - s) * y1 + 2.0 * s * (1.0 - s) * y2 + s * s * y3);
    }

    /** The control point of a curved segment from (ta, va) to (tb, vb). */
    void getControlPoint (double ta, double va, double tb, double vb, float c, double& hTime, double& hValue)
    {
        auto g = juce::jlimit (-1.0, 1.0, 2.0 * c);
        hTime = ta + (tb - ta) / 2.0 + g * (tb - ta) / 2.0;
        hValue = vb > va ? va + (vb - va) / 2.0 * (1.0 - g)
                         : vb + (va - vb) / 2.0 * (1.0 + g);
    }
}

//==============================================================================
AutomationCurve::AutomationCurve()
    : state (IDs::AUTOMATIONCURVE)
{
}

AutomationCurve::AutomationCurve (const juce::ValueTree& parent, const juce::ValueTree& v)
    : parentState (parent), state (v)
{
    if (! state.isValid())
        state = juce::ValueTree (IDs::AUTOMATIONCURVE);
}

void AutomationCurve::setOwnerParameter (AutomatableParameter* p)
{
    ownerParameter = p;

    if (p != nullptr)
        state.setProperty (IDs::name, p->paramID, nullptr);
}

void AutomationCurve::setState (const juce::ValueTree& v)
{
    state = v.isValid() ? v : juce::ValueTree (IDs::AUTOMATIONCURVE);

    if (ownerParameter != nullptr && state[IDs::name].toString() != ownerParameter->paramID)
        state.setProperty (IDs::name, ownerParameter->paramID, nullptr);
}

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

double AutomationCurve::getPointTime (int index) const
{
    return state.getChild (index)[IDs::t];
}

float AutomationCurve::getPointValue (int index) const
{
    if (index >= getNumPoints() && ownerParameter != nullptr)
        return ownerParameter->getCurrentValue();

    return state.getChild (index)[IDs::v];
}

float AutomationCurve::getPointCurve (int index) const
{
    return state.getChild (index)[IDs::c];
}

AutomationCurve::AutomationPoint AutomationCurve::getPoint (int index) const
{
    if (! juce::isPositiveAndBelow (index, getNumPoints()))
        return { 0.0, ownerParameter != nullptr ? ownerParameter->getCurrentValue() : 0.0f, 0.0f };

    return { getPointTime (index), getPointValue (index), getPointCurve (index) };
}

float AutomationCurve::getValueAt (double time) const
{
    auto num = getNumPoints();
    auto i = nextIndexAfter (time);

    if (i == 0)
        return getPointValue (0);

    if (i >= num)
        return getPointValue (num - 1);

    auto ta = getPointTime (i - 1);
    auto tb = getPointTime (i);
    double va = getPointValue (i - 1);
    double vb = getPointValue (i);
    auto c = getPointCurve (i - 1);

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
    auto m = (std::abs ((double) c) - 0.5) * 2.0;
    auto o = (tb - ta) * m;
    auto d = std::abs (vb - va) * m;
    auto rising = vb > va;

    double aTime, aValue, bTime, bValue;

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

    if (time <= aTime)
        return (float) va;

    if (time >= bTime)
        return (float) vb;

    double hTime, hValue;
    getControlPoint (aTime, aValue, bTime, bValue, c, hTime, hValue);
    return getBezierValueAt (aTime, aValue, hTime, hValue, bTime, bValue, time);
}

int AutomationCurve::indexBefore (double time) const
{
    for (int i = getNumPoints(); --i >= 0;)
        if (getPointTime (i) <= time)
            return i;

    return -1;
}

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

float AutomationCurve::limitValue (float v) const
{
    if (ownerParameter != nullptr)
        v = ownerParameter->snapToState (v);

    return getValueLimits().clipValue (v);
}

//==============================================================================
void AutomationCurve::checkParenthoodStatus()
{
    if (! parentState.isValid())
        return;

    auto* um = getUndoManager();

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

int AutomationCurve::addPoint (double time, float value, float curve)
{
    if (ownerParameter == nullptr)
        return -1;

    auto index = indexBefore (time) + 1;

    juce::ValueTree point (IDs::POINT);
    point.setProperty (IDs::t, time, nullptr);
    point.setProperty (IDs::v, value, nullptr);
    point.setProperty (IDs::c, curve, nullptr);

    state.addChild (point, index, getUndoManager());
    checkParenthoodStatus();
    return index;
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

void AutomationCurve::clear()
{
    state.removeAllChildren (getUndoManager());
}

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

int AutomationCurve::movePoint (int index, bool removeOthers, double newTime, float newValue)
{
    if (! juce::isPositiveAndBelow (index, getNumPoints()))
        return index;

    auto* um = getUndoManager();

    if (removeOthers)
    {
        auto oldTime = getPointTime (index);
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

    auto previousTime = index > 0 ? getPointTime (index - 1) : 0.0;
    newTime = juce::jmax (previousTime, newTime);

    if (index < getNumPoints() - 1)
        newTime = juce::jmin (getPointTime (index + 1), newTime);

    auto point = state.getChild (index);
    point.setProperty (IDs::t, newTime, um);
    point.setProperty (IDs::v, limitValue (newValue), um);
    return index;
}

} // namespace fervaline_engine
