/*
 * Steps along grid lines by rounding up from just past the current one, then ranks the line it
 * reaches. The tempo sequence is held by reference and must outlive the iterator. Until the first
 * call to next, the line grid is simply the grid passed in.
 */
#include "fervaline_SnapGridIterator.h"
#include "fervaline_TempoSequence.h"

namespace fervaline_engine
{

SnapGridIterator::SnapGridIterator (const TempoSequence& s, TimeDisplayFormat format, int level, double startTime)
    : SnapGridIterator (s, SnapGrid { format, level }, startTime)
{
}

SnapGridIterator::SnapGridIterator (const TempoSequence& s, SnapGrid g, double startTime)
    : sequence (s), grid (g), currentLineGrid (g)
{
    time = SnapGrid::roundTime (grid, startTime, sequence, 0.0);
}

double SnapGridIterator::next()
{
    auto triplets = sequence.isTripletsAt (time);
    // Without the nudge, a time on a line would round up to itself. Lines before time 0 are
    // skipped.
    auto g = juce::jmax (0.0, SnapGrid::roundToGrid (sequence, triplets, SnapGrid::upAdjustment, grid, time + 0.00001));

    if (time >= g)
    {
        // If rounding made no progress, one interval at the first tempo is added instead, so a
        // drawing loop cannot stall.
        if (auto* firstTempo = sequence.getTempo (0))
            g = time + SnapGrid::getApproxIntervalTime (grid, *firstTempo, triplets);

        // A time so large that one interval no longer changes it still moves on.
        if (! (g > time))
            g = std::nextafter (time, std::numeric_limits<double>::infinity());
    }

    time = g;
    currentLineGrid = SnapGrid::findCoarsestLevelAt (grid, sequence, triplets, g);
    return g;
}

juce::String SnapGridIterator::getCurrentLineText() const
{
    return SnapGrid::getGridLineText (currentLineGrid, sequence, time);
}

} // namespace fervaline_engine
