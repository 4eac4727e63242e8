#pragma once

#include "fervaline_TimeText.h"

namespace fervaline_engine
{

class TempoSequence;
class TempoSetting;

//==============================================================================
/**
    A snapping grid: a display format and a level, which picks one interval from a fixed table
    per format (from one tick or millisecond up to many bars or hours). The default grid is one
    beat.

    A small value; the functions read the tempo sequence and so run on the message thread.
*/
struct SnapGrid
{
    TimeDisplayFormat format = TimeDisplayFormat::barsBeats;
    int level = 9;

    bool operator== (const SnapGrid& other) const noexcept  { return format == other.format && level == other.level; }
    bool operator!= (const SnapGrid& other) const noexcept  { return ! operator== (other); }

    //==============================================================================
    /** 13 for millisecs, 19 for barsBeats, 13 for the frame formats. */
    static int getNumSnapLevels (TimeDisplayFormat) noexcept;

    /** The coarsest level a zoom may ask for. */
    static int getHighestSnapLevel (TimeDisplayFormat) noexcept;

    /** The level's name, translated; triplet names where the time signature at the tempo's
        start beat has triplets. */
    static juce::String getSnapGridDescription (SnapGrid, const TempoSetting& tempoInForce);

    /** The level's interval in seconds at a tempo. */
    static double getApproxIntervalTime (SnapGrid, const TempoSetting& tempo, bool triplets);
    static double getApproxIntervalTime (SnapGrid, const TempoSetting& tempo);

    /** floor (position / interval + adjustment) x interval, on the grid's own lines (bars are
        counted with the time signatures in force). */
    static double roundToGrid (const TempoSequence&, bool triplets, double adjustment, SnapGrid, double time);

    /** roundToGrid with the triplets of the time signature in force at the time. */
    static double roundTime (SnapGrid, double time, const TempoSequence&, double adjustment);
    static double roundTimeDown (SnapGrid, double time, const TempoSequence&);
    static double snapTimeToGrid (SnapGrid, double time, const TempoSequence&);
    static double roundTimeUp (SnapGrid, double time, const TempoSequence&);
    static double snapTimeToGrid (SnapGrid, double time, const TempoSequence&, bool triplets);
    static double roundTimeUp (SnapGrid, double time, const TempoSequence&, bool triplets);

    /** The finest level whose lines stand more than 12 pixels apart. */
    static SnapGrid chooseSnapLevel (TimeDisplayFormat, double secondsPerPixel, const TempoSetting& tempo);

    /** The coarsest level, from the grid's own upward, whose lines pass through the time. On a
        line of the highest level it goes on above the table: one level more for each doubling
        of that step the time lies on (at most 8), so that lines of the widest views still
        differ in importance. Such levels name the highest level's text and interval. */
    static SnapGrid findCoarsestLevelAt (SnapGrid, const TempoSequence&, bool triplets, double time);

    /** The label of a grid line at a time. */
    static juce::String getGridLineText (SnapGrid, const TempoSequence&, double time);

    /** The adjustments: to the nearest line (a half rounds down), and up. */
    static constexpr double nearestAdjustment = 0.4999999999;
    static constexpr double upAdjustment = 0.9999999999;
};

} // namespace fervaline_engine
