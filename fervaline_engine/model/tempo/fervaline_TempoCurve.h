#pragma once

namespace fervaline_engine
{

class TempoSetting;

//==============================================================================
/**
    The shape of the tempo between two tempo changes: a quadratic Bezier whose control point the
    first change's curve (-1 to 1) moves, with a flat part for curves beyond +-0.5. Results are
    single precision, as the stored curve is.

    Stateless; any thread.
*/
struct TempoCurve
{
    /** The tempo at beat x between T and the next change N (T's bpm without N). */
    static double evaluateTempoCurve (const TempoSetting& t, const TempoSetting* n, double x);

    /** The same on plain numbers: from (x1, y1) to (x2, y2) with curve c. */
    static double evaluate (double x1, double y1, double x2, double y2, float c, double x);

    /** The control point for a curve c between the two points. */
    static void getCurveControlPoint (double x1, double y1, double x2, double y2, float c,
                                      double& cx, float& cy);

    /** The Bezier from (x1, y1) through (cx, cy) to (x2, y2), evaluated at abscissa x. */
    static float quadraticCurveValueAt (double x, double x1, double y1, double cx, double cy,
                                        double x2, double y2);
};

} // namespace fervaline_engine
