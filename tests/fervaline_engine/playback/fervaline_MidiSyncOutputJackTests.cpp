#include "../model/fervaline_EditTestSupport.h"
#include "support/fervaline_JackTestServer.h"
#include "fervaline_engine/playback/fervaline_MidiNoteDispatcher.h"
#include "fervaline_engine/playback/fervaline_PlayHead.h"
#include "fervaline_engine/playback/devices/fervaline_MidiOutputDeviceInstance.h"
#include "fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h"

using namespace fervaline_engine;
using namespace fervaline_test;

class MidiSyncOutputJackTest  : public EditTest {};

// Timecode and clock from a playing Edit, through the dispatcher's timer and the JACK layer, to a
// python3-jack-client peer; mido decodes what arrived.
TEST_F (MidiSyncOutputJackTest, APlayingEditSendsClockAndTimecodeToAJackPeer)
{
    // A server of its own, synchronous: on the shared one, a cycle that a loaded machine holds
    // either client back for is dropped with the messages in it, and a lost quarter frame breaks
    // the timecode the peer assembles.
    auto server = startOwnJackServer();

    if (server == nullptr)
        FERVALINE_SKIP_UNLESS_PROMISED ("needs jackd and scripts/start-jack");

    auto edit = openEdit ("<EDIT/>");     // 120 bpm, 4/4; 24 frames timecode
    ASSERT_NE (edit, nullptr);

    JackMidiPortBackend ports (uniqueClientName ("FervalineSyncTest"));
    JackMidiPeer peer ("sync" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)), 6.0);   // room for a slow start on a busy machine
    ASSERT_TRUE (peer.waitUntilListed (ports));
    auto names = ports.getOutputPortNames();

    MidiOutputDevice device (peer.name + ":in", names.indexOf (peer.name + ":in"), &ports);
    device.setEnabled (true);
    ASSERT_TRUE (device.isPortOpen());
    device.setSendingTimecode (true);
    device.setSendingMidiClock (true);

    MidiOutputDeviceInstance instance (device, nullptr, edit.get());
    instance.start (256, 48000.0);
    ASSERT_EQ (instance.prepareToPlay (true), "");

    MidiNoteDispatcher dispatcher;
    dispatcher.setMidiDeviceList ({ &instance });

    // The audio thread's part: one block of 256 samples at 48 kHz every 5.33 ms, for one second.
    PlayHead playHead;
    playHead.playSection (0.0, 100.0);
    auto block = 256 / 48000.0;
    auto startMs = juce::Time::getMillisecondCounterHiRes();

    for (int i = 0; i * block < 1.0; ++i)
    {
        juce::Range<double> streamTime (i * block, (i + 1) * block);
        dispatcher.updateAnchor (playHead, streamTime.getStart());
        dispatcher.renderDeviceBlocks (playHead, streamTime, 256);

        auto nextMs = startMs + (i + 1) * block * 1000.0;

        while (juce::Time::getMillisecondCounterHiRes() < nextMs)
            juce::Thread::sleep (1);
    }

    juce::Thread::sleep (100);
    dispatcher.setMidiDeviceList ({});
    auto received = peer.finishAndGetReceived();

    const char* script = R"(
import sys, mido
parser = mido.Parser()
parser.feed(bytes.fromhex(''.join(sys.argv[1:])))
kinds, pieces, codes = [], {}, []
for m in parser:
    kinds.append(m.type)
    if m.type == 'quarter_frame':
        if m.frame_type == 0:
            pieces = {}
        pieces[m.frame_type] = m.frame_value
        if m.frame_type == 7 and len(pieces) == 8:
            codes.append(((pieces[2] | pieces[3] << 4) * 24) + (pieces[0] | pieces[1] << 4))
print(kinds[:3], kinds.count('clock'), kinds.count('quarter_frame'), codes == sorted(codes) and len(set(b - a for a, b in zip(codes, codes[1:]))) == 1)
)";

    juce::StringArray args { "/usr/bin/python3", "-c", script };
    args.addArray (received);
    int exitCode = -1;
    auto output = runProgram (args, exitCode).trim();
    ASSERT_EQ (exitCode, 0) << output;

    // A full frame at the start, then the song position and start before the first clock; about
    // 48 clocks and 96 quarter frames in the second, and the assembled codes step evenly.
    juce::StringArray parts;
    parts.addTokens (output, " ", {});
    EXPECT_TRUE (output.startsWith ("['sysex', 'songpos', 'start']")) << output;
    auto clocks = parts[parts.size() - 3].getIntValue();
    auto quarterFrames = parts[parts.size() - 2].getIntValue();
    EXPECT_NEAR (clocks, 48, 2) << output;
    EXPECT_NEAR (quarterFrames, 96, 3) << output;
    EXPECT_EQ (parts[parts.size() - 1], "True") << output;
}

//==============================================================================
class MidiSyncOutputTest  : public EditTest {};

// A graph rebuilt while playing prepares its outputs again: the clock and timecode go on as if
// nothing happened, while a stop and a new start begin both again.
TEST_F (MidiSyncOutputTest, AGraphRebuiltWhilePlayingKeepsClockAndTimecodeRunningAndANewStartBeginsThemAgain)
{
    auto edit = openEdit ("<EDIT/>");     // 120 bpm: 48 clocks a second; 24 frames timecode
    ASSERT_NE (edit, nullptr);

    LoopbackMidiPortBackend ports { {}, { "Synth" } };
    MidiOutputDevice device ("Synth", 0, &ports);
    device.setEnabled (true);
    ASSERT_TRUE (device.isPortOpen());
    device.setSendingTimecode (true);
    device.setSendingMidiClock (true);

    // Two outputs play the same blocks; only the first has its graph rebuilt.
    MidiOutputDeviceInstance rebuilt (device, nullptr, edit.get()), steady (device, nullptr, edit.get());
    PlayHead playHead;
    playHead.playSection (0.0, 100.0);

    for (auto* i : { &rebuilt, &steady })
    {
        i->start (480, 48000.0);
        ASSERT_EQ (i->prepareToPlay (false), "");
    }

    struct Counts { int clocks = 0, songPositions = 0, fullFrames = 0, quarterFrames = 0; };

    auto play = [&] (MidiOutputDeviceInstance& instance, double from, double to)
    {
        Counts c;

        for (int n = 0; from + n * 0.01 < to - 1.0e-9; ++n)
        {
            auto t = from + n * 0.01;
            auto& messages = instance.renderBlock (playHead, { t, t + 0.01 }, 480);

            for (auto& m : messages)
            {
                auto status = m.getRawData()[0];
                c.clocks += status == 0xf8 ? 1 : 0;
                c.songPositions += status == 0xf2 ? 1 : 0;
                c.fullFrames += m.getRawDataSize() == 10 ? 1 : 0;
                c.quarterFrames += status == 0xf1 ? 1 : 0;
            }

            messages.clearQuick();
        }

        return c;
    };

    auto describe = [] (const Counts& c)
    {
        return juce::String (c.clocks) + " clocks, " + juce::String (c.songPositions) + " song positions, "
                 + juce::String (c.fullFrames) + " full frames, " + juce::String (c.quarterFrames) + " quarter frames";
    };

    auto started = play (rebuilt, 0.0, 0.5);
    EXPECT_EQ (describe (started), describe (play (steady, 0.0, 0.5)));
    EXPECT_EQ (started.songPositions, 1);
    EXPECT_EQ (started.fullFrames, 1);

    ASSERT_EQ (rebuilt.prepareToPlay (false), "");      // the rebuild, while active
    auto afterRebuild = play (rebuilt, 0.5, 1.0);
    EXPECT_EQ (describe (afterRebuild), describe (play (steady, 0.5, 1.0))) << "the clock is not held back to the next beat";
    EXPECT_GT (afterRebuild.clocks, 20);

    // The control: stopped (as the playback context stops its outputs) and started again.
    rebuilt.setActive (false);
    ASSERT_EQ (rebuilt.prepareToPlay (false), "");
    auto restarted = play (rebuilt, 1.0, 1.5);
    EXPECT_EQ (restarted.songPositions, 1);
    EXPECT_EQ (restarted.fullFrames, 1);
}
