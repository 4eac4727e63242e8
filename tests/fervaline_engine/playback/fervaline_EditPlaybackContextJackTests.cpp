#include "fervaline_engine/model/fervaline_EditTestSupport.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/playback/audionodes/fervaline_WaveAudioNode.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/model/tracks/fervaline_TrackOutput.h"
#include "fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_JackTestServer.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** The process's device manager on the JACK server that scripts/test starts, or on a server of
    the test's own for the tests that time what a peer hears. */
class EditPlaybackContextJackTest  : public EditTest
{
protected:
    void TearDown() override
    {
        if (auto* dm = fe::DeviceManager::getInstanceWithoutCreating())
        {
            dm->shutdown();
            dm->clearAllDevices();
            dm->setMidiPortBackend (nullptr);
            closeAudioDeviceNow (*dm);   // before the test's own server goes
        }

        server = nullptr;

        // initialise starts the mixer threads; the rest of the test binary expects none.
        fe::MixerAudioNode::updateNumCPUs (1);
        EditTest::TearDown();
    }

    /** A sine of the amplitude at 48 kHz as the Edit's freeze file for the device. */
    static void writeSineFreezeFile (fe::Edit& e, const fe::OutputDevice& d, double seconds, float amplitude)
    {
        auto f = e.getTempDirectory (true).getChildFile ("freeze_" + e.getProjectItemID().toFileNameString()
                                                           + "_" + d.getDeviceID() + ".wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), 48000.0, 2, 24, {}, 0));
        juce::AudioBuffer<float> b (2, (int) (seconds * 48000.0));

        for (int i = 0; i < b.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                b.setSample (ch, i, amplitude * std::sin ((float) i * juce::MathConstants<float>::twoPi * 440.0f / 48000.0f));

        w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }

    /** On a synchronous server of the test's own (the shared one is asynchronous: a cycle our
        client misses on a loaded machine would shift the times the peer hears), starts a
        jack_midi_dump peer for the time, puts the device manager on a JACK MIDI port layer of its
        own and enables the MIDI output that reaches the peer: `device` after it, null when the
        test was skipped or failed (it then returns). */
    void startPeerAndOpenOutput (const juce::String& peerName, double seconds)
    {
        server = startOwnJackServer();

        if (server == nullptr)
            FERVALINE_SKIP_UNLESS_PROMISED ("needs jackd and scripts/start-jack");

        auto ports = std::make_unique<fe::JackMidiPortBackend> (uniqueClientName ("Fervaline" + peerName));
        peer = std::make_unique<JackMidiDump> (peerName + juce::String (juce::Random::getSystemRandom().nextInt (1000000)), seconds);

        if (! peer->started)
            FERVALINE_SKIP_UNLESS_PROMISED ("needs jackd2's jack_midi_dump");

        ASSERT_TRUE (peer->waitUntilListed (*ports));

        auto* dm = fe::DeviceManager::getInstance();
        dm->setMidiPortBackend (std::move (ports));
        // Tries again: opening can fail while another test process opens a client of the same name.
        ASSERT_TRUE (openDeviceManagerOnTestServer()) << log.getLines().joinIntoString ("\n");

        for (int i = 0; i < dm->getNumMidiOutputDevices(); ++i)
        {
            if (auto* d = dm->getMidiOutputDevice (i); d->getName() == peer->name + ":input")
            {
                d->setEnabled (true);
                ASSERT_TRUE (d->isPortOpen());
                device = d;
                return;
            }
        }

        FAIL() << "no MIDI output reaches " << peer->name;
    }

    std::unique_ptr<OwnJackServer> server;
    std::unique_ptr<JackMidiDump> peer;
    fe::MidiOutputDevice* device = nullptr;
    LogCapture log;

    /** Note-ons and note-offs the peer heard (the stop's controller resets are not the clip's). */
    struct ReceivedNote { double time; int status, channel, pitch, velocity; };

    static std::vector<ReceivedNote> notesHeardBy (JackMidiDump& peer, double sampleRate)
    {
        std::vector<ReceivedNote> notes;

        for (auto& e : peer.finishAndGetEvents())
        {
            auto* b = static_cast<const juce::uint8*> (e.bytes.getData());

            if (e.bytes.getSize() == 3 && ((b[0] & 0xf0) == 0x90 || (b[0] & 0xf0) == 0x80))
                notes.push_back ({ (double) e.frame / sampleRate, (b[0] & 0xf0) == 0x90 && b[2] > 0 ? 0x90 : 0x80,
                                   (b[0] & 0x0f) + 1, b[1], b[2] });
        }

        return notes;
    }
};

TEST_F (EditPlaybackContextJackTest, GraphsRebuiltWhileTheCallbackRunsKeepPlaying)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    auto* dm = fe::DeviceManager::getInstance();
    ASSERT_TRUE (openDeviceManagerOnTestServer()) << log.getLines().joinIntoString ("\n");
    ASSERT_GT (dm->getNumWaveOutputDevices(), 0);
    auto* output = dm->getWaveOutputDevice (0);

    // Frozen tracks play the freeze file (a real wave source); the others are plain tracks.
    juce::String tracks;

    for (int i = 0; i < 8; ++i)
        tracks << "<TRACK mediaId=\"1234/" << (i + 1) << "\"" << (i < 2 ? " frozen=\"1\"" : "") << ">"
               << "<OUTPUTDEVICES><DEVICE name=\"" << output->getName() << "\"/></OUTPUTDEVICES></TRACK>";

    // The freeze file is there before the Edit loads its frozen tracks (without one they unfreeze).
    writeSineFreezeFile (*openEdit ("<EDIT/>", projectNumber, 0), *output, 5.0, 0.5f);
    auto edit = openEdit ("<EDIT>" + tracks + "</EDIT>", projectNumber, 0);
    ASSERT_TRUE (fe::collectAudioTracks (*edit)[0]->isFrozen (fe::Track::groupFreeze));

    fe::LevelMeasurer::Client meter;

    {
        fe::EditPlaybackContext context (edit->getViewState());
        ASSERT_TRUE (context.isRegisteredWithDeviceManager());
        ASSERT_NE (context.getOutputInstanceFor (*output), nullptr);
        context.getLevelMeasurer().addClient (meter);

        context.getPlayHead().play (0.0, 5.0, true);
        context.buildAndStart (0.0);
        ASSERT_NE (context.getOutputInstanceFor (*output)->getAudioNode(), nullptr);

        const auto streamTimeAtStart = dm->getStreamTime();

        for (int i = 0; i < 200; ++i)
        {
            context.createAudioNodes (context.getPlayHead().getPosition(), false);

            // Now and then the device list goes and comes back (graphs with it), as a device
            // change does.
            if (i % 20 == 0)
            {
                context.releaseDeviceList();
                context.rebuildDeviceList();
                pumpFor (5);    // fixed: lets the message thread run amid the swaps
            }
        }

        // The callback went on through the swaps and the freeze file reaches the meter.
        EXPECT_TRUE (pumpUntil ([&] { return meter.levels[0].levelDb.load() > -12.0f; }, 5000))
            << "level " << meter.levels[0].levelDb.load();
        EXPECT_GT (dm->getStreamTime(), streamTimeAtStart);
        EXPECT_TRUE (context.areGraphsBuilt());

        context.clearNodes();
        context.getLevelMeasurer().removeClient (meter);
    }

    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

// A hundred tracks, each with a clip, added in one undo step while the Edit plays on the mixer
// threads join the graph that plays, and undoing the step takes them out of it again: each graph
// after a rebuild holds one source per clip of the Edit and none of a track that is gone, while
// the callback goes on.
TEST_F (EditPlaybackContextJackTest, AHundredTracksAddedInOneUndoStepWhilePlayingJoinAndLeaveTheGraph)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    auto* dm = fe::DeviceManager::getInstance();
    ASSERT_TRUE (openDeviceManagerOnTestServer()) << log.getLines().joinIntoString ("\n");
    ASSERT_GT (dm->getNumWaveOutputDevices(), 0);
    auto* output = dm->getWaveOutputDevice (0);
    fe::MixerAudioNode::updateNumCPUs (4);

    auto tone = appDataFolder.getChildFile ("tone.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (tone), 48000.0, 2, 24, {}, 0));
        juce::AudioBuffer<float> b (2, 4 * 48000);

        for (int i = 0; i < b.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                b.setSample (ch, i, 0.01f * std::sin ((float) i * 0.05f));

        w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }

    auto edit = openEdit ("<EDIT/>", projectNumber, 0);

    auto addTrackWithClip = [&]
    {
        auto* t = edit->insertNewAudioTrack (nullptr, {});
        ASSERT_NE (t, nullptr);
        t->getOutput().setOutputByName (output->getName());
        auto* clip = t->insertNewClip (fe::TrackItem::Type::wave, { 0.0, 4.0 }, nullptr);
        ASSERT_NE (clip, nullptr);
        clip->setSourceFile (tone, false);
    };

    for (int i = 0; i < 8; ++i)
        addTrackWithClip();

    auto& transport = edit->getTransport();

    // The sources of the graph that plays now (the message thread swaps graphs: read there).
    auto sourcesPlaying = [&]
    {
        struct Sources  : public fe::AudioNode::Visitor
        {
            void visit (fe::AudioNode* n) override
            {
                if (auto* w = dynamic_cast<fe::WaveAudioNode*> (n))
                    count += w->getFile().getFile() == file ? 1 : 1000;   // anything else is stale
            }

            juce::File file;
            int count = 0;
        } visitor;

        visitor.file = tone;

        if (auto* context = transport.getCurrentPlaybackContext())
            if (auto* out = context->getOutputInstanceFor (*output))
                if (auto* node = out->getAudioNode())
                    node->visitNodes (visitor);

        return visitor.count;
    };

    transport.play (false);
    ASSERT_TRUE (pumpUntil ([&] { return transport.isPlaying() && ! edit->isGraphRebuildPending() && sourcesPlaying() == 8; }, 10000))
        << sourcesPlaying() << " sources";

    // The new Edit's own empty tracks and the eight with clips.
    const auto tracksBefore = fe::collectAudioTracks (*edit).size();
    edit->getUndoManager().beginNewTransaction();

    for (int i = 0; i < 100; ++i)
        addTrackWithClip();

    const auto streamTimeBefore = dm->getStreamTime();
    EXPECT_TRUE (pumpUntil ([&] { return ! edit->isGraphRebuildPending() && sourcesPlaying() == 108; }, 10000))
        << sourcesPlaying() << " sources";
    EXPECT_TRUE (transport.isPlaying());

    edit->undo();
    EXPECT_EQ (fe::collectAudioTracks (*edit).size(), tracksBefore) << "the hundred tracks were one undo step";
    EXPECT_TRUE (pumpUntil ([&] { return ! edit->isGraphRebuildPending() && sourcesPlaying() == 8; }, 10000))
        << sourcesPlaying() << " sources";

    EXPECT_TRUE (pumpUntil ([&] { return dm->getStreamTime() > streamTimeBefore; }, 5000)) << "the callback stopped";
    transport.stop (false, false, true, false);
    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

// A looped MIDI clip spread over three channels, played by the context's own block on the JACK
// server, reaches jack_midi_dump through the dispatcher and the JACK port layer.
TEST_F (EditPlaybackContextJackTest, ALoopedMidiClipReachesAJackPeerInOrderAndOnTime)
{
    startPeerAndOpenOutput ("notesdump", 6.0);

    if (device == nullptr)
        return;

    auto* dm = fe::DeviceManager::getInstance();
    const auto sampleRate = dm->getSampleRate();
    JackXrunCounter xrunCounter;
    ASSERT_TRUE (xrunCounter.isCounting());

    // 120 bpm: four notes an eighth apart, 1/16 long, in a one-bar-half loop (1 s) played twice.
    auto edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"><OUTPUTDEVICES><DEVICE name=\"" + device->getName()
                            + "\"/></OUTPUTDEVICES>"
                            "<CLIP type=\"midi\" start=\"0.25\" length=\"2\" loopStartBeats=\"0\" loopLengthBeats=\"2\""
                            " maxNumChannels=\"3\"><MIDISEQUENCE>"
                            "<NOTE p=\"60\" v=\"100\" b=\"0\" l=\"0.25\"/><NOTE p=\"62\" v=\"100\" b=\"0.5\" l=\"0.25\"/>"
                            "<NOTE p=\"64\" v=\"100\" b=\"1\" l=\"0.25\"/><NOTE p=\"65\" v=\"100\" b=\"1.5\" l=\"0.25\"/>"
                            "</MIDISEQUENCE></CLIP></TRACK></EDIT>", projectNumber, 0);
    ASSERT_NE (edit, nullptr);

    {
        fe::EditPlaybackContext context (edit->getViewState());
        ASSERT_TRUE (context.isRegisteredWithDeviceManager());
        ASSERT_NE (context.getOutputInstanceFor (*device), nullptr);

        context.getPlayHead().play (0.0, 10.0, false);
        context.buildAndStart (0.0);
        ASSERT_NE (context.getOutputInstanceFor (*device)->getAudioNode(), nullptr);
        EXPECT_TRUE (context.getMidiDispatcher().isDispatching());

        // Until the play head has passed the clip: a synchronous server on a loaded machine runs
        // its cycles slower than the clock, and a fixed time would stop inside the clip.
        ASSERT_TRUE (pumpUntil ([&] { return context.getPlayHead().getPosition() >= 2.7; }, 30000));
        context.clearNodes();
    }

    const auto xruns = xrunCounter.getNumXruns();

    dm->setMidiPortBackend (nullptr);
    auto notes = notesHeardBy (*peer, sampleRate);

    // Two passes of on/off pairs: 0.25 s apart, each 0.125 s long, relative to the first note-on.
    const int pitches[] = { 60, 62, 64, 65 };
    ASSERT_EQ (notes.size(), 16u);
    const auto t0 = notes[0].time;
    juce::BigInteger channelsUsed;

    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (i);
        const bool on = i % 2 == 0;
        const auto expected = (i / 2) * 0.25 + (on ? 0.0 : 0.125);
        EXPECT_EQ (notes[(size_t) i].status, on ? 0x90 : 0x80);
        EXPECT_EQ (notes[(size_t) i].pitch, pitches[(i / 2) % 4]);

        // A cycle the server drops for the engine's client delays the Edit's audio and MIDI
        // alike, in the server's frames: lateness is excused only with the server's xruns to show.
        if (xruns == 0)
            EXPECT_NEAR (notes[(size_t) i].time - t0, expected, 0.005);
        else
            EXPECT_GE (notes[(size_t) i].time - t0, expected - 0.005);
        EXPECT_GE (notes[(size_t) i].channel, 1);
        EXPECT_LE (notes[(size_t) i].channel, 3);
        channelsUsed.setBit (notes[(size_t) i].channel);

        if (! on)
        {
            EXPECT_EQ (notes[(size_t) i].channel, notes[(size_t) i - 1].channel) << "a note-off on another channel than its note-on";
        }
    }

    EXPECT_EQ (channelsUsed.countNumberOfSetBits(), 3);

    if (xruns > 0)
        std::cout << xruns << " server xruns while playing: lateness not judged" << std::endl;
    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

// A step clip's drum notes reach a JACK peer on channel 10 at their steps' times.
TEST_F (EditPlaybackContextJackTest, AStepClipPlaysItsDrumNotesOnChannelTenToAJackPeer)
{
    startPeerAndOpenOutput ("stepsdump", 5.0);

    if (device == nullptr)
        return;

    const auto sampleRate = fe::DeviceManager::getInstance()->getSampleRate();

    // 120 bpm: a kick on steps 0 and 8 and a snare on step 4 of 16 quarter-beat steps (0.125 s).
    auto edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"><OUTPUTDEVICES><DEVICE name=\"" + device->getName()
                            + "\"/></OUTPUTDEVICES>"
                            "<CLIP type=\"sequencer\" mediaId=\"1234/2\" start=\"0.25\" length=\"2\" sequence=\"0\">"
                            "<CHANNELS><CHANNEL note=\"36\" velocity=\"127\"/><CHANNEL note=\"38\" velocity=\"127\"/></CHANNELS>"
                            "<PATTERNS><PATTERN numNotes=\"16\" noteLength=\"0.25\">"
                            "<CHANNEL pattern=\"100000001\" velocities=\"100\"/><CHANNEL pattern=\"10000\"/></PATTERN></PATTERNS>"
                            "</CLIP></TRACK></EDIT>", projectNumber, 0);
    ASSERT_NE (edit, nullptr);

    {
        fe::EditPlaybackContext context (edit->getViewState());
        context.getPlayHead().play (0.0, 10.0, false);
        context.buildAndStart (0.0);
        ASSERT_NE (context.getOutputInstanceFor (*device)->getAudioNode(), nullptr);
        // The clip's first section, heard in full (by the play head, not the clock).
        ASSERT_TRUE (pumpUntil ([&] { return context.getPlayHead().getPosition() >= 1.8; }, 30000));
        context.clearNodes();
    }

    fe::DeviceManager::getInstance()->setMidiPortBackend (nullptr);
    auto notes = notesHeardBy (*peer, sampleRate);

    std::vector<ReceivedNote> ons;

    for (auto& n : notes)
        if (n.status == 0x90)
            ons.push_back (n);

    ASSERT_GE (ons.size(), 3u);
    const struct { int pitch, velocity; double time; } expected[] = { { 36, 100, 0.0 }, { 38, 127, 0.5 }, { 36, 127, 1.0 } };

    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (ons[i].channel, 10);
        EXPECT_EQ (ons[i].pitch, expected[i].pitch);
        EXPECT_EQ (ons[i].velocity, expected[i].velocity);
        EXPECT_NEAR (ons[i].time - ons[0].time, expected[i].time, 0.01);
    }

    // No check of the log: the JACK tests run two at a time, and the device manager also sees the
    // other test's peer come and go.
}

} // namespace fervaline_test
