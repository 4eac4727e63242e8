/*
 * Checks how times are rounded to a musical or clock grid, how grid levels are named and chosen
 * for a zoom, and how an iterator walks the lines. The tests mostly run a table of cases through
 * one SnapGrid function, each against the tempo sequence of a TempoTestHost. The expected values
 * rest on that host starting at 120 bpm in 4/4, so a beat lasts 0.5 s and a bar 2 s. A grid is
 * just a format and a level, and a level number means something different in each format.
 */
#include "fervaline_TempoTestHost.h"

#include <fervaline_engine/model/tempo/fervaline_SnapGrid.h>
#include <fervaline_engine/model/tempo/fervaline_SnapGridIterator.h>
#include <gtest/gtest.h>

using namespace fervaline_engine;
using fervaline_test::TempoTestHost;
using F = TimeDisplayFormat;

// Level 9 is a beat (0.5 s), 10 a bar (2 s) and 12 four bars (8 s). Rounding up leaves a time that
// is already on a line where it is, so 1.0 stays 1.0 while 1.01 goes to 1.5. Negative times follow
// the same grid: -0.3 is 0.2 s from -0.5 but 0.3 s from 0.
TEST (SnapGrid, RoundsTimesAtTheListedLevels)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;

    enum Mode { down, nearest, up };
    struct Case { F format; int level; Mode mode; double time; double result; };
    const Case cases[] = {
        { F::barsBeats, 9,  nearest, 1.24,  1.0 },
        { F::barsBeats, 9,  nearest, 1.26,  1.5 },
        { F::barsBeats, 9,  nearest, 1.25,  1.0 },     // a half rounds down
        { F::barsBeats, 10, nearest, 3.1,   4.0 },     // bar 3 starts at 4 s
        { F::barsBeats, 10, down,    3.9,   2.0 },
        { F::barsBeats, 9,  up,      1.0,   1.0 },
        { F::barsBeats, 9,  up,      1.01,  1.5 },
        { F::barsBeats, 7,  nearest, 0.13,  0.125 },
        { F::barsBeats, 12, nearest, 9.0,   8.0 },     // 4 bars
        { F::barsBeats, 12, up,      0.1,   8.0 },
        { F::barsBeats, 0,  down,    0.0012, 0.5 / 960 * 2 },
        { F::millisecs, 4,  down,    1.7,   1.0 },
        { F::millisecs, 4,  nearest, 1.7,   2.0 },
        { F::millisecs, 0,  nearest, 0.0123, 0.012 },
        { F::fps25,     1,  nearest, 0.05,  0.04 },
        { F::fps25,     1,  nearest, 0.07,  0.08 },
        { F::fps25,     0,  down,    0.0401, 0.04 },
        { F::fps30,     2,  down,    1.7,   1.0 },     // frame level 2 is one second
        { F::barsBeats, 9,  nearest, -0.3,  -0.5 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.format) + " level " + juce::String (c.level) + " at " + juce::String (c.time));
        SnapGrid g { c.format, c.level };
        auto r = c.mode == down ? SnapGrid::roundTimeDown (g, c.time, seq)
               : c.mode == nearest ? SnapGrid::snapTimeToGrid (g, c.time, seq)
                                   : SnapGrid::roundTimeUp (g, c.time, seq);
        EXPECT_NEAR (r, c.result, 1.0e-9);
    }
}

// Level 4 steps by 1/32 beat in a straight signature and by 1/24 in a triplet one. Beat 0.05 lies
// in the second step of both, so it rounds down to 0.03125 or to 0.041667 beats.
TEST (SnapGrid, TripletSignaturesUseTripletFractions)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;
    auto t = seq.beatsToTime (0.05);

    EXPECT_NEAR (SnapGrid::roundTimeDown ({ F::barsBeats, 4 }, t, seq), seq.beatsToTime (1.0 / 32), 1.0e-12);

    seq.getTimeSig (0)->triplets = true;
    seq.rebuildSections();
    EXPECT_NEAR (SnapGrid::roundTimeDown ({ F::barsBeats, 4 }, t, seq), seq.beatsToTime (1.0 / 24), 1.0e-12);
    // The last argument, false, gives straight steps even though the signature has triplets: the
    // result is a quarter beat, 0.125 s, where a sixth would be 0.083 s.
    EXPECT_NEAR (SnapGrid::roundTimeUp ({ F::barsBeats, 7 }, 0.01, seq, false), 0.125, 1.0e-12);
    EXPECT_EQ (SnapGrid::getSnapGridDescription ({ F::barsBeats, 7 }, *seq.getTempo (0)), "1/6 beat");
}

// Bar levels do not simply double: 4 bars at level 12 and 1024 at level 18 are a factor of 256
// over six levels. The same level number can also differ between formats, as level 12 is 30
// minutes in milliseconds and 5 hours in frames.
TEST (SnapGrid, NamesItsLevels)
{
    TempoTestHost host;
    auto& tempo = *host.tempoSequence.getTempo (0);

    struct Case { F format; int level; const char* name; };
    const Case cases[] = {
        { F::barsBeats, 0,  "1 tick" },
        { F::barsBeats, 7,  "1/4 beat" },
        { F::barsBeats, 9,  "Beat" },
        { F::barsBeats, 10, "Bar" },
        { F::barsBeats, 12, "4 bars" },
        { F::barsBeats, 18, "1024 bars" },
        { F::millisecs, 0,  "1 millisec" },
        { F::millisecs, 4,  "second" },
        { F::millisecs, 12, "30 minutes" },
        { F::fps25,     0,  "1/100 frame" },
        { F::fps25,     1,  "Frame" },
        { F::fps25,     2,  "second" },
        { F::fps24,     12, "5 hours" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (SnapGrid::getSnapGridDescription ({ c.format, c.level }, tempo), juce::String (c.name));
    }

    // The counts include level 0, so the highest valid levels are 12, 18 and 12.
    EXPECT_EQ (SnapGrid::getNumSnapLevels (F::millisecs), 13);
    EXPECT_EQ (SnapGrid::getNumSnapLevels (F::barsBeats), 19);
    EXPECT_EQ (SnapGrid::getNumSnapLevels (F::fps30), 13);

    // Every level of every format is coarser than the one below it.
    for (auto format : { F::millisecs, F::barsBeats, F::fps24, F::fps25, F::fps30 })
        for (int level = 1; level < SnapGrid::getNumSnapLevels (format); ++level)
            EXPECT_GT (SnapGrid::getApproxIntervalTime ({ format, level }, tempo),
                       SnapGrid::getApproxIntervalTime ({ format, level - 1 }, tempo)) << (int) format << " " << level;
}

// A level is taken once its lines are far enough apart. At 0.1 s per pixel a second is 10 px wide
// and is passed over for 2 s, while 12.5 px is accepted in the first row. At 1000 s per pixel even
// 1024 bars cover only about 2 px, and the choice falls back to the top level.
TEST (SnapGrid, ChoosesTheFinestReadableLevel)
{
    TempoTestHost host;
    auto& tempo = *host.tempoSequence.getTempo (0);

    struct Case { F format; double secondsPerPixel; int level; };
    const Case cases[] = {
        { F::barsBeats, 0.01,   7 },     // 1/4 beat = 0.125 s = 12.5 px
        { F::barsBeats, 0.1,    10 },    // beat = 5 px, bar = 20 px
        { F::barsBeats, 1000.0, 18 },
        { F::millisecs, 1.0,    8 },     // 30 s
        { F::millisecs, 0.0001, 1 },
        { F::fps25,     0.001,  1 },     // a frame is 40 px wide
        { F::fps25,     0.1,    3 },     // 2 s
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.secondsPerPixel);
        auto g = SnapGrid::chooseSnapLevel (c.format, c.secondsPerPixel, tempo);
        EXPECT_EQ (g.format, c.format);
        EXPECT_EQ (g.level, c.level);
    }
}

// The result is the level of the most important line at that time. With bars of 2 s, 4.0 s is bar
// index 2, which divides by two and reaches the 2-bar level 11. The last row asks for beats at
// beat 4.25, where no beat line lies, and gets 9 - 1 = 8.
TEST (SnapGrid, FindsTheCoarsestLevelThroughATime)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;

    struct Case { int level; double time; int result; };
    const Case cases[] = {
        { 7, 2.0,   10 },   // bar 2 (index 1) is not a 2-bar line
        { 7, 4.0,   11 },
        { 7, 0.0,   26 },   // the top level (18) and every doubling above it counted
        { 7, 2.5,   9 },
        { 7, 2.125, 7 },
        { 9, 2.125, 8 },    // not on the grid's own level: the one below
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.time);
        EXPECT_EQ (SnapGrid::findCoarsestLevelAt ({ F::barsBeats, c.level }, seq, false, c.time).level, c.result);
    }
}

// Lines of the table's coarsest level count each doubling of its step they lie on as a level
// more (at most 8), so that the widest views still have lines of different importance.
TEST (SnapGrid, TheCoarsestLevelGoesOnAboveTheTableByDoublings)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;
    // Expected levels are written relative to the top of each table, so the rows below hold even
    // if levels are added to it.
    const auto ms = SnapGrid::getHighestSnapLevel (F::millisecs);      // 30 minutes
    const auto bars = SnapGrid::getHighestSnapLevel (F::barsBeats);    // 1024 bars, 2048 s at 120 bpm

    struct Case { F format; int level; double time; int result; };
    // Only whole doublings count: 3600 s is twice 1800 s and gains one level, 14400 s is eight
    // times and gains three, but 5400 s is three times and gains none. Time 0 divides by every
    // doubling, so without the limit of 8 its level would have no end.
    const Case cases[] = {
        { F::millisecs, ms,     1800.0,   ms },
        { F::millisecs, ms,     3600.0,   ms + 1 },
        { F::millisecs, ms,     5400.0,   ms },
        { F::millisecs, ms,     14400.0,  ms + 3 },
        { F::millisecs, ms - 1, 3600.0,   ms + 1 },     // from a finer grid too
        { F::millisecs, ms - 1, 900.0,    ms - 1 },     // the control: below the table's top
        { F::millisecs, ms,     0.0,      ms + 8 },     // every doubling: the most counted
        { F::barsBeats, bars,   2048.0,   bars },
        { F::barsBeats, bars,   4096.0,   bars + 1 },
        { F::barsBeats, bars,   16384.0,  bars + 3 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.format) + " at " + juce::String (c.time));
        EXPECT_EQ (SnapGrid::findCoarsestLevelAt ({ c.format, c.level }, seq, false, c.time).level, c.result);
    }
}

// Labels count bars and beats from 1 and show no more detail than the line needs. 2.25 s is beat
// 4.5, half a beat into bar 2, hence 480 of 960 ticks. In frames, 1.2 s is one second and 0.2 * 25
// = 5 frames. The five-minute text comes from juce::RelativeTime itself, so its wording is not
// fixed here.
TEST (SnapGrid, LabelsGridLines)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;

    struct Case { F format; int level; double time; juce::String text; };
    const Case cases[] = {
        { F::barsBeats, 7,  0.0,   "Bar 1" },
        { F::barsBeats, 7,  2.25,  "2|1|480" },
        { F::barsBeats, 9,  2.5,   "2|2" },
        { F::barsBeats, 10, 4.0,   "Bar 3" },
        { F::millisecs, 2,  0.0,   "0" },
        { F::millisecs, 2,  65.25, "1:05:250" },
        { F::millisecs, 5,  65.25, "1:05" },
        { F::millisecs, 10, 300.0, juce::RelativeTime (300.0).getDescription ("0") },
        { F::fps25,     1,  1.2,   "0:01:05" },
        { F::fps25,     3,  62.0,  "1:02" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (SnapGrid::getGridLineText ({ c.format, c.level }, seq, c.time), c.text);
    }
}

// The iterator starts on the line at or before the given time: 0.9 goes back to 0.5, though 1.0 is
// nearer. The first next() therefore returns the first line after the start.
TEST (SnapGridIterator, WalksLinesAndMarksBarLines)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;

    SnapGridIterator it (seq, F::barsBeats, 9, 0.9);
    EXPECT_DOUBLE_EQ (it.getCurrentTime(), 0.5);

    const double times[] = { 1.0, 1.5, 2.0, 2.5 };
    const char* texts[] = { "1|3", "1|4", "Bar 2", "2|2" };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (it.next(), times[i], 1.0e-9);
        EXPECT_EQ (it.getCurrentLineText(), juce::String (texts[i]));
    }
}

// A caller that loops until next() passes an end time would never finish if a step returned the
// same time twice. Very fine and very coarse levels are walked across a tempo change at beat 4 and
// a signature change at beat 6.
TEST (SnapGridIterator, AlwaysMovesForward)
{
    struct Case { F format; int level; bool triplets; double start; };
    const Case cases[] = {
        { F::barsBeats, 0,  false, -1.0 },
        { F::barsBeats, 5,  true,  0.0 },
        { F::barsBeats, 14, false, 3.0 },
        { F::millisecs, 0,  false, 10.0 },
        { F::fps30,     0,  false, 0.5 },
        { F::fps24,     12, false, 0.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ((int) c.format * 100 + c.level);
        // A new host for each case, because the lines below change its tempo map.
        TempoTestHost host;
        host.tempoSequence.getTimeSig (0)->triplets = c.triplets;
        host.tempoSequence.getTempo (0)->curve = 0.0f;
        host.addTempo (4, 77.0, 0.3f);
        host.addTimeSig (6, 5, 8, c.triplets);

        SnapGridIterator it (host.tempoSequence, c.format, c.level, c.start);
        auto previous = it.getCurrentTime();

        for (int i = 0; i < 500; ++i)
        {
            auto t = it.next();
            // ASSERT leaves the test at the first step that fails to advance, so one stuck
            // iterator does not report up to 500 failures.
            ASSERT_GT (t, previous) << i;
            previous = t;
        }
    }
}
