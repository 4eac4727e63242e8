/*
 * Turns a menu choice into a period in seconds, lays a shape over a time span and writes such
 * points into a parameter's curve. A period of 0 from getPeriod makes createPoints return no
 * points. Pattern values stay in 0..1 until writeIntoCurve, the only function here that touches a
 * curve, scales them to the parameter's range.
 */
#include "AutomationPattern.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>

#include <cmath>

using fervaline_engine::AutomationCurve;
using Point = AutomationCurve::AutomationPoint;

double AutomationPattern::getPeriod (int periodMenuId, double regionLength, int denominator, double bpm)
{
    double period = 0.0;

    // Id 4 over an 8 s region gives 2 s; id 960 with denominator 4 at 120 bpm gives 240 / 480 * 1
    // = 0.5 s.
    if (periodMenuId < firstBeatLengthId)
        period = periodMenuId > 0 ? regionLength / periodMenuId : 0.0;
    else if (denominator > 0 && bpm > 0.0)
        period = (240.0 / (denominator * bpm)) * (periodMenuId / 960.0);

    return std::isfinite (period) && period > 0.0 ? period : 0.0;
}

std::vector<Point> AutomationPattern::createPoints (Shape shape, double start, double end, double period)
{
    std::vector<Point> points;

    // The negated test rejects NaN as well as 0; with a period of 0, c would stay at start and the
    // loop would not end.
    if (! (period > 0.0) || ! std::isfinite (start) || ! std::isfinite (end))
        return points;

    // Period starts are counted, not summed, so that many periods do not drift past the end.
    for (int n = 0;; ++n)
    {
        const auto c = start + n * period;

        if (c > end)
            break;

        if (shape == Shape::sine)
        {
            // Twelve steps of 30 degrees: i = 3 gives 1, i = 9 gives 0. The full-period point is
            // left to the next period's i = 0.
            for (int i = 0; i < 12; ++i)
            {
                const auto t = c + i * period / 12.0;

                if (t <= end)
                    points.push_back ({ t, 0.5f + 0.5f * std::sin ((float) i * juce::MathConstants<float>::pi / 6.0f), 0.0f });
            }

            continue;
        }

        std::vector<Point> periodPoints;

        switch (shape)
        {
            case Shape::square:     periodPoints = { { c, 1.0f }, { c + period / 2, 1.0f }, { c + period / 2, 0.0f }, { c + period, 0.0f } }; break;
            case Shape::triangle:   periodPoints = { { c, 0.5f }, { c + period / 4, 1.0f }, { c + 3 * period / 4, 0.0f }, { c + period, 0.5f } }; break;
            case Shape::rampUp:     periodPoints = { { c, 0.0f }, { c + period, 1.0f }, { c + period, 0.0f } }; break;
            case Shape::rampDown:   periodPoints = { { c, 1.0f }, { c + period, 0.0f }, { c + period, 1.0f } }; break;
            case Shape::sine:       break;
        }

        for (auto& p : periodPoints)
        {
            // The allowance keeps a last point that rounding puts just past end. Times never fall
            // within a period, so the first point beyond it ends the pattern.
            if (p.time > end + closingPointOffset)
                return points;

            points.push_back (p);
        }
    }

    return points;
}

void AutomationPattern::writeIntoCurve (fervaline_engine::AutomatableParameter& parameter, const std::vector<Point>& pattern,
                                        double start, double end)
{
    auto& curve = parameter.getCurve();
    const auto range = parameter.valueRange;
    // Both values are read before the removal below, which can change what the curve gives at
    // these times.
    const auto valueAtEnd = curve.getValueAt (end);
    const auto valueAtStart = curve.getValueAt (start);

    curve.removePointsInRange (start, end);
    curve.addPoint (start, valueAtStart, 0.0f);

    for (auto& p : pattern)
        curve.addPoint (p.time, range.getStart() + range.getLength() * p.value, 0.0f);

    curve.addPoint (end + closingPointOffset, juce::jmax (valueAtEnd, valueAtStart), 0.0f);
    curve.removeRedundantPoints (start, end);
}
