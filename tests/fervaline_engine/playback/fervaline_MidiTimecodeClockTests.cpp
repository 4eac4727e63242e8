#include "support/fervaline_TestSupport.h"
#include "fervaline_engine/model/tempo/fervaline_TempoTestHost.h"
#include "fervaline_engine/playback/fervaline_MidiTCHandler.h"
#include "fervaline_engine/playback/fervaline_MidiClockHandler.h"

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    juce::String hexOfTimecodeMessages (const juce::Array<juce::MidiMessage>& messages)
    {
        juce::StringArray parts;

        for (auto& m : messages)
            parts.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));

        return parts.joinIntoString (" ");
    }

    /** Quarter frames of a steady play from start to end in blocks of the given length. */
    juce::Array<juce::MidiMessage> playTimecode (MidiTCHandler& tc, double start, double end, double block)
    {
        juce::Array<juce::MidiMessage> all, block1;
        tc.addMessages (true, false, 0.0, block1, start, start + block);     // the start: one full frame

        for (auto t = start; t < end - 1.0e-9; t += block)
        {
            juce::Array<juce::MidiMessage> messages;
            tc.addMessages (true, false, 0.0, messages, t, t + block);

            for (auto& m : messages)
                all.add (m.withTimeStamp (m.getTimeStamp() + t));
        }

        return all;
    }
}

//==============================================================================
TEST (MidiTimecodeOutput, TheTableOfRatesPiecesAndFullFrames)
{
    struct Case
    {
        const char* what;
        int fps;
        double offset, cursor;
        bool playing, dragging;
        double start, end;
        const char* expected;
    };

    // The first call changes state: one full frame, at the window's start while playing and
    // at the cursor otherwise.
    const Case cases[] = {
        { "start at 1:00:00:00, 25 fps",  25, 0.0,   0.0, true,  false, 3600.0,  3600.01,  "f07f7f0101 21 000000 f7" },
        { "30 fps at 17 hours",           30, 0.0,   0.0, true,  false, 61200.0, 61200.01, "f07f7f0101 71 000000 f7" },
        { "24 fps dragging at 61.5 s",    24, 0.0,  61.5, false, true,  0.0,     0.01,     "f07f7f0101 00 01010c f7" },
        { "negative time plus offset",    25, -10.0, 0.0, true,  false, 3.0,     3.01,     "f07f7f0101 20 000000 f7" },
        { "stopped from the start",       25, 0.0,   5.0, false, false, 0.0,     0.01,     "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MidiTCHandler tc;
        tc.reset (c.fps, c.offset);
        juce::Array<juce::MidiMessage> messages;
        tc.addMessages (c.playing, c.dragging, c.cursor, messages, c.start, c.end);
        EXPECT_EQ (hexOfTimecodeMessages (messages), juce::String (c.expected).removeCharacters (" "));
    }
}

TEST (MidiTimecodeOutput, QuarterFramesCarryPiecesRatesAndTheHoursBit)
{
    {
        SCOPED_TRACE ("25 fps at 3600 s: piece 0 with value 0, stamped at the window's start");
        MidiTCHandler tc;
        tc.reset (25, 0.0);
        juce::Array<juce::MidiMessage> first, messages;
        tc.addMessages (true, false, 0.0, first, 3600.0, 3600.01);
        tc.addMessages (true, false, 0.0, messages, 3600.0, 3600.01);
        EXPECT_EQ (hexOfTimecodeMessages (messages), "f100");
        ASSERT_EQ (messages.size(), 1);
        EXPECT_EQ (messages[0].getTimeStamp(), 0.0);
    }

    {
        SCOPED_TRACE ("30 fps: 120 quarter frames a second, piece 7 = 6 + the fifth hours bit");
        MidiTCHandler tc;
        tc.reset (30, 0.0);
        EXPECT_DOUBLE_EQ (tc.getQuarterFrameLength(), 1.0 / 120.0);
        auto messages = playTimecode (tc, 17 * 3600.0, 17 * 3600.0 + 1.0, 0.01);
        EXPECT_NEAR (messages.size(), 120, 1);

        juce::StringArray piece7;

        for (auto& m : messages)
            if ((m.getRawData()[1] >> 4) == 7)
                piece7.addIfNotAlreadyThere (juce::String::toHexString (m.getRawData(), 2, 0));

        EXPECT_EQ (piece7.joinIntoString (","), "f177");
    }

    {
        SCOPED_TRACE ("24 fps puts no rate bits in piece 7");
        MidiTCHandler tc;
        tc.reset (24, 0.0);
        auto messages = playTimecode (tc, 0.0, 0.5, 0.01);

        for (auto& m : messages)
            if ((m.getRawData()[1] >> 4) == 7)
                EXPECT_EQ (m.getRawData()[1], 0x70);
    }
}

TEST (MidiTimecodeOutput, StoppingSendsOneFullFrameAndDraggingAtMostOneEvery50ms)
{
    MidiTCHandler tc;
    tc.reset (25, 0.0);
    auto played = playTimecode (tc, 10.0, 10.2, 0.01);
    ASSERT_FALSE (played.isEmpty());

    juce::Array<juce::MidiMessage> stop, after;
    tc.addMessages (false, false, 12.0, stop, 10.2, 10.21);
    EXPECT_EQ (hexOfTimecodeMessages (stop), "f07f7f010120000c00f7");
    tc.addMessages (false, false, 12.0, after, 10.2, 10.21);
    tc.addMessages (false, false, 13.0, after, 10.2, 10.21);
    EXPECT_TRUE (after.isEmpty()) << hexOfTimecodeMessages (after);

    // Dragging for 300 ms with a cursor that moves every millisecond, on a clock of the test's:
    // on the real one, a loaded machine's late calls decided what the count could be.
    juce::uint32 nowMs = 1000;
    tc.getMillisecondCounter = [&nowMs] { return nowMs; };
    juce::Array<juce::MidiMessage> dragged;
    std::vector<juce::uint32> sentAt;

    for (int ms = 0; ms < 300; ++ms, ++nowMs)
    {
        const auto before = dragged.size();
        tc.addMessages (false, true, 20.0 + ms * 0.001, dragged, 0.0, 0.01);

        if (dragged.size() > before)
            sentAt.push_back (nowMs - 1000);
    }

    // One for the state change, then one as each 50 ms have passed.
    EXPECT_EQ (sentAt, (std::vector<juce::uint32> { 0, 51, 102, 153, 204, 255 }));

    for (auto& m : dragged)
        EXPECT_EQ (m.getRawDataSize(), 10);
}

TEST (MidiTimecodeOutput, QuarterFramesAcrossAMinuteRolloverDecodeMonotonically)
{
    // With an offset of half a second, second boundaries fall inside the cycles.
    MidiTCHandler tc;
    tc.reset (25, 0.5);
    auto messages = playTimecode (tc, 59.0, 61.0, 0.01);
    ASSERT_EQ (messages.size(), 200);

    juce::String bytes;

    for (auto& m : messages)
        bytes << juce::String::toHexString (m.getRawData(), 2, 0);

    // mido parses the bytes and a receiver assembles the eight pieces of each cycle from piece 0.
    const char* script = R"(
import sys, mido
parser = mido.Parser()
parser.feed(bytes.fromhex(sys.argv[1]))
pieces, times = {}, []
for m in parser:
    assert m.type == 'quarter_frame', m
    if m.frame_type == 0:
        pieces = {}
    pieces[m.frame_type] = m.frame_value
    if m.frame_type == 7 and len(pieces) == 8:
        frames = pieces[0] | (pieces[1] << 4)
        seconds = pieces[2] | (pieces[3] << 4)
        minutes = pieces[4] | (pieces[5] << 4)
        hours = pieces[6] | ((pieces[7] & 1) << 4)
        times.append(((hours * 60 + minutes) * 60 + seconds) * 25 + frames)
steps = sorted(set(b - a for a, b in zip(times, times[1:])))
print(len(times), steps, times[0], times[-1])
)";

    int exitCode = -1;
    auto output = fervaline_test::runProgram ({ "/usr/bin/python3", "-c", script, bytes }, exitCode);
    EXPECT_EQ (exitCode, 0) << output;

    // 24 whole cycles (two frames each) from 00:00:59:13 to 00:01:01:09, every step two frames.
    EXPECT_EQ (output.trim(), "24 [2] 1488 1534");
}

//==============================================================================
TEST (MidiClockOutput, StartContinueJumpAndStop)
{
    fervaline_test::TempoTestHost host;     // 120 bpm, 4/4: 48 clocks a second

    struct Case
    {
        const char* what;
        double start, length;
        bool recording;
        const char* expectedStart;
    };

    const Case cases[] = {
        { "start at 0: SPP 0, start, then clocks",              0.0,  0.1, false, "f20000 fa f8 f8 f8 f8 f8" },
        { "start at 1.5 quarter notes: continue at clock 48",   0.75, 0.3, false, "f20800 fb f8 f8 f8" },
        { "recording starts with start, not continue",          0.75, 0.3, true,  "f20800 fa f8 f8 f8" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MidiClockHandler clock;
        clock.reset (&host.tempoSequence);
        juce::Array<juce::MidiMessage> messages;
        clock.addMessages (true, c.recording, messages, c.start, c.length);
        EXPECT_EQ (hexOfTimecodeMessages (messages), juce::String (c.expectedStart));
    }

    MidiClockHandler clock;
    clock.reset (&host.tempoSequence);
    juce::Array<juce::MidiMessage> first, next, jumped, stopped, idle;
    clock.addMessages (true, false, first, 0.75, 0.3);
    ASSERT_EQ (first.size(), 5);
    EXPECT_NEAR (first[2].getTimeStamp(), 0.25, 1.0e-9) << "clock 48 is at quarter note 2, 1 s";

    clock.addMessages (true, false, next, 1.05, 0.1);
    EXPECT_EQ (hexOfTimecodeMessages (next), "f8 f8 f8 f8 f8") << "a continuous block sends clocks only";

    clock.addMessages (true, false, jumped, 0.25, 0.3);
    EXPECT_TRUE (hexOfTimecodeMessages (jumped).startsWith ("f20400 fb f8")) << hexOfTimecodeMessages (jumped);

    clock.addMessages (false, false, stopped, 0.55, 0.1);
    clock.addMessages (false, false, idle, 0.65, 0.1);
    EXPECT_EQ (hexOfTimecodeMessages (stopped), "fc");
    EXPECT_TRUE (idle.isEmpty());

    MidiClockHandler noEdit;
    noEdit.reset ((const TempoSequence*) nullptr);
    noEdit.addMessages (true, false, idle, 0.0, 0.1);
    EXPECT_TRUE (idle.isEmpty()) << "without a tempo sequence nothing plays";
}

TEST (MidiClockOutput, ASteadyPlayInBlocksSendsEachClockOnceAtItsTime)
{
    fervaline_test::TempoTestHost host;     // 120 bpm: a clock every 1000 frames at 48 kHz
    // From 1 s (a continue at clock 48): there the windows' times round so that a clock on a
    // block boundary lies a hair inside the block before as well as the one after.
    const double rate = 48000.0, from = 1.0, seconds = 4.0;

    // Block lengths in frames: one whose boundary meets a clock every 32000 frames, one whose
    // every boundary does, and a block longer than 0.4 quarter notes (0.2 s).
    for (int frames : { 256, 1000, 12000 })
    {
        SCOPED_TRACE (frames);
        MidiClockHandler clock;
        clock.reset (&host.tempoSequence);
        std::vector<double> times;
        juce::String others;

        for (juce::int64 n = 0; (double) (n * frames) < seconds * rate; ++n)
        {
            // Windows that meet end to end, their times reckoned from the frame count.
            const auto start = from + (double) (n * frames) / rate, end = from + (double) ((n + 1) * frames) / rate;
            juce::Array<juce::MidiMessage> messages;
            clock.addMessages (true, false, messages, start, end - start);

            for (auto& m : messages)
            {
                if (m.getRawData()[0] == 0xf8)
                    times.push_back (start + m.getTimeStamp());
                else
                    others << juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0) << " ";
            }
        }

        EXPECT_EQ (others, "f20800 fb ") << "one song position and continue, no jump";
        ASSERT_EQ (times.size(), (size_t) (seconds * 48.0));

        for (size_t i = 0; i < times.size(); ++i)
            ASSERT_NEAR (times[i], from + (double) i / 48.0, 1.0e-9) << "clock " << i;
    }
}
