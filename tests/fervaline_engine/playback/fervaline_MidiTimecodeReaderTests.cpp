/*
 * Feeds hand-made timecode messages and machine control commands to a MidiTimecodeReader and
 * checks what it asks of a transport that keeps a log of its calls. Times, drift and speed
 * compensation are read straight after a message, while transport calls are awaited by running the
 * message loop. The fixture gives each test a fresh Edit, play head, input port and reader. The
 * log is in call order, so tests that reuse the transport clear it before the next command.
 */
#include "../model/fervaline_EditTestSupport.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/model/tempo/fervaline_TimeText.h"
#include "fervaline_engine/playback/fervaline_MidiTimecodeReader.h"
#include "fervaline_engine/playback/fervaline_PlayHead.h"
#include "fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h"

#include <cmath>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** Notes what the reader asks of it. */
    struct NotingTransport  : public MidiTimecodeReader::Transport
    {
        // Only play, record and stop change the play state; the winding steps are just logged.
        // Positions are logged with three decimals, so tests can compare them as text without
        // rounding trouble.
        bool isPlaying() override               { return playing; }
        void play() override                    { playing = true; calls.add ("play"); }
        void record() override                  { playing = true; calls.add ("record"); }
        void stop() override                    { playing = false; calls.add ("stop"); }
        void setPosition (double t) override    { position = t; calls.add ("at " + juce::String (t, 3)); }
        void fastForwardOneStep() override      { calls.add ("ff"); }
        void rewindOneStep() override           { calls.add ("rew"); }

        bool playing = false;
        double position = 0.0;
        juce::StringArray calls;
    };

    /** The eight quarter frames of one code. */
    std::vector<juce::MidiMessage> quarterFrames (int h, int m, int s, int f, int rateType)
    {
        // Each field is sent as a low and a high nibble: frame 20 gives 4 and then 1. The last
        // piece holds the fifth bit of the hour in bit 0 and the rate type above it, so hour 1
        // with rate type 1 ends in 2.
        const int values[] = { f & 15, f >> 4, s & 15, s >> 4, m & 15, m >> 4, h & 15, ((h >> 4) & 1) | (rateType << 1) };
        std::vector<juce::MidiMessage> out;

        // The piece number goes into the upper half of the data byte, so piece 7 with value 2 is
        // sent as 0x72.
        for (int piece = 0; piece < 8; ++piece)
            out.push_back (juce::MidiMessage (0xf1, (piece << 4) | values[piece]));

        return out;
    }

    juce::MidiMessage fullFrame (int h, int m, int s, int f, int rateType)
    {
        // The rate type shares a byte with the hour, from bit 5 up: hour 1 with rate type 1 is
        // 0x21.
        const juce::uint8 d[] = { 0xf0, 0x7f, 0x7f, 0x01, 0x01, (juce::uint8) ((rateType << 5) | h),
                                  (juce::uint8) m, (juce::uint8) s, (juce::uint8) f, 0xf7 };
        return juce::MidiMessage (d, 10);
    }
}

class MidiTimecodeReaderTest  : public EditTest
{
protected:
    std::unique_ptr<Edit> edit;
    PlayHead playHead;
    NotingTransport* transport = nullptr;
    std::unique_ptr<PhysicalMidiInputDevice> port;
    std::unique_ptr<MidiTimecodeReader> reader;

    void SetUp() override
    {
        EditTest::SetUp();
        edit = openEdit ("<EDIT/>");
        port = std::make_unique<PhysicalMidiInputDevice> ("Sync", 0);
        makeReader();
    }

    void TearDown() override
    {
        // The reader goes first because it was built on a reference to the Edit and a raw pointer
        // to the port.
        reader.reset();
        port.reset();
        edit.reset();
        EditTest::TearDown();
    }

    void makeReader()
    {
        auto t = std::make_unique<NotingTransport>();
        // The pointer is taken before the reader becomes the owner, and is valid for as long as
        // that reader lives.
        transport = t.get();
        reader = std::make_unique<MidiTimecodeReader> (*edit, playHead, std::move (t), port.get());
    }

    void send (const std::vector<juce::MidiMessage>& messages)
    {
        for (auto& m : messages)
            EXPECT_TRUE (reader->handleMTCMessage (m));
    }
};

TEST_F (MidiTimecodeReaderTest, QuarterFramesStartAStoppedTransportAndSilenceStopsItAtTheLastCode)
{
    // The silence is measured on a clock of the test's: on the real one, a loaded machine that
    // held the test back between two cycles made a silence of its own.
    double nowMs = 1000.0;
    reader->getMillisecondCounter = [&nowMs] { return nowMs; };

    send (quarterFrames (0, 0, 10, 0, 1));
    ASSERT_TRUE (pumpUntil ([this] { return transport->playing; }, 2000));

    // Just after the start the wait is 200 ms.
    nowMs += 150.0;
    // 150 ms is past the normal limit of 100 ms, so this passes only through the longer wait after
    // a start.
    reader->runTimerCheckForTests();
    EXPECT_TRUE (transport->playing);

    // While they keep coming it plays on, the reader's own timer checking meanwhile.
    for (int f = 2; f <= 20; f += 2)
    {
        nowMs += 20.0;
        send (quarterFrames (0, 0, 10, f, 1));
        pumpFor (20);
        reader->runTimerCheckForTests();
    }

    EXPECT_TRUE (transport->playing);

    // Then 100 ms: silent for less it plays on, for longer it stops.
    nowMs += 99.0;
    reader->runTimerCheckForTests();
    EXPECT_TRUE (transport->playing);
    // The silence is now 99 + 2 = 101 ms, just over the limit.
    nowMs += 2.0;
    reader->runTimerCheckForTests();
    ASSERT_FALSE (transport->playing);
    // 00:00:10:20 at 25 fps, plus the two frames the cycle spans.
    EXPECT_EQ (transport->calls[transport->calls.size() - 1], "at 10.880");
    // The stop comes before the move, so the transport is at rest when it is placed on the last
    // code.
    EXPECT_EQ (transport->calls[transport->calls.size() - 2], "stop");
}

TEST_F (MidiTimecodeReaderTest, DriftJumpsBeyondTwoSecondsOrCompensatesASteadyOffset)
{
    // A code 10 s from the stopped play head at 0: jump.
    send (quarterFrames (0, 0, 10, 0, 1));
    pumpUntil ([this] { return transport->calls.contains ("at 10.080"); }, 2000);
    EXPECT_TRUE (transport->calls.contains ("at 10.080"));
    EXPECT_EQ (reader->getDriftCount(), 0);

    // A steady 60 ms ahead of the play head: +1 % for the one cycle after 51.
    playHead.setPosition (10.02);
    std::vector<int> speeds;

    for (int cycle = 1; cycle <= 53; ++cycle)
    {
        send (quarterFrames (0, 0, 10, 0, 1));
        speeds.push_back (reader->getSpeedCompensation());
    }

    // Index 49 is the 50th cycle. The correction shows at the 51st and is gone at the 52nd, so one
    // offset gives a single nudge: 52 of the 53 readings are 0.
    EXPECT_EQ (speeds[49], 0);
    EXPECT_EQ (speeds[50], 1);
    EXPECT_EQ (speeds[51], 0);
    EXPECT_EQ (std::count (speeds.begin(), speeds.end(), 0), 52);

    // Control: behind it gives −1.
    playHead.setPosition (10.14);
    speeds.clear();

    for (int cycle = 1; cycle <= 51; ++cycle)
    {
        send (quarterFrames (0, 0, 10, 0, 1));
        speeds.push_back (reader->getSpeedCompensation());
    }

    EXPECT_EQ (std::count (speeds.begin(), speeds.end(), -1), 1);
    EXPECT_EQ (std::count (speeds.begin(), speeds.end(), 1), 0);
}

TEST_F (MidiTimecodeReaderTest, IgnoringHoursGivesTheSamePosition)
{
    struct Case { bool ignore; double expected; };

    // A full frame gives the code itself, while a quarter frame cycle adds its two frames, 0.08 s.
    // Hour 1 counts for 3600 s unless the port ignores hours, and that switch takes effect on the
    // next message.
    for (auto c : { Case { true, 10.0 }, Case { false, 3610.0 } })
    {
        SCOPED_TRACE (c.ignore);
        port->setIgnoringHours (c.ignore);
        send ({ fullFrame (1, 0, 10, 0, 1) });
        EXPECT_DOUBLE_EQ (reader->getLastEditTime(), c.expected);
        send (quarterFrames (1, 0, 10, 0, 1));
        EXPECT_DOUBLE_EQ (reader->getLastEditTime(), c.expected + 0.08);
    }

    // The Edit's offset is taken off.
    edit->setMidiTimecodeOffset (2.5);
    reader->refreshSettings();
    port->setIgnoringHours (true);
    send ({ fullFrame (0, 0, 10, 0, 1) });
    // 10 s of code less the offset of 2.5 s.
    EXPECT_DOUBLE_EQ (reader->getLastEditTime(), 7.5);
}

TEST_F (MidiTimecodeReaderTest, AFullFrameMovesAStoppedTransportWithoutStartingIt)
{
    send ({ fullFrame (0, 1, 2, 15, 0) });   // 24 fps
    // 1 min 2 s is 62 s, and 15 frames of 24 add 0.625 s.
    ASSERT_TRUE (pumpUntil ([this] { return transport->calls.contains ("at 62.625"); }, 2000));
    EXPECT_FALSE (transport->playing);
    EXPECT_FALSE (transport->calls.contains ("play"));

    // Control: other messages are not timecode.
    EXPECT_FALSE (reader->handleMTCMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)));
    // The header matches a full frame, but the message ends after the hour byte.
    const juce::uint8 shortFrame[] = { 0xf0, 0x7f, 0x7f, 0x01, 0x01, 0x20, 0xf7 };
    EXPECT_FALSE (reader->handleMTCMessage (juce::MidiMessage (shortFrame, 7)));
}

TEST_F (MidiTimecodeReaderTest, MachineControlCommandsAndLocate)
{
    struct Case { int command; const char* call; bool playingAfter; };
    // The order matters, as the play state carries over from case to case: command 9 plays after
    // the 7 that stopped, and the second 9 stops what the first began.
    const Case cases[] =
    {
        { 2, "play", true }, { 1, "stop", false }, { 3, "play", true }, { 7, "stop", false },
        { 9, "play", true }, { 9, "stop", false }, { 6, "record", true }, { 1, "stop", false },
        { 4, "ff", false }, { 5, "rew", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.command);
        transport->calls.clear();
        reader->handleMMCCommand (c.command);
        ASSERT_TRUE (pumpUntil ([&] { return ! transport->calls.isEmpty(); }, 2000));
        EXPECT_EQ (transport->calls[0], c.call);
        EXPECT_EQ (transport->playing, c.playingAfter);
    }

    transport->calls.clear();
    // Play is sent right behind it, so waiting for play also shows that the first command left no
    // call in the log.
    reader->handleMMCCommand (0x44);    // not a command here
    reader->handleMMCCommand (2);
    ASSERT_TRUE (pumpUntil ([&] { return ! transport->calls.isEmpty(); }, 2000));
    EXPECT_EQ (transport->calls.joinIntoString (","), "play");

    struct Goto { TimeDisplayFormat format; double expected; };

    // Frame 12 is 12/25 = 0.48 s, 12/30 = 0.4 s and, for a format without frames, 12/24 = 0.5 s
    // after 62 s.
    for (auto g : { Goto { TimeDisplayFormat::fps25, 62.48 }, Goto { TimeDisplayFormat::fps30, 62.4 },
                    Goto { TimeDisplayFormat::barsBeats, 62.5 } })
    {
        edit->setTimecodeFormat (g.format);
        transport->calls.clear();
        reader->handleMMCGoto (0, 1, 2, 12);
        ASSERT_TRUE (pumpUntil ([&] { return ! transport->calls.isEmpty(); }, 2000));
        EXPECT_EQ (transport->calls[0], "at " + juce::String (g.expected, 3));
    }
}

TEST_F (MidiTimecodeReaderTest, QuarterFramesOutOfOrderOrMissingStayInRange)
{
    // The fixed seed repeats the same message order in each run. The range checks are asserts, so
    // the first bad time ends the test.
    juce::Random random (44);

    for (int i = 0; i < 4000; ++i)
    {
        EXPECT_TRUE (reader->handleMTCMessage (juce::MidiMessage (0xf1, random.nextInt (128))));
        const auto t = reader->getLastTime();
        ASSERT_TRUE (std::isfinite (t));
        ASSERT_GE (t, 0.0);
        ASSERT_LT (t, 48 * 3600.0);
    }

    // A cycle with its pieces reversed still completes at piece 7 once the rest are in.
    auto frames = quarterFrames (0, 0, 30, 0, 3);
    // Piece 7 keeps its place at the end. The seven before it replace what the random messages
    // left behind, so the old pieces can't leak into this code.
    std::reverse (frames.begin(), frames.end() - 1);
    send (frames);
    EXPECT_NEAR (reader->getLastTime(), 30.0 + 2.0 / 30.0, 1.0e-9);
}

} // namespace fervaline_test
