#pragma once

namespace fervaline_engine
{

//==============================================================================
/**
    One stretch of constant tempo and known bar grid, derived by TempoSequence::rebuildSections.
    A curved tempo change becomes many of these; none spans a tempo or time-signature change.

    A plain value; the sequence swaps whole arrays of them in under the processing lock.
*/
struct TempoSection
{
    double bpm = 120.0;                 /**< quarter notes per minute */
    double startTime = 0.0;             /**< seconds */
    double startBeat = 0.0;             /**< beats */
    double secondsPerBeat = 0.5;        /**< 240 / (denominator x bpm) */
    double beatsPerSecond = 2.0;
    double quarterNotesAtStart = 0.0;
    double firstBarLineTime = 0.0;      /**< the first bar line at or after the start */
    double beatsToFirstBarLine = 0.0;
    int firstBarLineIndex = 0;          /**< zero-based bar that begins at that bar line */
    int numerator = 4;
    int precedingBarBeats = 4;          /**< length of the bar that ends at that bar line */
    int denominator = 4;
    bool triplets = false;
};

} // namespace fervaline_engine
