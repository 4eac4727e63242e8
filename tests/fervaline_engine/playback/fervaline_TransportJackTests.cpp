#include "fervaline_engine/model/edit/fervaline_EditFileTestFixture.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/audio_files/fervaline_AudioFileManager.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_LogCapture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** An Edit played with its transport on a dummy JACK server of the test's own, heard by JACK
    clients of python3-jack-client. */
class TransportJackTest  : public EditFileTest
{
protected:
    void SetUp() override
    {
        EditFileTest::SetUp();
        previousServices = fe::ApplicationServices::setInstance (&services);
    }

    void TearDown() override
    {
        edit = nullptr;

        if (auto* dm = fe::DeviceManager::getInstanceWithoutCreating())
        {
            dm->shutdown();
            dm->clearAllDevices();
            dm->setMidiPortBackend (nullptr);
            closeAudioDeviceNow (*dm);   // before its server goes
        }

        fe::MixerAudioNode::updateNumCPUs (1);
        server = nullptr;
        project = nullptr;
        fe::AudioFileManager::getInstance().clearFiles();
        fe::ApplicationServices::setInstance (previousServices);
        EditFileTest::TearDown();
    }

    bool startServer()
    {
        server = nullptr;
        server = startOwnJackServer();
        return server != nullptr;
    }

    /** Opens the process's devices on the test's server (another test process may be opening
        its own "Fervaline" at the same instant, so it tries again). */
    bool startDevices()
    {
        if (! startServer())
            return false;

        return openDeviceManagerOnTestServer() && fe::DeviceManager::getInstance()->getSampleRate() == 48000.0;
    }

    /** Records the engine's output ports for a second into a 24-bit WAV; none on failure. */
    juce::File capture (const juce::String& name, juce::String& talk)
    {
        auto out = appDataFolder.getChildFile (name + ".wav");
        juce::ChildProcess p;

        if (! p.start (juce::StringArray { "/usr/bin/python3", getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                                           "--name", "capture", "--source", "Fervaline", "--seconds", "1", "--out", out.getFullPathName() }))
            return {};

        pumpUntil ([&] { return ! p.isRunning(); }, 20000);
        talk = p.readAllProcessOutput();
        return ! p.isRunning() && p.getExitCode() == 0 && out.existsAsFile() ? out : juce::File();
    }

    static juce::AudioBuffer<float> readWav (const juce::File& f)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> r (wav.createReaderFor (new juce::FileInputStream (f), true));
        juce::AudioBuffer<float> b;

        if (r != nullptr)
        {
            b.setSize ((int) r->numChannels, (int) r->lengthInSamples);
            r->read (&b, 0, b.getNumSamples(), 0, true, true);
        }

        return b;
    }

    fe::HeadlessApplicationServices services;
    fe::ApplicationServices* previousServices = nullptr;
    std::unique_ptr<OwnJackServer> server;
    fe::Project::Ptr project;
    std::unique_ptr<fe::Edit> edit;
};

// A patchbay shows the program by name; with the name taken (another copy running) the server
// adds its suffix.
TEST_F (TransportJackTest, TheDeviceIsTheJackClientFervaline)
{
    if (getTestServerName().isEmpty())
        GTEST_SKIP() << "needs the JACK server that scripts/test starts";

    struct Case { const char* name; bool nameTaken; const char* client; };
    const Case cases[] = { { "the first copy", false, "Fervaline" }, { "a second copy", true, "Fervaline-01" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (startServer());
        std::unique_ptr<fe::JackMidiPortBackend> otherCopy;

        if (c.nameTaken)
        {
            otherCopy = std::make_unique<fe::JackMidiPortBackend> ("Fervaline");
            otherCopy->getInputPortNames();     // opens its client
        }

        ASSERT_TRUE (openDeviceManagerOnTestServer());
        int exitCode = -1;
        const auto ports = juce::StringArray::fromLines (runProgram (jackToolCommand ("jack_lsp"), exitCode, 10000));
        EXPECT_TRUE (ports.contains (juce::String (c.client) + ":out_1")) << ports.joinIntoString (" ");
        EXPECT_FALSE (ports.joinIntoString (" ").contains ("JUCEJack")) << "the toolkit's default name";

        closeDeviceManager();
        otherCopy = nullptr;
    }
}

TEST_F (TransportJackTest, PlayGivesTheClipsSamplesTimesItsGainsAndStopGivesSilence)
{
    if (getTestServerName().isEmpty())
        GTEST_SKIP() << "needs the JACK server that scripts/test starts";

    ASSERT_TRUE (startDevices());
    auto* dm = fe::DeviceManager::getInstance();
    ASSERT_GT (dm->getNumWaveOutputDevices(), 0);
    auto* output = dm->getWaveOutputDevice (0);
    LogCapture log;

    // A full-scale sawtooth of 8 s periods, 24-bit at the server's rate: every sample of a
    // stretch shorter than a period has a value of its own, 5e-6 from the next.
    project = makeListedProject ("Transport");
    auto source = project->getDirectory().getChildFile ("ramp.wav");
    int exitCode = -1;
    runProgram ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "24", source.getFullPathName(), "synth", "30", "sawtooth", "0.125" }, exitCode, 20000);
    ASSERT_EQ (exitCode, 0);
    auto item = project->createNewItem (source, "wave", "ramp", {}, 5, false);
    ASSERT_NE (item, nullptr);

    // Clip gain -6 dB and pan 0.4; track and master at 0 dB (the track's pan law 0 keeps the centre at 1).
    const float clipGainDb = -6.0f, clipPan = 0.4f;
    auto zeroDb = juce::String (fe::decibelsToFaderPosition (0.0f), 7);
    auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
    editFile.replaceWithText ("<EDIT><MASTERVOLUME><FILTER type=\"volume\" volume=\"" + zeroDb + "\"/></MASTERVOLUME>"
                              "<TRACK mediaId=\"1/1\"><CLIP type=\"wave\" name=\"ramp\" start=\"0\" length=\"30\" gain=\""
                              + juce::String (clipGainDb) + "\" pan=\"" + juce::String (clipPan) + "\" source=\"" + item->getID().toString() + "\"/>"
                              "<FILTER type=\"volume\" volume=\"" + zeroDb + "\" pan=\"0\" panLaw=\"0\"/>"
                              "<OUTPUTDEVICES><DEVICE name=\"" + output->getName() + "\"/></OUTPUTDEVICES></TRACK></EDIT>");
    edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);
    ASSERT_EQ (collectAudioTracks (*edit).size(), 1);

    const double cursor = 5.0;
    edit->getViewState().setCursorPosition (cursor, false);
    auto& transport = edit->getTransport();
    transport.play (false);
    ASSERT_TRUE (transport.isPlaying()) << (services.getShownItems().empty() ? "" : services.getShownItems().back().text);

    const auto g = juce::Decibels::decibelsToGain (clipGainDb);
    const float gains[] = { g * (1.0f - clipPan), g * (1.0f + clipPan) };
    auto src = readWav (source);

    // Lined up at the recording's first sample (the source sample nearest it after the cursor),
    // every sample must follow; the text tells where one does not.
    auto compare = [&] (const juce::AudioBuffer<float>& played) -> juce::String
    {
        if (played.getNumChannels() != 2 || played.getNumSamples() < 40000)
            return "a short recording";

        // Anywhere after the cursor: on a loaded machine the capturing client may take seconds to
        // start. A later period of the sawtooth holds the same values, so any match will do.
        const int from = (int) (cursor * 48000.0), to = src.getNumSamples() - played.getNumSamples();
        int offset = -1;
        float best = 1.0f;

        for (int j = from; j < to; ++j)
        {
            auto e = std::abs (src.getSample (0, j) * gains[0] - played.getSample (0, 0))
                       + std::abs (src.getSample (1, j) * gains[1] - played.getSample (1, 0));

            if (e < best)
            {
                best = e;
                offset = j;
            }
        }

        if (offset < from || offset + played.getNumSamples() >= src.getNumSamples())
            return "no line-up after the cursor";

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < played.getNumSamples(); ++i)
                if (std::abs (played.getSample (ch, i) - src.getSample (ch, offset + i) * gains[ch]) > 1.0e-6f)
                    return "channel " + juce::String (ch) + " sample " + juce::String (i) + " (source sample "
                             + juce::String (offset + i) + "): " + juce::String (played.getSample (ch, i), 7) + " for "
                             + juce::String (src.getSample (ch, offset + i) * gains[ch], 7);

        // Control: one sample off does not line up.
        if (std::abs (played.getSample (0, 100) - src.getSample (0, offset + 101) * gains[0]) <= 1.0e-6f)
            return "the check cannot tell neighbouring samples apart";

        return {};
    };

    // A period the capturing client misses under load shows as a jump: such a capture is made again.
    juce::String talk, mismatch;

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        auto playedFile = capture ("played" + juce::String (attempt), talk);
        ASSERT_TRUE (playedFile.existsAsFile()) << talk;
        mismatch = compare (readWav (playedFile));

        if (mismatch.isEmpty())
            break;
    }

    EXPECT_EQ (mismatch, "");

    transport.stop (false, false, false, false);
    EXPECT_FALSE (transport.isPlaying());
    pumpFor (100);      // fixed: lets the stop reach the server's blocks before the capture
    auto stoppedFile = capture ("stopped", talk);
    ASSERT_TRUE (stoppedFile.existsAsFile()) << talk;
    auto stopped = readWav (stoppedFile);

    ASSERT_GT (stopped.getNumSamples(), 40000);
    EXPECT_EQ (stopped.getMagnitude (0, stopped.getNumSamples()), 0.0f);
    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

TEST_F (TransportJackTest, ClockAndTimecodeFollowThePlayPosition)
{
    if (getTestServerName().isEmpty())
        GTEST_SKIP() << "needs the JACK server that scripts/test starts";

    ASSERT_TRUE (startServer());
    auto ports = std::make_unique<fe::JackMidiPortBackend> (uniqueClientName ("FervalineTransportTest"));
    // The peer listens until the test has stopped sending: timed from its first connection, it
    // left while a loaded machine was still making the Edit, and heard no timecode at all.
    auto heardAll = appDataFolder.getChildFile ("clock-done");
    JackMidiPeer peer ("clock" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)), 5.0, {},
                       { "--until", heardAll.getFullPathName() });
    ASSERT_TRUE (peer.started);
    ASSERT_TRUE (peer.waitUntilListed (*ports));

    auto* dm = fe::DeviceManager::getInstance();
    dm->setMidiPortBackend (std::move (ports));
    ASSERT_TRUE (openDeviceManagerOnTestServer());
    const int period = dm->getBlockSize();
    ASSERT_GT (period, 0);
    ASSERT_EQ (dm->getSampleRate(), 48000.0);

    fe::MidiOutputDevice* device = nullptr;

    for (int i = 0; i < dm->getNumMidiOutputDevices(); ++i)
        if (dm->getMidiOutputDevice (i)->getName() == peer.name + ":in")
            device = dm->getMidiOutputDevice (i);

    ASSERT_NE (device, nullptr);
    device->setEnabled (true);
    ASSERT_TRUE (device->isPortOpen());
    device->setSendingMidiClock (true);
    device->setSendingTimecode (true);

    edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, projectNumber), writeFile ("<EDIT/>", "Clock.fervalineedit"));  // 120 bpm, 24 fps
    const double cursor = 10.0;
    edit->getViewState().setCursorPosition (cursor, false);
    edit->getTransport().play (false);
    ASSERT_TRUE (edit->getTransport().isPlaying());
    // Two seconds of timecode to measure, by the transport's position (a synchronous server on a
    // loaded machine runs its cycles slower than the clock).
    ASSERT_TRUE (pumpUntil ([&] { return edit->getTransport().getPosition() >= cursor + 2.0; }, 30000));
    edit->getTransport().stop (false, true, false, false);
    dm->shutdown();
    dm->setMidiPortBackend (nullptr);

    ASSERT_TRUE (heardAll.create());
    peer.process.waitForProcessToFinish (15000);
    juce::StringArray lines;
    lines.addLines (peer.output + peer.process.readAllProcessOutput());
    struct Event { juce::int64 frame; juce::MemoryBlock bytes; };
    std::vector<Event> events;

    for (auto& l : lines)
    {
        auto frame = l.upToFirstOccurrenceOf (" ", false, false);
        auto hex = l.fromFirstOccurrenceOf (" ", false, false);

        if (frame.isNotEmpty() && frame.containsOnly ("0123456789") && hex.isNotEmpty() && hex.containsOnly ("0123456789abcdef"))
        {
            Event e { frame.getLargeIntValue(), {} };
            e.bytes.loadFromHexString (hex);
            events.push_back (std::move (e));
        }
    }

    // A client that is late for a cycle on a loaded machine leaves its port's buffer as it was,
    // and the server hands the peer that period again: the same bytes at the same offsets one
    // period later. Such a period is heard once. (Quarter frames are 500 frames apart and clocks
    // 1000, so no real period repeats the one before it.)
    {
        auto periodOf = [period] (const Event& e) { return e.frame / period; };
        auto samePeriods = [&] (size_t a, size_t b, size_t n)
        {
            for (size_t i = 0; i < n; ++i)
                if (events[a + i].frame + period != events[b + i].frame || events[a + i].bytes != events[b + i].bytes)
                    return false;

            return true;
        };

        std::vector<Event> heard;
        size_t previousStart = 0, previousCount = 0, replayed = 0;

        for (size_t start = 0; start < events.size();)
        {
            auto end = start;

            while (end < events.size() && periodOf (events[end]) == periodOf (events[start]))
                ++end;

            const auto count = end - start;
            const bool replay = previousCount == count && periodOf (events[previousStart]) + 1 == periodOf (events[start])
                                  && samePeriods (previousStart, start, count);

            if (replay)
                ++replayed;
            else
                for (auto i = start; i < end; ++i)
                    heard.push_back (events[i]);

            previousStart = start;
            previousCount = count;
            start = end;
        }

        if (replayed > 0)
            std::cout << replayed << " periods heard twice" << std::endl;

        events = std::move (heard);
    }

    // The timecode: a full frame at the play position, then quarter frames; each cycle of eight
    // carries the time of its piece 0, two frames after the cycle before.
    double fullFrameTime = -1.0;
    struct Code { double time; size_t eventIndex; };
    std::vector<Code> codes;
    std::vector<size_t> clocks;
    int pieces[8] = {};
    int lastPieceInRun = -1;     // pieces 0, 1, ... heard one after the other; -1: none

    for (size_t n = 0; n < events.size(); ++n)
    {
        auto& e = events[n];
        auto* b = static_cast<const juce::uint8*> (e.bytes.getData());

        if (e.bytes.getSize() == 1 && b[0] == 0xf8)
            clocks.push_back (n);

        if (fullFrameTime < 0.0 && e.bytes.getSize() == 10 && b[0] == 0xf0 && b[1] == 0x7f && b[3] == 0x01 && b[4] == 0x01)
            fullFrameTime = (b[5] & 0x1f) * 3600.0 + b[6] * 60.0 + b[7] + b[8] / 24.0;

        if (e.bytes.getSize() != 2 || b[0] != 0xf1)
            continue;

        // A code is read from the eight pieces of one cycle heard in a row, as a receiver reads
        // it: a lost period takes a piece, and that cycle gives no code.
        const int type = b[1] >> 4;
        pieces[type] = b[1] & 0x0f;
        lastPieceInRun = type == lastPieceInRun + 1 ? type : (type == 0 ? 0 : -1);

        if (type == 7 && lastPieceInRun == 7)
            codes.push_back ({ (pieces[6] | ((pieces[7] & 1) << 4)) * 3600.0 + (pieces[4] | (pieces[5] << 4)) * 60.0
                                 + (pieces[2] | (pieces[3] << 4)) + (pieces[0] | (pieces[1] << 4)) / 24.0, n });
    }

    EXPECT_NEAR (fullFrameTime, cursor, 1.0 / 24.0 + 1.0e-9);
    ASSERT_GT (codes.size(), 12u);
    EXPECT_GE (codes.front().time, cursor - 1.0e-9);
    EXPECT_LT (codes.front().time, cursor + 3.0 / 24.0) << "the first code is not at the play position";

    // Each code moves on by whole cycles (a loaded machine can make the peer miss a period, and
    // what JACK delivered in it); the last may repeat as the transport stops. The clock is
    // counted over the longest stretch without a missed cycle: 24 per quarter note at 120 bpm.
    size_t runStart = 0, bestStart = 0, bestLength = 0;

    for (size_t i = 1; i < codes.size(); ++i)
    {
        const auto cycles = (codes[i].time - codes[i - 1].time) * 12.0;

        if (i + 1 < codes.size())
            EXPECT_TRUE (cycles > 0.5 && std::abs (cycles - std::round (cycles)) < 1.0e-6)
                << "code " << i << " of " << codes.size() << " at " << codes[i].time;

        if (std::abs (cycles - 1.0) > 1.0e-6)
            runStart = i;

        if (i - runStart > bestLength)
        {
            bestLength = i - runStart;
            bestStart = runStart;
        }
    }

    ASSERT_GE (bestLength, 12u) << "less than a second of unbroken timecode";
    ASSERT_GT (clocks.size(), 40u);

    // The clock starts on a beat after the song position: count from the first code after it.
    auto firstIndex = bestStart;

    while (firstIndex < bestStart + bestLength && codes[firstIndex].eventIndex < clocks.front())
        ++firstIndex;

    const auto& first = codes[firstIndex];
    const auto& last = codes[bestStart + bestLength];
    ASSERT_GT (last.time - first.time, 0.5) << "less than half a second of clock beside unbroken timecode";
    const auto numClocks = std::count_if (clocks.begin(), clocks.end(), [&] (size_t n) { return n > first.eventIndex && n < last.eventIndex; });
    const auto quarterNotes = (last.time - first.time) * 2.0;
    EXPECT_NEAR ((double) numClocks, quarterNotes * 24.0, 1.5) << numClocks << " clocks over " << quarterNotes << " quarter notes";

    // Control: clock and timecode stop with the transport.
    EXPECT_FALSE (edit->getTransport().isPlaying());
}

TEST_F (TransportJackTest, AServerThatDiesWhilePlayingStopsTheTransportAndSaysSo)
{
    ASSERT_TRUE (startDevices());
    LogCapture log;

    project = makeListedProject ("Lost");
    auto editFile = project->getDirectory().getChildFile ("lost.fervalineedit");
    editFile.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\"/></EDIT>");
    edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (78, project->getProjectId()), editFile);

    auto& transport = edit->getTransport();
    transport.play (false);
    ASSERT_TRUE (transport.isPlaying());

    // Ended by its pid, as a user would end it. Not SIGKILL: a killed server keeps its slot in
    // libjack's machine-wide table of servers, and a few such runs leave no room for a new one.
    ASSERT_GT (server->pid, 0);
    ::kill (server->pid, SIGTERM);

    ASSERT_TRUE (pumpUntil ([&] { return ! transport.isPlaying(); }, 20000));
    EXPECT_TRUE (pumpUntil ([&] { return log.contains ("*** ERROR: The audio device \"system\" has stopped"); }, 5000))
        << log.getLines().joinIntoString ("\n");

    auto shown = services.getShownItems();
    EXPECT_TRUE (std::any_of (shown.begin(), shown.end(), [] (auto& item) { return item.kind == "bubble" && item.text.contains ("has stopped"); }));
    EXPECT_EQ (log.countLinesContaining ("has stopped"), 1);

    // The dead device is let go of, so nothing takes it for an open one.
    EXPECT_EQ (fe::DeviceManager::getInstance()->getAudioDeviceManager().getCurrentAudioDevice(), nullptr);
}

// Playing gives the first input to the first track (the Edit stores no device state): the
// slot's text changes in the tree, but an Edit that was only played has no unsaved work. The
// control: a change of the user's after playing still counts.
TEST_F (TransportJackTest, AnEditThatWasOnlyPlayedHasNothingToSave)
{
    if (getTestServerName().isEmpty())
        GTEST_SKIP() << "needs the JACK server that scripts/test starts";

    ASSERT_TRUE (startDevices());
    auto* output = fe::DeviceManager::getInstance()->getWaveOutputDevice (0);
    ASSERT_NE (output, nullptr);
    project = makeListedProject ("Played");
    auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
    editFile.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\"><OUTPUTDEVICES><DEVICE name=\"" + output->getName()
                              + "\"/></OUTPUTDEVICES></TRACK></EDIT>");
    edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);
    // Past the one reset that forgets the fixes of loading: a change from here on is kept.
    edit->markAsChanged();
    ASSERT_TRUE (pumpUntil ([&] { return ! edit->hasChangedSinceSaved(); }));
    auto& track = *collectAudioTracks (*edit).getFirst();
    const auto slotBefore = track.getInputSlotText (0);

    auto& transport = edit->getTransport();
    transport.play (false);
    ASSERT_TRUE (transport.isPlaying());
    pumpFor (300);
    transport.stop ({});

    EXPECT_NE (track.getInputSlotText (0), slotBefore) << "the play gave the track an input";
    EXPECT_FALSE (edit->hasChangedSinceSaved());

    track.setMute (true);
    EXPECT_TRUE (edit->hasChangedSinceSaved());
}

} // namespace fervaline_test
