/*
 * Turns two neighbouring tempo changes into the bpm at a beat: evaluate places the control point,
 * cuts off the flat part of strong curves and solves the Bezier that remains for x.
 */
#include "fervaline_TempoCurve.h"
#include "fervaline_TempoSetting.h"

#include <cmath>

namespace fervaline_engine
{

double TempoCurve::evaluateTempoCurve (const TempoSetting& t, const TempoSetting* n, double x)
{
    if (n == nullptr)
        return t.getBpm();

    return evaluate (t.getStartBeat(), t.getBpm(), n->getStartBeat(), n->getBpm(), t.getCurve(), x);
}

// A curve of 1 puts the point at (x2, y1), so the first tempo holds; -1 puts it at (x1, y2), so
// the second applies at once.
void TempoCurve::getCurveControlPoint (double x1, double y1, double x2, double y2, float c,
                                       double& cx, float& cy)
{
    cx = x1 + (x2 - x1) / 2.0 + c * (x2 - x1) / 2.0;
    cy = (float) ((y1 + y2) / 2.0 - c * (y2 - y1) / 2.0);
}

double TempoCurve::evaluate (double x1, double y1, double x2, double y2, float c, double x)
{
    double cx;
    float cy;
    getCurveControlPoint (x1, y1, x2, y2, c, cx, cy);

    if (c >= -0.5f && c <= 0.5f)
        return quadraticCurveValueAt (x, x1, y1, cx, cy, x2, y2);

    // From (0, 120) to (8, 140) with c = 0.75, k is 0.5: 120 holds until beat 4, then the Bezier
    // climbs to 130 at beat 8.
    auto k = (std::abs ((double) c) - 0.5) * 2.0;
    double fx1 = x1, fx2 = x2;
    float fy1 = (float) y1, fy2 = (float) y2;

    if (c > 0.5f)
    {
        fx1 = x1 + k * (x2 - x1);
        fy2 = (float) (y2 - k * (y2 - y1));
    }
    else
    {
        fy1 = (float) (y1 + k * (y2 - y1));
        fx2 = x2 - k * (x2 - x1);
    }

    if (x >= x1 && x <= fx1)
        return fy1;

    if (x >= fx2 && x <= x2)
        return fy2;

    return quadraticCurveValueAt (x, fx1, fy1, cx, cy, fx2, fy2);
}

float TempoCurve::quadraticCurveValueAt (double x, double x1, double y1, double cx, double cy,
                                         double x2, double y2)
{
    if (x1 == x2 || y1 == y2 || x <= x1)
        return (float) y1;

    if (x >= x2)
        return (float) y2;

    auto a = x1 - 2.0 * cx + x2;
    auto b = 2.0 * (cx - x1);
    double t;

    if (a == 0.0)
    {
        t = (x - x1) / b;
    }
    else
    {
        // The max keeps a rounding error from handing sqrt a negative number; of the two roots,
        // the one within 0 to 1 lies on the curve.
        auto r = std::sqrt (std::max (0.0, b * b - 4.0 * a * (x1 - x)));
        t = (r - b) / (2.0 * a);

        if (t < 0.0 || t > 1.0)
            t = (-b - r) / (2.0 * a);
    }

    return (float) ((1.0 - t) * (1.0 - t) * y1 + 2.0 * t * (1.0 - t) * cy + t * t * y2);
}

} // namespace fervaline_engine
