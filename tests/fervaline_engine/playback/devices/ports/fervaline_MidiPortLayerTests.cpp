#include "../fervaline_DeviceTestSupport.h"
#include "support/fervaline_KillIfRunning.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_CallsToAStoppedServer.h"
#include "support/fervaline_JackTestServer.h"
#include "fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h"
#include "fervaline_engine/playback/devices/ports/fervaline_JackMidiPortBackend.h"
#include "fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h"
#include "fervaline_engine/playback/devices/fervaline_JackServerCall.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <optional>
#include <thread>

using namespace fervaline_engine;
using namespace fervaline_test;

namespace
{
    /** Collects what an input port delivers, and on which thread. */
    struct PortLayerReceiver  : public MidiInputPort::Callback
    {
        void handleIncomingMidiMessage (MidiInputPort&, const juce::MidiMessage& m) override
        {
            const juce::ScopedLock sl (lock);
            messages.push_back (m);
            threads.insert (juce::Thread::getCurrentThreadId());
        }

        bool waitFor (size_t count, int timeoutMs = 3000)
        {
            for (int waited = 0; waited < timeoutMs; waited += 5)
            {
                {
                    const juce::ScopedLock sl (lock);

                    if (messages.size() >= count)
                        return true;
                }

                juce::Thread::sleep (5);
            }

            return false;
        }

        juce::String describe() const
        {
            const juce::ScopedLock sl (lock);
            juce::StringArray parts;

            for (auto& m : messages)
                parts.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));

            return parts.joinIntoString (" ");
        }

        /** The messages with their times, in ms after the first. */
        juce::String describeTimes() const
        {
            const juce::ScopedLock sl (lock);
            juce::StringArray parts;

            for (auto& m : messages)
                parts.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0) + " at "
                           + juce::String ((m.getTimeStamp() - messages.front().getTimeStamp()) * 1000.0, 3) + " ms");

            return parts.joinIntoString (", ");
        }

        juce::CriticalSection lock;
        std::vector<juce::MidiMessage> messages;
        std::set<juce::Thread::ThreadID> threads;
    };

    juce::String hexOf (const std::vector<juce::MidiMessage>& messages)
    {
        juce::StringArray parts;

        for (auto& m : messages)
            parts.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));

        return parts.joinIntoString (" ");
    }
}

//==============================================================================
TEST (MidiPortLayerLoopback, ListsOpensSendsAndLoopsInputOnItsOwnThread)
{
    LoopbackMidiPortBackend ports ({ "Keys", "Synth" }, { "Synth", "Drums" });
    EXPECT_EQ (ports.getInputPortNames().joinIntoString (","), "Keys,Synth");
    EXPECT_EQ (ports.getOutputPortNames().joinIntoString (","), "Synth,Drums");

    juce::String error;
    auto out = ports.openOutputPort (0, error);
    ASSERT_NE (out, nullptr) << error;
    EXPECT_EQ (out->getName(), "Synth");

    PortLayerReceiver receiver;
    auto in = ports.openInputPort (1, receiver, error);
    ASSERT_NE (in, nullptr) << error;
    in->start();

    out->sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    ports.sendToInput ("Keys", juce::MidiMessage::noteOn (2, 61, (juce::uint8) 1));     // no open input of that name
    ASSERT_TRUE (receiver.waitFor (1));
    EXPECT_EQ (receiver.describe(), "903c64");
    EXPECT_EQ (receiver.threads.count (juce::Thread::getCurrentThreadId()), 0u);
    EXPECT_EQ (hexOf (ports.getSentMessages ("Synth")), "903c64");
    EXPECT_EQ (hexOf (ports.getSentMessages ("Drums")), "");

    // A stopped input gets nothing.
    in->stop();
    out->sendMessageNow (juce::MidiMessage::noteOff (1, 60));
    ports.waitForDelivery();
    EXPECT_EQ (receiver.describe(), "903c64");
}

TEST (MidiPortLayerLoopback, APortThatFailsOrVanishesGivesAnErrorAndALogLine)
{
    LoopbackMidiPortBackend ports ({}, { "A", "B" });
    ports.makeOpeningFail ("B");
    juce::String error;
    EXPECT_EQ (ports.openOutputPort (1, error), nullptr);
    EXPECT_TRUE (error.contains ("B")) << error;
    error = {};
    EXPECT_EQ (ports.openOutputPort (7, error), nullptr);
    EXPECT_TRUE (error.isNotEmpty());

    auto a = ports.openOutputPort (0, error);
    ASSERT_NE (a, nullptr);
    a->sendMessageNow (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1));

    LogCapture log;
    ports.removePort ("A");
    EXPECT_TRUE (a->getError().contains ("gone away")) << a->getError();
    EXPECT_TRUE (log.hasError());
    EXPECT_EQ (ports.getOutputPortNames().joinIntoString (","), "B");

    a->sendMessageNow (juce::MidiMessage::noteOn (1, 2, (juce::uint8) 1));
    EXPECT_EQ (ports.getSentMessages ("A").size(), 1u);

    a.reset();
    EXPECT_EQ (ports.getNumOpenPorts(), 0);
}

//==============================================================================
namespace
{
    juce::String uniquePeerName (const char* base)
    {
        return juce::String (base) + juce::String (juce::Random::getSystemRandom().nextInt (1000000));
    }
}

TEST (MidiPortLayerJack, PeersReceiveWhatIsSentAndSendIntoOurInputs)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    // A synchronous server of the test's own: the shared one goes on without a peer that a
    // loaded machine holds back, and hands its port's last period on again (the peer's message
    // came twice, a period apart) or loses what it wrote late.
    auto server = startOwnJackServer();
    ASSERT_NE (server, nullptr);

    JackMidiPortBackend ports (uniqueClientName ("FervalineTest"));
    // The peer sends once our input has started (the go file): what an input that is open but
    // not started yet hears is not handed on.
    juce::TemporaryFile go ("go");
    JackMidiPeer peer (uniquePeerName ("peer"), 3.0, { "b07b00", "c005" }, { "--start-file", go.getFile().getFullPathName() });
    ASSERT_TRUE (peer.started);
    ASSERT_TRUE (peer.waitUntilListed (ports));
    ASSERT_TRUE (ports.isConnected());

    // The other clients' ports, by full name; never our own.
    auto outs = ports.getOutputPortNames();
    auto ins = ports.getInputPortNames();
    EXPECT_FALSE (outs.joinIntoString (",").contains (ports.getClientName() + ":"));

    juce::String error;
    auto out = ports.openOutputPort (outs.indexOf (peer.name + ":in"), error);
    ASSERT_NE (out, nullptr) << error;
    EXPECT_EQ (out->getName(), peer.name + ":in");

    PortLayerReceiver receiver;
    auto in = ports.openInputPort (ins.indexOf (peer.name + ":out"), receiver, error);
    ASSERT_NE (in, nullptr) << error;
    in->start();
    ASSERT_TRUE (go.getFile().create());

    out->sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    out->sendMessageNow (juce::MidiMessage::noteOff (1, 60));
    const juce::uint8 sysex[] = { 0xf0, 0x7f, 0x7f, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xf7 };
    out->sendMessageNow (juce::MidiMessage (sysex, (int) sizeof (sysex)));

    ASSERT_TRUE (receiver.waitFor (2)) << receiver.describe();
    EXPECT_EQ (receiver.describe(), "b07b00 c005") << receiver.describeTimes();
    EXPECT_EQ (receiver.threads.count (juce::Thread::getCurrentThreadId()), 0u);

    EXPECT_EQ (peer.finishAndGetReceived().joinIntoString (" "), "903c64 803c00 f07f7f010121020304f7");

    for (int i = 0; i < 300 && out->getError().isEmpty(); ++i)
        juce::Thread::sleep (10);

    EXPECT_TRUE (out->getError().isNotEmpty()) << "the peer has gone";
}

TEST (MidiPortLayerJack, ADropOfScheduledMessagesEndsTheNotesButSparesTheSyncAndWhatIsScheduledAfterIt)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    JackMidiPortBackend ports (uniqueClientName ("FervalineDropTest"));
    ports.setAudioDeviceType ("JACK");      // the outputs play on the audio blocks' clock
    JackMidiPeer peer (uniquePeerName ("dropped"), 5.0);
    ASSERT_TRUE (peer.waitUntilListed (ports));

    juce::String error;
    auto out = ports.openOutputPort (ports.getOutputPortNames().indexOf (peer.name + ":in"), error);
    ASSERT_NE (out, nullptr) << error;
    ASSERT_TRUE (out->isClockedByAudioBlocks());

    // A second ahead, so that none of it plays before the drop (a rebuilt graph's first block
    // schedules its messages while the stop of the old one is being dropped).
    const int ahead = 48000;
    const juce::uint8 fullFrame[] = { 0xf0, 0x7f, 0x7f, 0x01, 0x01, 0x00, 0x00, 0x0a, 0x00, 0xf7 };
    ASSERT_TRUE (out->scheduleInAudioBlock (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), ahead));
    ASSERT_TRUE (out->scheduleInAudioBlock (juce::MidiMessage::midiClock(), ahead + 10));
    ASSERT_TRUE (out->scheduleInAudioBlock (juce::MidiMessage (fullFrame, (int) sizeof (fullFrame)), ahead + 20));
    ASSERT_TRUE (out->scheduleInAudioBlock (juce::MidiMessage::controllerEvent (1, 7, 64), ahead + 25));
    ASSERT_TRUE (out->scheduleInAudioBlock (juce::MidiMessage::noteOff (1, 61), ahead + 30));
    out->dropScheduledMessages();
    ASSERT_TRUE (out->scheduleInAudioBlock (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90), ahead + 40));
    ASSERT_TRUE (out->scheduleInAudioBlock (juce::MidiMessage::midiClock(), ahead + 50));

    // Stands for the audio device's blocks, which let our process callback go on at once.
    std::atomic<bool> peerDone { false };
    std::thread blocks ([&]
    {
        while (! peerDone)
        {
            ports.audioBlockFinished();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    const auto received = peer.finishAndGetReceived().joinIntoString (" ");
    peerDone = true;
    blocks.join();

    // The dropped note-on and controller are the control: the drop did happen. The note-off
    // comes at once (behind what was due before it), the clock and the full frame in their
    // places, the later note too.
    EXPECT_EQ (received, "f8 f07f7f010100000a00f7 803d00 903e5a f8") << peer.output;
}

TEST (MidiPortLayerJack, JackMidiDumpReceivesWhatIsSent)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    // A synchronous server of the test's own: the shared one goes on without a client that a
    // loaded machine holds back, and the dump, late for the cycle of the one message (its server
    // log: "dump... was not finished" for many cycles), heard nothing.
    auto server = startOwnJackServer();
    ASSERT_NE (server, nullptr);

    // The dump ends when it is asked for what it heard (a terminate, which lets it flush what it
    // printed into the pipe).
    JackMidiDump dump (uniquePeerName ("dump"), 3.0);
    ASSERT_TRUE (dump.started);

    JackMidiPortBackend ports (uniqueClientName ("FervalineDumpTest"));
    ASSERT_TRUE (dump.waitUntilListed (ports)) << ports.getOutputPortNames().joinIntoString (",");
    auto index = ports.getOutputPortNames().indexOf (dump.name + ":input");
    ASSERT_GE (index, 0);

    // Its port is listed before its client is active, and only an active client's port connects.
    juce::String error;
    std::unique_ptr<MidiOutputPort> out;

    for (int i = 0; i < 200 && out == nullptr; ++i, juce::Thread::sleep (10))
        out = ports.openOutputPort (index, error);

    ASSERT_NE (out, nullptr) << error;

    out->sendMessageNow (juce::MidiMessage::controllerEvent (3, 7, 99));
    auto events = dump.finishAndGetEvents();

    // jack_midi_dump prints the bytes in hex: "b2 07 63".
    const juce::uint8 expected[] = { 0xb2, 0x07, 0x63 };
    auto heard = std::any_of (events.begin(), events.end(),
                              [&] (auto& e) { return e.bytes == juce::MemoryBlock (expected, sizeof (expected)); });
    EXPECT_TRUE (heard) << events.size() << " events";
}

TEST (MidiPortLayerJack, APeerThatVanishesOrAServerThatStopsGivesErrorsNotCrashes)
{
    OwnJackServer server ({});

    if (! server.started)
        FERVALINE_SKIP_UNLESS_PROMISED ("couldn't start a JACK server of the test's own");

    JackMidiPortBackend ports (uniqueClientName ("FervalineStopTest"), server.name);
    JackMidiPeer peer (uniquePeerName ("gone"), 30.0);
    ASSERT_TRUE (peer.waitUntilListed (ports));

    juce::String error;
    auto out = ports.openOutputPort (ports.getOutputPortNames().indexOf (peer.name + ":in"), error);
    ASSERT_NE (out, nullptr) << error;
    PortLayerReceiver receiver;
    auto in = ports.openInputPort (ports.getInputPortNames().indexOf (peer.name + ":out"), receiver, error);
    ASSERT_NE (in, nullptr) << error;
    EXPECT_EQ (out->getError(), "");

    LogCapture log;
    killIfRunning (peer.process);

    for (int i = 0; i < 300 && out->getError().isEmpty(); ++i)
        juce::Thread::sleep (10);

    EXPECT_TRUE (out->getError().contains ("gone away")) << out->getError();
    EXPECT_TRUE (log.contains ("*** ERROR: The MIDI port " + peer.name + ":in has gone away")) << log.getLines().joinIntoString ("\n");
    out->sendMessageNow (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1));     // dropped

    // A second peer; then the server stops under both open ports.
    JackMidiPeer second (uniquePeerName ("second"), 30.0);
    ASSERT_TRUE (second.waitUntilListed (ports));
    auto out2 = ports.openOutputPort (ports.getOutputPortNames().indexOf (second.name + ":in"), error);
    ASSERT_NE (out2, nullptr) << error;

    server.stop();

    for (int i = 0; i < 300 && out2->getError().isEmpty(); ++i)
        juce::Thread::sleep (10);

    EXPECT_TRUE (out2->getError().contains ("JACK server has stopped")) << out2->getError();
    EXPECT_FALSE (ports.isConnected());
    out2->sendMessageNow (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1));
    EXPECT_TRUE (ports.getOutputPortNames().isEmpty());

    killIfRunning (second.process);
    out.reset();
    out2.reset();
    in.reset();
}

//==============================================================================
class MidiPortLayerJackDeviceTest  : public DeviceManagerTest {};

TEST_F (MidiPortLayerJackDeviceTest, AMidiOutputDeviceSendsNotesAndItsFlushToAPeerAndClosesAfterThem)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    auto ports = std::make_unique<JackMidiPortBackend> (uniqueClientName ("FervalineDeviceTest"));
    JackMidiPeer peer (uniquePeerName ("synth"), 2.0);
    ASSERT_TRUE (peer.waitUntilListed (*ports));

    auto names = ports->getOutputPortNames();
    auto index = names.indexOf (peer.name + ":in");
    ASSERT_GE (index, 0);

    {
        MidiOutputDevice out (names[index], index, ports.get());
        out.setEnabled (true);
        ASSERT_TRUE (out.isPortOpen());
        MidiOutputDevice::setSendControllerOffMessages (false);

        out.sendMessageNow (juce::MidiMessage::noteOn (3, 48, (juce::uint8) 77));
        out.sendMessageNow (juce::MidiMessage (0xff, 0x51));
        out.sendMessageNow (juce::MidiMessage (0xfd));
        MidiOutputDevice::setSendControllerOffMessages (true);
    }

    EXPECT_EQ (peer.finishAndGetReceived().joinIntoString (" "), "92304d 823000 b27b00");
}

// A server that stopped answering (a stopped one looks the same to its clients) never replies to
// the close of our client: the backend still goes within the close's limit, with the reason
// logged, and the client goes once the server answers again. Asynchronous, as a musician's
// server: libjack gives up on a synchronous server's reply after a few seconds by itself.
TEST (MidiPortLayerJack, TheClientOfAServerThatStoppedAnsweringClosesWithinTheLimit)
{
    OwnJackServer server ({}, false);

    if (! server.started)
        FERVALINE_SKIP_UNLESS_PROMISED ("couldn't start a JACK server of the test's own");

    auto ports = std::make_unique<JackMidiPortBackend> (uniqueClientName ("FervalineHungClose"), server.name);
    ports->getInputPortNames();
    ASSERT_TRUE (ports->isConnected());

    LogCapture log;
    StoppedJackServer stopped (server.pid);
    ASSERT_TRUE (stopped.stopped);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    ports = nullptr;
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, JackServerCall::timeLimitMs + 5000.0);
    EXPECT_TRUE (log.contains ("*** ERROR: The JACK server \"" + server.name + "\" did not answer the close of the JACK MIDI client"))
        << log.getLines().joinIntoString ("\n");

    stopped.resume();
    EXPECT_TRUE (pumpUntil ([] { return JackServerCall::getNumUnansweredCalls() == 0; }, 20000));
}

// Each call of the MIDI ports that asks the server (the opening of our client, the making of a
// port and its connection to a peer, its disconnection and its removal) ends within the limit
// when the server stopped answering, with one error line that names the server and the call;
// the client is then taken as not connected and a port that was opening says why it is not.
// The same calls on a server that answers (the control) cost no wait and no error.
TEST (MidiPortLayerJack, EachCallToAServerThatStoppedAnsweringEndsWithinTheLimit)
{
    OwnJackServer server ({}, false);

    if (! server.started)
        FERVALINE_SKIP_UNLESS_PROMISED ("couldn't start a JACK server of the test's own");

    // A peer of the test's own on that server, with a MIDI input.
    struct Peer
    {
        Peer()  : handle (jack_client_open (uniqueClientName ("peer").toRawUTF8(), JackNoStartServer, nullptr))
        {
            if (handle != nullptr)
                input = jack_port_register (handle, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);

            if (input != nullptr && jack_activate (handle) == 0)
                name = juce::String::fromUTF8 (jack_port_name (input));
        }

        ~Peer()     { if (handle != nullptr) jack_client_close (handle); }

        /** What is connected to its input leaves it (our port stays). */
        void dropConnections()
        {
            if (auto** names = jack_port_get_all_connections (handle, input))
            {
                for (auto** n = names; *n != nullptr; ++n)
                    jack_disconnect (handle, *n, jack_port_name (input));

                jack_free (names);
            }
        }

        jack_client_t* handle;
        jack_port_t* input = nullptr;
        juce::String name;
    } peer;

    ASSERT_TRUE (peer.name.isNotEmpty());

    struct Ports
    {
        JackMidiPortBackend backend { uniqueClientName ("FervalineStoppedServer") };
        std::unique_ptr<MidiOutputPort> out;
        juce::String error;

        void openOutput (const juce::String& peerName)
        {
            out = backend.openOutputPort (backend.getOutputPortNames().indexOf (peerName), error);
        }

        /** Opened, and its connection in the server's graph (which changes between cycles). */
        void openConnectedOutput (const juce::String& peerName)
        {
            openOutput (peerName);
            waitForServerCycles (3);
        }
    };

    struct Case
    {
        juce::String name;                            // the call, as the error line names it
        std::function<void (Ports&)> prepare, call;   // prepare while the server answers; call is timed
        std::function<bool (Ports&, bool answered)> isSound;
    };

    const Case cases[] =
    {
        { "the opening of the JACK MIDI client",
          {},
          [] (Ports& p) { p.backend.getOutputPortNames(); },
          [] (Ports& p, bool answered) { return p.backend.isConnected() == answered; } },

        { "the making of a MIDI port for " + peer.name,
          [] (Ports& p) { p.backend.getOutputPortNames(); },
          [&] (Ports& p) { p.openOutput (peer.name); },
          [] (Ports& p, bool answered) { return (p.out != nullptr) == answered && p.backend.isConnected() == answered
                                                  && p.error.contains ("is not connected") != answered; } },

        { "the disconnection of the MIDI port from " + peer.name,
          [&] (Ports& p) { p.openConnectedOutput (peer.name); },
          [] (Ports& p) { p.out = nullptr; },
          [] (Ports& p, bool answered) { return p.backend.isConnected() == answered; } },

        { "the removal of the MIDI port for " + peer.name,
          [&] (Ports& p) { p.openConnectedOutput (peer.name); peer.dropConnections(); waitForServerCycles (3); },
          [] (Ports& p) { p.out = nullptr; },
          [] (Ports& p, bool answered) { return p.backend.isConnected() == answered; } },
    };

    makeEachCallWhileTheServerAnswersAndStopped<Ports> (server, cases, [] (Ports& p) { return p.error; });
}
