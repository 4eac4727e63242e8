/*
 * Runs the device manager against real JACK servers and checks the device it opens, the wave lists
 * it builds and the blocks it passes on. Two tests use the server named by getTestServerName() and
 * are skipped without one, one starts a server with four ports each way, and one points at a
 * server name that does not exist. Where blocks matter, a RecordingContext is added after
 * initialise(), the message loop is pumped until enough has arrived, and the context is removed
 * before its records are read and before shutdown().
 */
#include "fervaline_DeviceTestSupport.h"
#include "support/fervaline_JackToolCommand.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_JackTestServer.h"

using namespace fervaline_engine;
using namespace fervaline_test;

namespace
{
    // Gives one line for the whole input list, such as "Input 1 [0,-1] on | Input 2 [1,-1] on". A
    // right channel of -1 marks a mono input, and an empty list gives an empty string.
    juce::String describeInputs (DeviceManager& dm)
    {
        juce::StringArray parts;

        for (int i = 0; i < dm.getNumWaveInputDevices(); ++i)
        {
            auto* d = dm.getWaveInputDevice (i);
            parts.add (d->getName() + " [" + juce::String (d->getLeftChannel()) + "," + juce::String (d->getRightChannel()) + "]"
                         + (d->isEnabled() ? " on" : " off"));
        }

        return parts.joinIntoString (" | ");
    }

    juce::String describeOutputs (DeviceManager& dm)
    {
        juce::StringArray parts;

        for (int i = 0; i < dm.getNumWaveOutputDevices(); ++i)
        {
            auto* d = dm.getWaveOutputDevice (i);
            parts.add (d->getName() + " [" + juce::String (d->getLeftChannel()) + "," + juce::String (d->getRightChannel()) + "]"
                         + (d->isEnabled() ? " on" : " off"));
        }

        return parts.joinIntoString (" | ");
    }
}

class DeviceManagerJackTest  : public DeviceManagerTest {};

TEST_F (DeviceManagerJackTest, TheDummyServerIsTheDefaultDeviceAndDrivesTheCallback)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    DeviceManager dm;
    LogCapture log;
    dm.initialise();

    auto* device = dm.getAudioDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << log.getLines().joinIntoString ("\n");
    EXPECT_EQ (dm.getCurrentAudioDeviceTypeName(), "JACK");
    EXPECT_EQ (dm.getSampleRate(), 48000.0);
    EXPECT_EQ (dm.getBlockSize(), 256);

    EXPECT_EQ (describeOutputs (dm), "Output 1 + 2 [0,1] on");
    EXPECT_EQ (describeInputs (dm), "Input 1 [0,-1] on | Input 2 [1,-1] on");
    EXPECT_NE (settings().getXmlValue ("audiosettings_JACK"), nullptr);
    EXPECT_TRUE (log.contains ("Audio block size: 256  Rate: 48000"));
    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway));

    // JACK's own listing shows the engine's ports wired to the server's playback and capture ports.
    int exitCode = -1;
    // The exit code starts at -1, so a run that leaves it unset fails the check for 0 below.
    auto connections = runProgram (jackToolCommand ("jack_lsp", { "-c" }, getTestServerName()), exitCode, 10000);
    EXPECT_EQ (exitCode, 0);
    juce::StringArray lines;
    lines.addLines (connections);
    // The port must match a whole line of the listing. If it is missing, indexOf gives -1, i
    // starts at 0 and the i > 0 test ends the loop at once with false.
    auto connectedTo = [&] (const juce::String& port)
    {
        // Connections follow their port, indented; another test's client may be listed too.
        for (int i = lines.indexOf (port) + 1; i > 0 && i < lines.size() && lines[i].startsWithChar (' '); ++i)
            if (lines[i].trim().startsWith ("Fervaline"))
                return true;

        return false;
    };
    EXPECT_TRUE (connectedTo ("system:playback_1")) << connections;
    EXPECT_TRUE (connectedTo ("system:playback_2")) << connections;
    EXPECT_TRUE (connectedTo ("system:capture_1")) << connections;

    RecordingContext context;
    dm.addContext (&context);
    EXPECT_TRUE (pumpUntil ([&] { return context.numBlocks() >= 20; }, 10000));
    dm.removeContext (&context);

    // Blocks follow each other without a gap and each covers 256 samples at 48 kHz.
    const juce::ScopedLock sl (context.lock);
    // The loop and the call to back() further down rely on there being ranges, so too few blocks
    // end the test here.
    ASSERT_GE (context.ranges.size(), 20u);

    for (size_t i = 0; i < context.ranges.size(); ++i)
    {
        SCOPED_TRACE ((int) i);
        EXPECT_EQ (context.sampleCounts[i], 256);
        // A block of 256 samples at 48000 Hz lasts about 5.33 ms.
        EXPECT_NEAR (context.ranges[i].getLength(), 256.0 / 48000.0, 1e-12);

        if (i > 0)
        {
            // Compared without a tolerance: a block has to start at the very value the one before
            // it ended on, or rounding would let the clock drift.
            EXPECT_EQ (context.ranges[i].getStart(), context.ranges[i - 1].getEnd());
        }
    }

    EXPECT_TRUE (context.outputsWereCleared);
    // The device goes on running after the context is removed, so the clock may already be past
    // the last recorded block.
    EXPECT_GE (dm.getStreamTime(), context.ranges.back().getEnd());

    dm.shutdown();
    auto timeAfterShutdown = dm.getStreamTime();
    pumpFor (50);       // fixed: the clock must stand still
    EXPECT_EQ (dm.getStreamTime(), timeAfterShutdown);
    EXPECT_EQ (dm.getNumWaveOutputDevices(), 0);
}

// The audio callback's thread asks for real-time scheduling with its first block, and the log
// says what the answer was: granted, the thread runs first-in first-out at the audio priority;
// refused (the hook stands for a system that says no), the log gives the reason.
TEST_F (DeviceManagerJackTest, TheAudioThreadAsksForRealtimeSchedulingAndTheLogSaysTheAnswer)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    struct Case { const char* name; int refusal; };
    // A refusal of 0 leaves the answer to the system, so that case passes with either outcome;
    // EPERM forces the refused one.
    const Case cases[] = { { "the system's answer", 0 }, { "refused", EPERM } };
    // The refused text stops at its open bracket, so that the reason can be appended to it when
    // the full line is looked for.
    const juce::String grantedLine ("The audio thread runs with real-time scheduling"),
                       refusedLine ("Real-time scheduling refused for the audio thread (");

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before the manager exists, because the request is made with the first block and a
        // later change would miss it.
        RealtimeScheduling::setRefusedForTests (c.refusal);
        LogCapture log;

        {
            DeviceManager dm;
            dm.initialise();
            ASSERT_NE (dm.getAudioDeviceManager().getCurrentAudioDevice(), nullptr) << log.getLines().joinIntoString ("\n");

            RecordingContext context;
            dm.addContext (&context);
            // Waits for a block as well as a log line, since firstBlockThread is read afterwards.
            EXPECT_TRUE (pumpUntil ([&] { return context.numBlocks() > 0 && (log.contains (grantedLine) || log.contains (refusedLine)); }, 10000))
                << log.getLines().joinIntoString ("\n");
            dm.removeContext (&context);
            dm.shutdown();

            const bool granted = log.contains (grantedLine);
            // The two flags must differ: both lines, or neither, would fail.
            EXPECT_NE (granted, log.contains (refusedLine)) << "one answer, said once";

            if (granted)
                EXPECT_EQ (context.firstBlockThread, "fifo " + juce::String (RealtimeScheduling::audioThreadPriority));

            if (c.refusal != 0)
                EXPECT_TRUE (log.contains (refusedLine + RealtimeScheduling::errorText (c.refusal))) << log.getLines().joinIntoString ("\n");
        }

        // The refusal is set through a static call and not on the manager, so EPERM would
        // otherwise carry over into later tests.
        RealtimeScheduling::setRefusedForTests (0);
    }
}

TEST_F (DeviceManagerJackTest, FourPortsGiveTwoStereoOutputsAndFourMonoInputs)
{
    // Declared before the manager, so the server is stopped after the manager has gone.
    OwnJackServer server ({ "-C", "4", "-P", "4" });
    ASSERT_TRUE (server.started);

    DeviceManager dm;
    dm.initialise();

    EXPECT_EQ (describeOutputs (dm), "playback_1 + 2 [0,1] on | playback_3 + 4 [2,3] off");
    EXPECT_EQ (describeInputs (dm), "capture_1 [0,-1] on | capture_2 [1,-1] on | capture_3 [2,-1] off | capture_4 [3,-1] off");

    // Channel 3 alone is asked for, with -1 for no second channel, yet the stereo output [2,3]
    // comes on as a whole.
    dm.setWaveOutChannelsEnabled (3, -1, true);
    // Channel 2 picks the pair [2,3]. Joining the two inputs does not enable them, so the new
    // stereo input stays off.
    dm.setStereoInputChannels (2, true);
    EXPECT_EQ (describeOutputs (dm), "playback_1 + 2 [0,1] on | playback_3 + 4 [2,3] on");
    EXPECT_EQ (describeInputs (dm), "capture_1 [0,-1] on | capture_2 [1,-1] on | capture_3 + 4 [2,3] off");

    dm.shutdown();
}

TEST_F (DeviceManagerJackTest, NoServerLeavesTheDefaultsWithoutACrash)
{
    // The tick count keeps the name from matching a server that happens to be running.
    ScopedJackServerName nowhere ("fervaline-no-server-" + juce::String (juce::Time::getHighResolutionTicks()));

    DeviceManager dm;
    LogCapture log;
    dm.initialise();

    EXPECT_EQ (dm.getAudioDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (dm.getSampleRate(), 44100.0);
    EXPECT_EQ (dm.getBlockSize(), 16);
    EXPECT_EQ (dm.getBitDepth(), 16);
    EXPECT_EQ (dm.getNumWaveOutputDevices(), 0);
    EXPECT_EQ (dm.getNumWaveInputDevices(), 0);
    EXPECT_EQ (dm.getDefaultWaveOutputDevice(), nullptr);
    // The block size and rate are logged even with no device open, and show the same defaults as
    // the queries.
    EXPECT_TRUE (log.contains ("Audio block size: 16  Rate: 44100"));
}
