#pragma once

#include <fervaline_engine/model/automation/fervaline_AutomationCurve.h>

#include <vector>

namespace fervaline_engine { class AutomatableParameter; }

//==============================================================================
/**
    The periodic shapes the curve panel writes into a marked region: the rules as functions
    on plain numbers (so that they are tested without an Edit), and the one routine that puts
    a pattern into a parameter's curve. Message thread for writeIntoCurve.
*/
namespace AutomationPattern
{
    /** The shape menu's item ids. */
    enum class Shape
    {
        sine = 1,
        square,
        triangle,
        rampUp,
        rampDown
    };

    /** Period-menu ids below this are repetition counts; from it on, lengths in beats x 960. */
    constexpr int firstBeatLengthId = 60;

    /** The period in seconds for a period-menu id: the region's length over a repetition
        count, or a length in beats (id / 960) of the time signature's denominator at the
        tempo. 0 when there is none (an empty region, a tempo of 0). */
    double getPeriod (int periodMenuId, double regionLength, int denominator, double bpm);

    /** The pattern's points from start to end (values 0..1, curve 0), one period after the
        other. */
    std::vector<fervaline_engine::AutomationCurve::AutomationPoint> createPoints (Shape, double start, double end,
                                                                                   double period);

    /** Replaces the points in [start, end) with the pattern scaled to the parameter's range,
        keeps the curve's value at start and closes just after end with the greater of its
        values at start and end; then drops the points that change nothing. With undo. */
    void writeIntoCurve (fervaline_engine::AutomatableParameter&,
                         const std::vector<fervaline_engine::AutomationCurve::AutomationPoint>& pattern,
                         double start, double end);

    /** How far after the region's end the closing point goes. */
    constexpr double closingPointOffset = 0.000001;
}
