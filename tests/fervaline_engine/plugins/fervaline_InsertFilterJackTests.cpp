#include "fervaline_engine/model/edit/fervaline_EditFileTestFixture.h"
#include "support/fervaline_JackToolCommand.h"
#include "fervaline_engine/audio_files/fervaline_AudioFileManager.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/fervaline_MidiInputDevice.h"
#include "fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputDevice.h"
#include "fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h"
#include "fervaline_engine/plugins/fervaline_InsertFilter.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"
#include "support/fervaline_KillIfRunning.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_LogCapture.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** A hardware insert through real JACK ports: the engine's output 3 wired back to its input 3
    with jack_connect on a dummy server of the test's own (4 ports each way). Clicks on the
    inserted track and on a dry track are recorded from the engine's first two outputs. */
class InsertFilterJackTest  : public EditFileTest
{
protected:
    static constexpr int clickSpacing = 12000;

    void TearDown() override
    {
        closeDeviceManager();
        fe::MixerAudioNode::updateNumCPUs (1);
        server = nullptr;
        edit = nullptr;
        project = nullptr;
        fe::AudioFileManager::getInstance().clearFiles();
        EditFileTest::TearDown();
    }

    /** A 10 s stereo file at 48 kHz, silent but for a click of the height every 12000 frames. */
    fe::ProjectItem::Ptr makeClicks (const juce::String& name, float height)
    {
        auto f = project->getDirectory().getChildFile (name + ".wav");
        juce::AudioBuffer<float> b (2, 480000);
        b.clear();

        for (int i = 6000; i < b.getNumSamples(); i += clickSpacing)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, height);

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), 48000.0, 2, 32, {}, 0));

        if (w == nullptr || ! w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples()))
            return nullptr;

        w = nullptr;
        return project->createNewItem (f, "wave", name, {}, 5, false);
    }

    /** The round trip jack_iodelay measures over its own ports wired to each other, in frames. */
    static double measureLoopWithIodelay()
    {
        juce::ChildProcess p;

        if (! p.start (juce::StringArray { "stdbuf", "-o0", "jack_iodelay" }))
            return -1.0;

        juce::String text;
        double frames = -1.0;
        bool connected = false;

        for (int i = 0; i < 400 && frames < 0.0; ++i)
        {
            if (! connected)
            {
                int exitCode = -1;
                runProgram (fervaline_test::jackToolCommand ("jack_connect", { "jack_delay:out", "jack_delay:in" }), exitCode, 5000);
                connected = exitCode == 0;
            }

            char buffer[256] = {};
            const int n = p.readProcessOutput (buffer, sizeof (buffer) - 1);

            if (n <= 0)
                break;

            text += juce::String::fromUTF8 (buffer, n);

            // "   256.000 frames      5.333 ms total roundtrip latency"
            for (auto& line : juce::StringArray::fromTokens (text.replaceCharacter ('\r', '\n'), "\n", {}))
                if (line.contains ("total roundtrip latency"))
                    frames = line.trim().getDoubleValue();
        }

        killIfRunning (p);
        return frames;
    }

    /** Records the engine's first two outputs for a second. */
    juce::AudioBuffer<float> capture (const juce::String& name, juce::String& talk)
    {
        auto out = appDataFolder.getChildFile (name + ".wav");
        juce::ChildProcess p;
        juce::StringArray args { "/usr/bin/python3", getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                                 "--name", "capture", "--source", "Fervaline", "--seconds", "1", "--out", out.getFullPathName() };
        juce::AudioBuffer<float> b;

        if (! p.start (args))
            return b;

        pumpUntil ([&] { return ! p.isRunning(); }, 20000);
        talk = p.readAllProcessOutput();
        juce::WavAudioFormat wav;

        if (std::unique_ptr<juce::AudioFormatReader> r (wav.createReaderFor (new juce::FileInputStream (out), true)); r != nullptr)
        {
            b.setSize ((int) r->numChannels, (int) r->lengthInSamples);
            r->read (&b, 0, (int) r->lengthInSamples, 0, true, true);
        }

        return b;
    }

    /** How many frames the inserted click (0.25) comes after the dry click (0.125), from the
        first click pair in the recording; 0 when they sound as one (0.375). */
    static int insertedClickLag (const juce::AudioBuffer<float>& b, juce::String& found)
    {
        int dryAt = -1, insertedAt = -1;

        for (int i = 0; i < b.getNumSamples() && (dryAt < 0 || insertedAt < 0); ++i)
        {
            const float x = b.getSample (0, i);

            if (std::abs (x - 0.375f) < 0.02f && dryAt < 0 && insertedAt < 0)
                return 0;

            if (std::abs (x - 0.125f) < 0.02f && dryAt < 0)         dryAt = i;
            if (std::abs (x - 0.25f) < 0.02f && dryAt >= 0)         insertedAt = i;

            if (dryAt >= 0 && i - dryAt > clickSpacing / 2)
                break;
        }

        found = "dry at " + juce::String (dryAt) + ", inserted at " + juce::String (insertedAt);
        return dryAt >= 0 && insertedAt >= 0 ? insertedAt - dryAt : -1;
    }

    /** Once the graph has played a while, overloads its next block, as a late callback does
        (the engine renders that block silent and plays none of its input), and says whether
        the figure such a block leaves was seen; a figure the callback overwrote is set again. */
    static juce::String overloadOneBlockOfThePlayingGraph (fe::DeviceManager& dm)
    {
        const auto playing = dm.getStreamTime() + 0.1;

        if (! pumpUntil ([&] { return dm.getStreamTime() > playing; }, 10000))
            return "; the device's clock did not move";

        for (int attempt = 1; attempt <= 5; ++attempt)
        {
            dm.setCpuUsage (0.96);

            // An overloaded block leaves 0.9, until the next block ends a period later.
            for (auto until = juce::Time::getMillisecondCounterHiRes() + 50.0; juce::Time::getMillisecondCounterHiRes() < until;)
                if (dm.getCpuUsage() == 0.9)
                    return "; a block was overloaded (attempt " + juce::String (attempt) + ")";
        }

        return "; no overloaded block was seen";
    }

    std::unique_ptr<OwnJackServer> server;
    fe::Project::Ptr project;
    std::unique_ptr<fe::Edit> edit;
};

TEST_F (InsertFilterJackTest, ALoopedAudioInsertReturnsOnePeriodLateAndTheMeasuredDelayAlignsIt)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    server = std::make_unique<OwnJackServer> (juce::StringArray { "-C", "4", "-P", "4" });
    ASSERT_TRUE (server->started);
    ASSERT_TRUE (openDeviceManagerOnTestServer());
    auto* dm = fe::DeviceManager::getInstance();
    const int period = dm->getBlockSize();
    ASSERT_EQ (dm->getSampleRate(), 48000.0);

    // The device on channels 3 and 4 out, and the one on channel 3 in (named after the ports).
    auto findOutput = [dm]() -> fe::WaveOutputDevice*
    {
        for (int i = 0; i < dm->getNumWaveOutputDevices(); ++i)
            if (dm->getWaveOutputDevice (i)->getLeftChannel() == 2)
                return dm->getWaveOutputDevice (i);

        return nullptr;
    };

    // The second pair may start switched off; switching it on rebuilds the list.
    if (auto* out34 = findOutput(); out34 != nullptr && ! out34->isEnabled())
        out34->setEnabled (true);

    auto* out34 = findOutput();
    ASSERT_NE (out34, nullptr);
    ASSERT_TRUE (out34->isEnabled());

    fe::WaveInputDevice* in3 = nullptr;
    juce::StringArray inputs;

    for (int i = 0; i < dm->getNumWaveInputDevices(); ++i)
    {
        auto* d = dm->getWaveInputDevice (i);
        inputs.add (d->getName());

        if (d->getLeftChannel() == 2 && d->getRightChannel() < 0)
            in3 = d;
    }

    ASSERT_NE (in3, nullptr) << inputs.joinIntoString (", ");
    in3->setEnabled (true);

    // The engine's output 3 back into its input 3: the hardware of this insert.
    int exitCode = -1;
    auto lsp = runProgram (fervaline_test::jackToolCommand ("jack_lsp"), exitCode, 5000);
    auto client = lsp.upToFirstOccurrenceOf (":out_3", false, false).fromLastOccurrenceOf ("\n", false, false).trim();
    ASSERT_TRUE (client.startsWith ("Fervaline")) << lsp;
    runProgram (fervaline_test::jackToolCommand ("jack_connect", { client + ":out_3", client + ":in_3" }), exitCode, 5000);
    ASSERT_EQ (exitCode, 0);

    const double measuredFrames = measureLoopWithIodelay();
    ASSERT_GT (measuredFrames, 0.0);
    EXPECT_NEAR (measuredFrames, period, 1.0);   // the loop itself is one period

    project = makeListedProject ("Inserts");
    auto inserted = makeClicks ("inserted", 0.25f), dry = makeClicks ("dry", 0.125f);
    ASSERT_TRUE (inserted != nullptr && dry != nullptr);
    LogCapture log;

    // The return must ride out an overloaded block (a late callback's) at its delay.
    struct Case { const char* name; double manualAdjustMs; int expectedLag; bool afterAnOverload; };
    const Case cases[] = {
        { "no adjustment: one period late",                             0.0, period, false },
        { "jack_iodelay's figure",                                      measuredFrames * 1000.0 / 48000.0, 0, false },
        { "no adjustment, after an overloaded block: one period late",  0.0, period, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
        editFile.replaceWithText ("<EDIT><MASTERVOLUME><FILTER type=\"volume\" volume=\""
                                  + juce::String (fe::decibelsToFaderPosition (0.0f), 7) + "\"/></MASTERVOLUME>"
                                  "<TRACK mediaId=\"1/1\"><CLIP type=\"wave\" name=\"i\" start=\"0\" length=\"10\" source=\""
                                  + inserted->getID().toString() + "\"/>"
                                  "<FILTER type=\"insert\" outputDevice=\"" + out34->getName() + "\" inputDevice=\"" + in3->getName()
                                  + "\" manualAdjustMs=\"" + juce::String (c.manualAdjustMs, 6) + "\"/></TRACK>"
                                  "<TRACK mediaId=\"1/2\"><CLIP type=\"wave\" name=\"d\" start=\"0\" length=\"10\" source=\""
                                  + dry->getID().toString() + "\"/></TRACK></EDIT>");
        edit = nullptr;
        edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);

        fe::EditPlaybackContext context (edit->getViewState());
        context.getPlayHead().play (0.0, 30.0, false);
        context.buildAndStart (0.0);
        ASSERT_NE (context.getOutputInstanceFor (*out34), nullptr);
        ASSERT_NE (context.getOutputInstanceFor (*out34)->getAudioNode(), nullptr) << "no send graph";

        juce::String talk, found, overload;

        if (c.afterAnOverload)
            overload = overloadOneBlockOfThePlayingGraph (*dm);

        auto recorded = capture ("insert" + juce::String (&c - cases), talk);
        context.clearNodes();
        ASSERT_GT (recorded.getNumSamples(), 0) << talk;

        const int lag = insertedClickLag (recorded, found);
        EXPECT_NEAR (lag, c.expectedLag, 1) << found << overload;
    }
}

} // namespace fervaline_test

namespace fervaline_test
{

// A MIDI insert: the chain's notes go to jack_midi_dump through the engine's MIDI output to it,
// and come back through a JACK MIDI loop (that output wired to the engine's input from a peer
// with jack_connect) into the chain, which plays them on to the peer.
TEST_F (InsertFilterJackTest, AMidiInsertsNotesReachJackMidiDumpAndReturnThroughAJackMidiLoop)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    server = std::make_unique<OwnJackServer> (juce::StringArray());
    ASSERT_TRUE (server->started);

    juce::ChildProcess dump;
    ASSERT_TRUE (dump.start (juce::StringArray { "stdbuf", "-o0", "jack_midi_dump" }));   // stdbuf runs it in its own place
    ASSERT_TRUE (waitUntilPortAcceptsConnections ("midi-monitor:input", true));

    auto ports = std::make_unique<fe::JackMidiPortBackend> (uniqueClientName ("FervalineInsertTest"));
    JackMidiPeer peer ("loop" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)), 8.0);
    ASSERT_TRUE (peer.started);
    ASSERT_TRUE (peer.waitUntilListed (*ports));
    const auto ownClient = ports->getClientName();

    auto* dm = fe::DeviceManager::getInstance();
    dm->setMidiPortBackend (std::move (ports));
    ASSERT_TRUE (openDeviceManagerOnTestServer());

    auto findOutput = [dm] (const juce::String& name) -> fe::MidiOutputDevice*
    {
        for (int i = 0; i < dm->getNumMidiOutputDevices(); ++i)
            if (dm->getMidiOutputDevice (i)->getName() == name)
                return dm->getMidiOutputDevice (i);

        return nullptr;
    };

    auto* toDump = findOutput ("midi-monitor:input");
    auto* toPeer = findOutput (peer.name + ":in");
    fe::MidiInputDevice* fromPeer = nullptr;

    for (int i = 0; i < dm->getNumMidiInputDevices(); ++i)
        if (dm->getMidiInputDevice (i)->getName() == peer.name + ":out")
            fromPeer = dm->getMidiInputDevice (i);

    ASSERT_TRUE (toDump != nullptr && toPeer != nullptr && fromPeer != nullptr);
    toDump->setEnabled (true);
    toPeer->setEnabled (true);
    fromPeer->setEnabled (true);

    project = makeListedProject ("Inserts");
    auto editFile = project->getDirectory().getChildFile ("midi.fervalineedit");
    editFile.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\"><CLIP type=\"midi\" start=\"0\" length=\"20\"><MIDISEQUENCE>"
                              "<NOTE p=\"60\" v=\"100\" b=\"1\" l=\"1\"/><NOTE p=\"64\" v=\"100\" b=\"3\" l=\"1\"/></MIDISEQUENCE></CLIP>"
                              "<FILTER type=\"insert\" outputDevice=\"midi-monitor:input\" inputDevice=\"" + peer.name + ":out\"/>"
                              "<OUTPUTDEVICES><DEVICE name=\"" + peer.name + ":in\"/></OUTPUTDEVICES></TRACK></EDIT>");
    edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);

    fe::EditPlaybackContext context (edit->getViewState());
    context.buildAndStart (0.0);

    // The loop: the engine's port to jack_midi_dump also feeds its own port from the peer. It is
    // closed before play starts: on a full machine the tools took past the first note.
    int exitCode = -1;
    auto connections = runProgram (fervaline_test::jackToolCommand ("jack_lsp", { "-c" }), exitCode, 5000);
    juce::StringArray lines;
    lines.addLines (connections);
    juce::String sendPort, returnPort;

    for (int i = 0; i + 1 < lines.size(); ++i)
    {
        if (! lines[i].startsWith (ownClient + ":"))
            continue;

        for (int j = i + 1; j < lines.size() && lines[j].startsWithChar (' '); ++j)
        {
            if (lines[j].trim() == "midi-monitor:input")    sendPort = lines[i].trim();
            if (lines[j].trim() == peer.name + ":out")      returnPort = lines[i].trim();
        }
    }

    ASSERT_TRUE (sendPort.isNotEmpty() && returnPort.isNotEmpty()) << connections;
    runProgram (fervaline_test::jackToolCommand ("jack_connect", { sendPort, returnPort }), exitCode, 5000);
    ASSERT_EQ (exitCode, 0);
    context.getPlayHead().play (0.0, 30.0, false);

    // Note 60 starts at 0.5 s, note 64 at 1.5 s (120 bpm); the peer listens for 8 s of its own
    // clock and frames from the first connection, then reports.
    EXPECT_TRUE (pumpUntil ([&] { return ! peer.process.isRunning(); }, 60000));
    const auto received = peer.finishAndGetReceived();
    context.clearNodes();

    killIfRunning (dump);
    const auto dumped = dump.readAllProcessOutput();
    EXPECT_TRUE (dumped.contains ("90 3c")) << dumped;
    EXPECT_TRUE (dumped.contains ("90 40")) << dumped;
    closeDeviceManager();
    dm->setMidiPortBackend (nullptr);

    // The notes came back into the chain and went on past the insert to the peer.
    EXPECT_TRUE (received.joinIntoString (" ").contains ("903c")) << received.joinIntoString (" | ");
    EXPECT_TRUE (received.joinIntoString (" ").contains ("9040")) << received.joinIntoString (" | ");
}

} // namespace fervaline_test
