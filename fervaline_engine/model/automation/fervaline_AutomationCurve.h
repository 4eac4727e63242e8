#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <vector>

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

    Lives inside its AutomatableParameter. Message thread: playback reads its owner's copies of
    the points (AutomatableEditElement), never this tree.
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

    /** The value at a time between two points, with the first point's curve shape. */
    static float getSegmentValueAt (const AutomationPoint& a, const AutomationPoint& b, double time);

    /** getValueAt over a copy of the points in time order (the stopped playback path reads one
        of these, never the tree). */
    static float getValueAt (const AutomationPoint* points, int numPoints, double time, float valueIfEmpty);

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

    double getLastPointTime() const;

    /** The points with start <= t < end. */
    int countPointsInRange (double start, double end) const;

    /** Appends the points with start <= t <= end, in order. */
    void getPointsInRange (double start, double end, juce::Array<AutomationPoint>&) const;

    /** Every point, in order. */
    std::vector<AutomationPoint> getAllPoints() const;

    /** Where an editor draws the handle that bends the segment starting at the index (the
        returned curve is 0). */
    AutomationPoint getCurveHandlePosition (int index) const;

    //==============================================================================
    /** Inserts after every point not later than the time; -1 (and nothing) without an owner. */
    int addPoint (double time, float value, float curve);

    /** Inserts at an index the caller found itself; nothing without an owner. */
    void insertPointAt (int index, double time, float value, float curve);
    void removePoint (int index);

    /** Removes the points with start <= t < end, last first. */
    void removePointsInRange (double start, double end);

    /** Removes every point; the empty node stays where it is. */
    void clear();

    void setPointTime (int index, double time);
    void setPointValue (int index, float value);
    void setPointCurve (int index, float curve);

    /** Moves a point, kept between its neighbours, its value limited to the owner's range;
        with removeOthers, first removes the points it passes. Returns its index afterwards. */
    int movePoint (int index, bool removeOthers, double newTime, float newValue);

    /** Add delta to (or multiply by factor) the values of the points with start <= t < end,
        each kept in the owner's range. */
    void offsetPointValues (float delta, double start, double end);
    void scalePointValues (float factor, double start, double end);

    /** Deletes the time range: the points in it go, later ones move back by its length, and
        the cut becomes a step when the values either side differ. */
    void removeRegionAndCloseGap (double start, double end);

    /** Removes points in the range that change nothing: flat runs and near duplicates. */
    void removeRedundantPoints (double start, double end);

    /** Removes points in the range that lie within the thresholds of their neighbours or of
        the line between them. */
    void simplify (double start, double end, double timeThreshold, float valueThreshold);

    /** Replaces [destStart, destEnd] with the source curve from sourceStart, fading in and out
        over fadeLength (0: steps at the edges), closing the ends unless asked to leave them open. */
    void mergeOtherCurve (const AutomationCurve& source, double destStart, double destEnd,
                          double sourceStart, double fadeLength,
                          bool leaveOpenAtStart, bool leaveOpenEnded);

    /** The clipboard form of [start, end]: a CURVESECTION holding the points moved to 0, with
        edge points at both ends and the owner's range as "min" and "max". */
    std::unique_ptr<juce::XmlElement> createSectionXml (double start, double end) const;

    /** Pastes a CURVESECTION at pasteTime, or stretched over [rangeStart, rangeEnd] when that
        range is not empty; values are mapped from the section's range to the owner's. False,
        and nothing changed, for another tag, a section without points after 0, an empty
        source range, a point that is not a number, or a curve without an owner. */
    bool pasteSection (const juce::XmlElement& section, double pasteTime, double rangeStart, double rangeEnd);

    void rescaleAllTimes (double factor);

    /** Takes every AUTOMATIONCURVE out of a tree (a copy about to become a preset), no undo. */
    static void removeAutomationCurves (juce::ValueTree&);

    juce::ValueTree parentState, state;

private:
    AutomatableParameter* ownerParameter = nullptr;

    juce::UndoManager* getUndoManager() const;
    void checkParenthoodStatus();
    float limitValue (float) const;
    float clampToLimits (float) const;
    void insertPoint (int index, double time, float value, float curve);

    JUCE_LEAK_DETECTOR (AutomationCurve)
};

} // namespace fervaline_engine
