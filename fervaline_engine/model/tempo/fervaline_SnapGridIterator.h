#pragma once

#include "fervaline_SnapGrid.h"

namespace fervaline_engine
{

class TempoSequence;

//==============================================================================
/**
    Walks the lines of a snap grid forward from a start time, telling for each line the
    coarsest level it lies on (so that bar lines can be labelled and drawn stronger than beat
    lines).

    Made and used on the message thread by whoever draws the grid.
*/
class SnapGridIterator
{
public:
    /** Starts at the grid line at or before the start time. */
    SnapGridIterator (const TempoSequence&, TimeDisplayFormat, int level, double startTime);
    SnapGridIterator (const TempoSequence&, SnapGrid, double startTime);

    /** Moves to the next line and returns its time; always later than the current one. */
    double next();

    double getCurrentTime() const noexcept          { return time; }
    SnapGrid getCurrentLineGrid() const noexcept    { return currentLineGrid; }

    /** The label of the current line, in the grid of its coarsest level. */
    juce::String getCurrentLineText() const;

private:
    const TempoSequence& sequence;
    SnapGrid grid, currentLineGrid;
    double time = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapGridIterator)
};

} // namespace fervaline_engine
