#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class AutomatableParameter;

//==============================================================================
/**
    The automation of one parameter: time-ordered POINT children ("t" seconds, "v" value,
    "c" curve shape) of an AUTOMATIONCURVE node. The node stands in the owner's state (a plug-in's
    FILTER or an LFO node) only while it holds points, so an unautomated parameter leaves no
    trace in the file. Edits go through the owner's Edit's undo manager; a curve without an
    owner edits its tree without undo and cannot gain points.

    Lives inside its AutomatableParameter. Message thread; getValueAt may also be read while the
    transport is stopped.
*/
class AutomationCurve
{
public:
    /** A detached empty curve. */
    AutomationCurve();

    /** A view on the node (a new detached one when it is invalid) inside the owner's state. */
    AutomationCurve (const juce::ValueTree& parentState, const juce::ValueTree& curveState);

    struct AutomationPoint
    {
        double time = 0.0;
        float value = 0.0f;
        float curve = 0.0f;
    };

    /** Writes the owner's id into "name" (no undo). */
    void setOwnerParameter (AutomatableParameter*);
    AutomatableParameter* getOwnerParameter() const noexcept    { return ownerParameter; }

    /** Views another node (undo put a curve node back); invalid gives a detached one. */
    void setState (const juce::ValueTree& curveState);

    //==============================================================================
    int getNumPoints() const;
    double getPointTime (int index) const;

    /** Past the end: the owner's current value. */
    float getPointValue (int index) const;
    float getPointCurve (int index) const;
    AutomationPoint getPoint (int index) const;

    /** The automated value, interpolated with the segment's curve shape. An empty curve gives
        the owner's current value; before the first point its value, after the last the last. */
    float getValueAt (double time) const;

    /** The highest index whose time is not after the time, or -1. */
    int indexBefore (double time) const;

    /** The first index whose time is not before the time, or the number of points. */
    int nextIndexAfter (double time) const;

    /** The owner's range; 0..1 without an owner. */
    juce::Range<float> getValueLimits() const;

    //==============================================================================
    /** Inserts after every point not later than the time; -1 (and nothing) without an owner. */
    int addPoint (double time, float value, float curve);
    void removePoint (int index);

    /** Removes the points with start <= t < end, last first. */
    void removePointsInRange (double start, double end);

    /** Removes every point; the empty node stays where it is. */
    void clear();

    void setPointTime (int index, double time);
    void setPointValue (int index, float value);

    /** Moves a point, kept between its neighbours, its value limited to the owner's range;
        with removeOthers, first removes the points it passes. Returns its index afterwards. */
    int movePoint (int index, bool removeOthers, double newTime, float newValue);

    juce::ValueTree parentState, state;

private:
    AutomatableParameter* ownerParameter = nullptr;

    juce::UndoManager* getUndoManager() const;
    void checkParenthoodStatus();
    float limitValue (float) const;

    JUCE_LEAK_DETECTOR (AutomationCurve)
};

} // namespace fervaline_engine
