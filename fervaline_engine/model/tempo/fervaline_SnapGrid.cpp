/*
 * Maps a format and level to an interval, rounds times to that grid's lines, and picks levels for
 * zooming and labelling. Bars-and-beats grids go through the tempo sequence, so their lines follow
 * tempo and time signature; the other formats use plain multiples of a number of seconds from time
 * 0. The public rounding variants differ in adjustment and in where the triplets flag comes from,
 * and all end in roundToGrid. Levels are limited to the format's table before use, which lets
 * findCoarsestLevelAt return levels above it.
 */
#include "fervaline_SnapGrid.h"
#include "fervaline_TempoSequence.h"
#include "fervaline_TempoSetting.h"
#include "fervaline_TimeSigSetting.h"

#include <cmath>

namespace fervaline_engine
{

namespace
{
    struct SecondsEntry { double seconds; const char* name; };

    // Millisecond levels index this table directly and stop at "30 minutes"; frame levels reach it
    // through an offset. Inserting or removing an entry shifts the levels of both.
    constexpr SecondsEntry secondsTable[] = {
        { 0.001, "1 millisec" },   { 0.01, "10 millisecs" }, { 0.1, "100 millisecs" }, { 0.5, "1/2 second" },
        { 1.0, "second" },         { 2.0, "2 seconds" },     { 5.0, "5 seconds" },     { 10.0, "10 seconds" },
        { 30.0, "30 seconds" },    { 60.0, "minute" },       { 300.0, "5 minutes" },   { 900.0, "15 minutes" },
        { 1800.0, "30 minutes" },  { 3600.0, "hour" },       { 18000.0, "5 hours" }
    };

    constexpr int numSecondsEntries = (int) (sizeof (secondsTable) / sizeof (secondsTable[0]));

    // Frame levels 2 and up take both their interval and their name from the seconds table,
    // from "second" on, so that the frame grids end at "5 hours" like the table does.
    constexpr int firstFrameSecondsEntry = 4;

    struct BeatEntry { double beats; const char* name; };

    // Indexed by levels 0 to 8; levels 9 and up are whole beats and bars. The triplet table must
    // keep the same length, since one level can index either.
    constexpr BeatEntry beatTable[] = {
        { 1.0 / 960, "1 tick" }, { 2.0 / 960, "2 ticks" }, { 5.0 / 960, "5 ticks" },
        { 1.0 / 64, "1/64 beat" }, { 1.0 / 32, "1/32 beat" }, { 1.0 / 16, "1/16 beat" },
        { 1.0 / 8, "1/8 beat" }, { 1.0 / 4, "1/4 beat" }, { 1.0 / 2, "1/2 beat" }
    };

    constexpr BeatEntry tripletBeatTable[] = {
        { 1.0 / 960, "1 tick" }, { 2.0 / 960, "2 ticks" }, { 5.0 / 960, "5 ticks" },
        { 1.0 / 48, "1/48 beat" }, { 1.0 / 24, "1/24 beat" }, { 1.0 / 12, "1/12 beat" },
        { 1.0 / 9, "1/9 beat" }, { 1.0 / 6, "1/6 beat" }, { 1.0 / 3, "1/3 beat" }
    };

    // How many doublings of the coarsest step findCoarsestLevelAt counts above the table.
    constexpr int maxLevelsAboveTable = 8;

    constexpr int barsPerStep[] = { 1, 2, 4, 8, 16, 64, 128, 256, 1024, 4096, 16384, 65536 };

    int getBarsPerStep (int level) noexcept
    {
        // Level 10 is 1 bar, level 12 is 4, level 15 is 64 and level 18, the highest in use, is
        // 1024.
        return barsPerStep[juce::jlimit (0, (int) std::size (barsPerStep) - 1, juce::jmin (level, 19) - 10)];
    }

    const BeatEntry& getBeatEntry (int level, bool triplets) noexcept
    {
        level = juce::jlimit (0, 8, level);
        return triplets ? tripletBeatTable[level] : beatTable[level];
    }

    int clampLevel (SnapGrid g) noexcept
    {
        // Brings levels above the table, as findCoarsestLevelAt can return, back to the highest
        // one.
        return juce::jlimit (0, SnapGrid::getNumSnapLevels (g.format) - 1, g.level);
    }

    const SecondsEntry& getSecondsEntry (SnapGrid g) noexcept
    {
        // Frame level 2 gives entry 4 ("second") and level 12 gives entry 14 ("5 hours"). Frame
        // levels 0 and 1 have no entry here, so callers deal with them first.
        auto entry = g.format == TimeDisplayFormat::millisecs ? clampLevel (g)
                                                              : clampLevel (g) - 2 + firstFrameSecondsEntry;
        return secondsTable[juce::jlimit (0, numSecondsEntries - 1, entry)];
    }

    /** The interval of a timecode grid in seconds. */
    double getTimecodeInterval (SnapGrid g) noexcept
    {
        if (isFrameFormat (g.format))
        {
            auto fps = (double) getFramesPerSecond (g.format);
            auto level = clampLevel (g);

            // At 25 frames per second these are 0.0004 s and 0.04 s.
            if (level == 0)     return 0.01 / fps;
            if (level == 1)     return 1.0 / fps;
        }

        return getSecondsEntry (g).seconds;
    }

    bool tripletsAtTempo (const TempoSetting& tempo)
    {
        auto* sig = tempo.getTimeSig();
        return sig != nullptr && sig->isTriplets();
    }
}

//==============================================================================
int SnapGrid::getNumSnapLevels (TimeDisplayFormat f) noexcept
{
    if (f == TimeDisplayFormat::barsBeats)
        return 19;

    if (isFrameFormat (f))
        return 2 + numSecondsEntries - firstFrameSecondsEntry;   // 13: up to "5 hours"

    return 13;
}

int SnapGrid::getHighestSnapLevel (TimeDisplayFormat f) noexcept
{
    return getNumSnapLevels (f) - 1;
}

juce::String SnapGrid::getSnapGridDescription (SnapGrid g, const TempoSetting& tempo)
{
    auto level = clampLevel (g);

    if (g.format == TimeDisplayFormat::barsBeats)
    {
        if (level <= 8)     return TRANS (getBeatEntry (level, tripletsAtTempo (tempo)).name);
        if (level == 9)     return TRANS ("Beat");
        if (level == 10)    return TRANS ("Bar");

        // A single phrase serves all bar counts: the number 33 is a placeholder, so translations
        // must keep it. Level 12 reads "4 bars".
        return TRANS ("33 bars").replace ("33", juce::String (getBarsPerStep (level)));
    }

    if (isFrameFormat (g.format))
    {
        if (level == 0)     return TRANS ("1/100 frame");
        if (level == 1)     return TRANS ("Frame");
    }

    return TRANS (getSecondsEntry (g).name);
}

double SnapGrid::getApproxIntervalTime (SnapGrid g, const TempoSetting& tempo, bool triplets)
{
    if (g.format != TimeDisplayFormat::barsBeats)
        return getTimecodeInterval (g);

    auto* sig = tempo.getTimeSig();
    auto denominator = sig != nullptr ? sig->getDenominator() : 4;
    auto numerator = sig != nullptr ? sig->getNumerator() : 4;
    // The tempo counts quarter notes while a beat is one denominator unit: at 120 bpm a beat lasts
    // 0.5 s in 4/4 and 0.25 s in 6/8, which makes a 6/8 bar 1.5 s. Tempo changes inside the
    // interval are ignored.
    auto secondsPerBeat = 240.0 / (denominator * tempo.getBpm());
    auto level = clampLevel (g);

    if (level <= 8)     return getBeatEntry (level, triplets).beats * secondsPerBeat;
    if (level == 9)     return secondsPerBeat;

    return numerator * secondsPerBeat * getBarsPerStep (level);
}

double SnapGrid::getApproxIntervalTime (SnapGrid g, const TempoSetting& tempo)
{
    return getApproxIntervalTime (g, tempo, tripletsAtTempo (tempo));
}

double SnapGrid::roundToGrid (const TempoSequence& sequence, bool triplets, double a, SnapGrid g, double t)
{
    if (g.format == TimeDisplayFormat::barsBeats)
    {
        int bar;
        double beats;
        sequence.timeToBarsBeats (t, bar, beats);
        auto level = clampLevel (g);

        if (level <= 8)
        {
            auto q = getBeatEntry (level, triplets).beats;
            // Steps are counted from the start of the bar, so the lines begin afresh at each bar.
            return sequence.barsBeatsToTime (bar, std::floor (beats / q + a) * q);
        }

        if (level == 9)
            return sequence.barsBeatsToTime (bar, std::floor (beats + a));

        auto n = (double) getBarsPerStep (level);
        auto* tempo = sequence.getTempoAt (t);
        auto* sig = tempo != nullptr ? tempo->getTimeSig() : nullptr;
        auto numerator = sig != nullptr ? sig->getNumerator() : 4;
        // The position as a fractional, zero-based bar number. With 4-bar steps in 4/4, bar 5 plus
        // 2 beats is 5.5 bars or 1.375 steps: nearest goes to bar 4, up goes to bar 8.
        auto total = bar + beats / numerator;
        auto newBar = n * std::floor (total / n + a);
        // Limited first, because converting an out-of-range double to int is undefined.
        return sequence.barsBeatsToTime ((int) juce::jlimit (-2.0e9, 2.0e9, newBar), 0.0);
    }

    auto q = getTimecodeInterval (g);
    // On a 2-second grid, 7.3 s is 3.65 steps and snaps to 8 s.
    return std::floor (t / q + a) * q;
}

double SnapGrid::roundTime (SnapGrid g, double t, const TempoSequence& sequence, double a)
{
    auto* sig = sequence.getTimeSigAt (t);
    return roundToGrid (sequence, sig != nullptr && sig->isTriplets(), a, g, t);
}

double SnapGrid::roundTimeDown (SnapGrid g, double t, const TempoSequence& s)     { return roundTime (g, t, s, 0.0); }
double SnapGrid::snapTimeToGrid (SnapGrid g, double t, const TempoSequence& s)    { return roundTime (g, t, s, nearestAdjustment); }
double SnapGrid::roundTimeUp (SnapGrid g, double t, const TempoSequence& s)       { return roundTime (g, t, s, upAdjustment); }

double SnapGrid::snapTimeToGrid (SnapGrid g, double t, const TempoSequence& s, bool triplets)
{
    return roundToGrid (s, triplets, nearestAdjustment, g, t);
}

double SnapGrid::roundTimeUp (SnapGrid g, double t, const TempoSequence& s, bool triplets)
{
    return roundToGrid (s, triplets, upAdjustment, g, t);
}

SnapGrid SnapGrid::chooseSnapLevel (TimeDisplayFormat f, double p, const TempoSetting& tempo)
{
    auto highest = getHighestSnapLevel (f);

    // Written this way round so that NaN, like zero and negatives, gets the finest level.
    if (! (p > 0.0))
        return { f, 0 };

    // Single frames are accepted from just over 2 pixels apart. Past this point a frame is at most
    // 2 pixels wide, so the loop below cannot choose levels 0 or 1 for these formats.
    if (isFrameFormat (f) && (1.0 / getFramesPerSecond (f)) / p > 2.0)
        return { f, 1 };

    auto triplets = tripletsAtTempo (tempo);

    for (int i = 0; i < getNumSnapLevels (f); ++i)
    {
        SnapGrid g { f, juce::jmin (i, highest) };

        // At 120 bpm in 4/4 and 0.01 s per pixel, 1/8 beat is 6.25 pixels and 1/4 beat is 12.5, so
        // level 7 is chosen.
        if (getApproxIntervalTime (g, tempo, triplets) / p > 12.0)
            return g;
    }

    return { f, highest };
}

SnapGrid SnapGrid::findCoarsestLevelAt (SnapGrid g, const TempoSequence& sequence, bool triplets, double t)
{
    auto numLevels = getNumSnapLevels (g.format);

    for (int level = juce::jmax (0, g.level); level < numLevels; ++level)
    {
        auto rounded = roundToGrid (sequence, triplets, nearestAdjustment, { g.format, level }, t);

        // A microsecond of tolerance absorbs the error of converting between time and beats. The
        // first level that misses ends the climb, and the one before it is the answer, never less
        // than 0.
        if (std::abs (rounded - t) > 0.000001)
            return { g.format, juce::jmax (0, level - 1) };
    }

    // On a line of the table's coarsest level: each doubling of its step that the time also
    // lies on counts as one level more, so that the widest views still tell lines apart.
    const auto highest = numLevels - 1;
    double steps = 0.0;

    if (g.format == TimeDisplayFormat::barsBeats)
    {
        int bar;
        double beats;
        sequence.timeToBarsBeats (t, bar, beats);
        // Rounding absorbs a time that falls a hair before its bar: 1023 / 1024 still counts as
        // step 1.
        steps = std::round (bar / (double) getBarsPerStep (highest));
    }
    else
    {
        steps = std::round (t / getTimecodeInterval ({ g.format, highest }));
    }

    int extra = 0;

    // Counts how often the step number halves evenly: bar 4096 is step 4, giving 2 extra levels
    // and level 20. Step 0 halves for ever, so the cap ends the loop and time 0 gets all 8. The
    // limit keeps the value within the integer's range.
    for (auto n = (juce::int64) std::abs (juce::jlimit (-1.0e15, 1.0e15, steps));
         extra < maxLevelsAboveTable && n % 2 == 0; n /= 2)
        ++extra;

    return { g.format, highest + extra };
}

juce::String SnapGrid::getGridLineText (SnapGrid g, const TempoSequence& sequence, double t)
{
    auto level = clampLevel (g);

    if (g.format == TimeDisplayFormat::barsBeats)
    {
        if (t == 0.0)
            return TRANS ("Bar") + " 1";

        int bar, beat;
        double fraction;
        // The small nudge keeps a line that computes just short of a beat from being labelled with
        // the previous one.
        sequence.timeToBarsBeatsParts (t + 5.208333333333334e-7, bar, beat, fraction);

        if (level <= 8)
            return juce::String::formatted ("%d|%d|%03d", bar + 1, beat + 1, juce::jlimit (0, 959, (int) (fraction * 960)));

        if (level == 9)
            return juce::String::formatted ("%d|%d", bar + 1, beat + 1);

        return TRANS ("Bar") + " " + juce::String (bar + 1);
    }

    if (t == 0.0)
        return "0";

    auto frames = isFrameFormat (g.format);
    // The limits differ because the formats reach the same steps at different levels. Steps below
    // a second show frames or milliseconds, those up to "30 seconds" (frame level 6, millisecond
    // level 8) show whole seconds, and longer ones are described in words.
    auto fineLevels = frames ? 1 : 3;
    auto secondsLevels = frames ? 6 : 8;

    if (level <= fineLevels)
        return formatTimecode (t, frames ? getFramesPerSecond (g.format) : 1000);

    if (level <= secondsLevels)
        return formatTimecode (t, 0);

    return juce::RelativeTime (t).getDescription ("0");
}

} // namespace fervaline_engine
