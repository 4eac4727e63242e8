/*
 * Checks how times are written as bars, beats and ticks or as timecode, how they are split into
 * display parts and how one part is replaced, and how typed time signatures are read. Tables of
 * inputs and expected results drive most tests, on a fresh host of 120 bpm in 4/4 unless a test
 * changes it. Parts are numbered from the smallest unit up, and the tests for splitting, setting
 * and layout share that numbering.
 */
#include "fervaline_TempoTestHost.h"

#include <fervaline_engine/model/tempo/fervaline_TimeText.h>
#include <gtest/gtest.h>

using namespace fervaline_engine;
using fervaline_test::TempoTestHost;

TEST (TimeText, BarsBeatsTicksAsPositionAndLength)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;

    struct Case { double time; bool isLength; const char* text; };
    // A beat has 960 ticks. 2.25 s are 4.5 beats, or one whole bar and half a beat: a position
    // counts bars and beats from 1 and reads 2|1|480, a length counts from 0 and reads 1|0|480. At
    // -0.5 s the position is the fourth beat of the bar before the first, while the length is one
    // beat with a minus sign.
    const Case cases[] = {
        { 0.0,        false, "1|1|000" },
        { 2.25,       false, "2|1|480" },
        { 2.25,       true,  "1|0|480" },
        { 0.0,        true,  "0|0|000" },
        { 0.5,        true,  "0|1|000" },
        { 0.5 - 1e-7, false, "1|2|000" },    // a rounding error before a tick shows that tick
        { -0.5,       false, "-0|4|000" },
        { -0.5,       true,  "-0|1|000" },
        { -2.25,      true,  "-1|0|480" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.time) + (c.isLength ? " length" : " position"));
        EXPECT_EQ (getTimeText (TimeDisplayFormat::barsBeats, seq, c.isLength, c.time), juce::String (c.text));
    }
}

TEST (TimeText, TimecodesWithMillisecondsAndFrames)
{
    struct Case { double time; int subdivisions; const char* text; };
    // The last field is the fraction times the subdivisions: 0.48 x 25 gives frame 12. Rounding
    // carries upwards, so 59.9996 s becomes a full minute. With 0 subdivisions the field is left
    // out and 3599.99 s stays at 59:59. Hours appear only from 3600 s on.
    const Case cases[] = {
        { 65.25,    1000, "1:05:250" },
        { 3725.48,  25,   "01:02:05:12" },
        { -2.0,     1000, "-0:02:000" },
        { 59.9996,  1000, "1:00:000" },
        { 0.0,      24,   "0:00:00" },
        { 1.5,      30,   "0:01:15" },
        { 3599.99,  0,    "59:59" },
        { 3600.0,   0,    "01:00:00" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.time);
        EXPECT_EQ (formatTimecode (c.time, c.subdivisions), juce::String (c.text));
    }

    TempoTestHost host;
    EXPECT_EQ (getTimeText (TimeDisplayFormat::fps25, host.tempoSequence, false, 3725.48), "01:02:05:12");
    EXPECT_EQ (getTimeText (TimeDisplayFormat::millisecs, host.tempoSequence, false, 65.25), "1:05:250");
}

TEST (TimeText, SplitsIntoDisplayParts)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;

    struct Case { TimeDisplayFormat format; bool isLength; double time; const char* parts[4]; };
    // Part 0 is the frame, millisecond or tick, and the largest unit comes last; bars and beats
    // leave the fourth part empty. A negative time is split like its positive twin, with the minus
    // on the largest part: -2.25 s gives the parts of 2.25 s with bar -2.
    const Case cases[] = {
        { TimeDisplayFormat::fps25,     false, 3725.5,  { "12", "05", "02", "01" } },
        { TimeDisplayFormat::millisecs, false, 65.25,   { "250", "05", "01", "00" } },
        { TimeDisplayFormat::millisecs, false, -65.25,  { "250", "05", "01", "-00" } },
        { TimeDisplayFormat::barsBeats, false, 2.25,    { "480", "1", "2", "" } },
        { TimeDisplayFormat::barsBeats, true,  2.25,    { "480", "0", "1", "" } },
        { TimeDisplayFormat::barsBeats, false, -2.25,   { "480", "1", "-2", "" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.time);
        std::array<juce::String, 4> parts;
        splitTimeIntoDisplayParts (c.format, seq, c.isLength, parts, c.time);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (parts[(size_t) i], juce::String (c.parts[i])) << "part " << i;
    }
}

TEST (TimeText, SetsOneDisplayPart)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;

    struct Case { TimeDisplayFormat format; double time; int part; int value; bool isLength; double result; };
    // The other parts keep their values. 90 s is 1:30, and seconds of 75 wrap to 15, giving 1:15
    // or 75 s. Minutes of 3 at -90 s keep the sign and give -3:30, or -210 s. In bars, 2.25 s is
    // bar 2, beat 1, tick 480; tick 240 is a quarter of a 0.5 s beat, so 2.125 s.
    const Case cases[] = {
        { TimeDisplayFormat::millisecs, 90.0,    1, 75,   false, 75.0 },     // seconds wrap modulo 60
        { TimeDisplayFormat::millisecs, 90.0,    3, -2,   false, 90.0 },     // no negative hours
        { TimeDisplayFormat::millisecs, 90.0,    3, 2,    false, 7290.0 },
        { TimeDisplayFormat::millisecs, 90.25,   0, 500,  false, 90.5 },
        { TimeDisplayFormat::millisecs, -90.0,   2, 3,    false, -210.0 },
        { TimeDisplayFormat::fps25,     10.0,    0, 5,    false, 10.2 },
        { TimeDisplayFormat::barsBeats, 2.25,    0, 240,  false, 2.125 },    // ticks
        { TimeDisplayFormat::barsBeats, 2.25,    1, 3,    false, 3.25 },     // beat 3 of bar 2
        { TimeDisplayFormat::barsBeats, 2.25,    2, 4,    false, 6.25 },     // bar 4
        { TimeDisplayFormat::barsBeats, 2.25,    2, 0,    true,  0.25 },     // 0 bars long
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.time) + " part " + juce::String (c.part) + " = " + juce::String (c.value));
        EXPECT_NEAR (setTimeDisplayPart (c.format, c.time, seq, c.part, c.value, c.isLength), c.result, 1.0e-9);
    }
}

TEST (TimeText, FieldLayoutTables)
{
    TempoTestHost host;
    auto& seq = host.tempoSequence;
    // Beat 8 is a bar line of 4/4, so 7/8 takes over there at once. Time 0 below still sees 4/4,
    // and 100 s sees 7/8.
    host.addTimeSig (8, 7, 8);

    using F = TimeDisplayFormat;
    EXPECT_EQ (getNumDisplayParts (F::barsBeats), 3);
    EXPECT_EQ (getNumDisplayParts (F::fps30), 4);
    EXPECT_EQ (getDisplayPartSeparator (F::barsBeats, 1), ",");
    EXPECT_EQ (getDisplayPartSeparator (F::millisecs, 0), ".");
    EXPECT_EQ (getDisplayPartSeparator (F::millisecs, 1), ":");
    EXPECT_EQ (getDisplayPartSeparator (F::fps24, 0), ":");

    struct Case { F format; int digits[4]; int digitsWide[4]; int maxima[4]; };
    // The largest frame is one less than the rate, and the largest tick is 959. Only the hours of
    // the frame formats gain a digit when the last argument is true. Bars and beats have three
    // parts, yet the tables give an answer for part 3 as well.
    const Case cases[] = {
        { F::millisecs, { 3, 2, 2, 2 }, { 3, 2, 2, 2 }, { 999, 59, 59, 48 } },
        { F::barsBeats, { 3, 2, 4, 4 }, { 3, 2, 4, 4 }, { 959, 4, 999, 9999 } },
        { F::fps24,     { 2, 2, 2, 2 }, { 2, 2, 2, 3 }, { 23, 59, 59, 48 } },
        { F::fps25,     { 2, 2, 2, 2 }, { 2, 2, 2, 3 }, { 24, 59, 59, 48 } },
        { F::fps30,     { 2, 2, 2, 2 }, { 2, 2, 2, 3 }, { 29, 59, 59, 48 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ((int) c.format);

        for (int part = 0; part < 4; ++part)
        {
            EXPECT_EQ (getNumDisplayPartDigits (c.format, part, false), c.digits[part]) << part;
            EXPECT_EQ (getNumDisplayPartDigits (c.format, part, true), c.digitsWide[part]) << part;
            EXPECT_EQ (getMaxDisplayPartValue (c.format, seq, part, false, 0.0), c.maxima[part]) << part;
        }
    }

    // The beat part follows the time signature in force; a duration counts from 0.
    EXPECT_EQ (getMaxDisplayPartValue (F::barsBeats, seq, 1, true, 0.0), 3);
    // Seven beats to the bar are numbered 1 to 7 in a position and 0 to 6 in a duration.
    EXPECT_EQ (getMaxDisplayPartValue (F::barsBeats, seq, 1, false, 100.0), 7);
    EXPECT_EQ (getMaxDisplayPartValue (F::barsBeats, seq, 1, true, 100.0), 6);
}

//==============================================================================
TEST (TimeSigSetting, ReadsTypedSignatures)
{
    struct Case { const char* text; const char* name; };
    const Case cases[] = {
        { "7/8",      "7/8" },
        { "7",        "4/4" },      // no "/": nothing changes
        { " 3 / 4 ",  "3/4" },
        { "0/0",      "1/1" },      // limited, never a bar of no length
        { "a/b",      "4/4" },      // no numbers: refused
        { "12x/16y",  "12/16" },    // leading digits
        { "4/0",      "4/1" },
        { "99999999999/4", "256/4" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A new host for each row, so that a refused text shows the default 4/4 and not what the
        // previous row left.
        TempoTestHost host;
        auto* sig = host.tempoSequence.getTimeSig (0);
        sig->setStringTimeSig (c.text);
        EXPECT_EQ (sig->getName(), juce::String (c.name));

        host.tempoSequence.rebuildSections();
        // Even the limits must give a usable bar: at 256/4, bar 3 plus half a beat is beat 768.5,
        // or 384.25 s.
        auto t = host.tempoSequence.barsBeatsToTime (3, 0.5);
        EXPECT_TRUE (std::isfinite (t));
        EXPECT_GT (t, 0.0);
    }
}
