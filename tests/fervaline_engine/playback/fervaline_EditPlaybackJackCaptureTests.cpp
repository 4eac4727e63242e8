#include "fervaline_engine/model/edit/fervaline_EditFileTestFixture.h"
#include "fervaline_engine/model/clips/fervaline_WaveAudioClip.h"
#include "fervaline_engine/model/clips/fervaline_EditClip.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/audio_files/fervaline_AudioFileManager.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "fervaline_engine/utilities/fervaline_EditCommands.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_LogCapture.h"
#include "fervaline_JackCapture.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** A wave clip on an audio track played by an EditPlaybackContext on a dummy JACK server of the
    test's own (so the engine's client is the only "Fervaline" there), recorded from the engine's
    output ports by tests/helpers/jack_audio_capture.py and measured by sox. */
class EditPlaybackJackCaptureTest  : public EditFileTest
{
protected:
    static constexpr float sourcePeakDb = -6.0f;

    void TearDown() override
    {
        closeDeviceManager();   // the client goes before its server

        // initialise starts the mixer threads; the rest of the test binary expects none.
        fe::MixerAudioNode::updateNumCPUs (1);
        server = nullptr;
        edit = nullptr;
        project = nullptr;
        fe::AudioFileManager::getInstance().clearFiles();
        EditFileTest::TearDown();
    }

    /** The channels' peak levels in dB from `sox <file> -n stats` (-inf for silence), or empty. */
    static juce::Array<double> soxPeaksDb (const juce::File& f)
    {
        int exitCode = -1;
        auto text = runProgram ({ "sox", f.getFullPathName(), "-n", "stats" }, exitCode, 20000);
        juce::StringArray lines;
        lines.addLines (text);
        juce::Array<double> peaks;

        for (auto& l : lines)
        {
            if (! l.startsWith ("Pk lev dB"))
                continue;

            // "Pk lev dB   <overall> <left> <right>"
            auto fields = juce::StringArray::fromTokens (l.fromFirstOccurrenceOf ("dB", false, false), " ", {});
            fields.removeEmptyStrings();

            for (int i = 1; i < fields.size(); ++i)
                peaks.add (fields[i].startsWith ("-inf") ? -std::numeric_limits<double>::infinity()
                                                         : fields[i].getDoubleValue());
        }

        return peaks;
    }

    /** The rough frequency `sox <file> -n remix <channel> stat` hears in a channel (from 1). */
    static int soxRoughFrequency (const juce::File& f, int channel)
    {
        int exitCode = -1;
        auto text = runProgram ({ "sox", f.getFullPathName(), "-n", "remix", juce::String (channel), "stat" }, exitCode, 20000);
        return text.fromFirstOccurrenceOf ("Rough   frequency:", false, false).trim().getIntValue();
    }

    /** Records the engine's two output ports for a second; the capture file, or none on failure. */
    juce::File capture (const juce::String& name, juce::String& talk)
    {
        return captureEngineOutput (appDataFolder.getChildFile (name + ".wav"), 1.0, {}, talk);
    }

    /** Makes the sox tone a project item and opens the devices on the current server; the
        default wave output, or null. */
    fe::WaveOutputDevice* startDevicesAndMakeTone()
    {
        // A 1 kHz sine at -6 dBFS, 48 kHz like the server, longer than everything the test plays.
        project = makeListedProject ("Captures");
        auto toneFile = project->getDirectory().getChildFile ("tone.wav");
        int exitCode = -1;
        runProgram ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "24", toneFile.getFullPathName(),
                      "synth", "30", "sine", "1000", "gain", juce::String (sourcePeakDb) }, exitCode, 20000);
        tone = exitCode == 0 ? project->createNewItem (toneFile, "wave", "tone", {}, 5, false) : nullptr;

        auto* dm = fe::DeviceManager::getInstance();

        if (! openDeviceManagerOnTestServer() || tone == nullptr
             || dm->getSampleRate() != 48000.0 || dm->getNumWaveOutputDevices() == 0)
            return nullptr;

        return dm->getWaveOutputDevice (0);
    }

    /** Opens an Edit of one track holding the tone from 0 to 30 s, with the fader and clip
        gain given, routed to the output. */
    void openToneEdit (const fe::OutputDevice& output, float faderDb, float pan, int panLaw, float clipGainDb)
    {
        auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
        // A new Edit's master starts at -3 dB: this one is at 0 dB, so that the track's fader is heard alone.
        editFile.replaceWithText ("<EDIT><MASTERVOLUME><FILTER type=\"volume\" volume=\""
                                  + juce::String (fe::decibelsToFaderPosition (0.0f), 7) + "\"/></MASTERVOLUME>"
                                  "<TRACK mediaId=\"1/1\">"
                                  "<CLIP type=\"wave\" name=\"tone\" start=\"0\" length=\"30\" gain=\"" + juce::String (clipGainDb)
                                  + "\" source=\"" + tone->getID().toString() + "\"/>"
                                  "<FILTER type=\"volume\" volume=\"" + juce::String (fe::decibelsToFaderPosition (faderDb), 7)
                                  + "\" pan=\"" + juce::String (pan) + "\" panLaw=\"" + juce::String (panLaw) + "\"/>"
                                  "<OUTPUTDEVICES><DEVICE name=\"" + output.getName() + "\"/></OUTPUTDEVICES></TRACK></EDIT>");
        edit = nullptr;
        edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);
    }

    /** Checks a peak from sox against the source's peak plus the gain; -inf means silence. */
    static void expectGain (double measuredDb, double expectedGainDb, const char* channel)
    {
        SCOPED_TRACE (channel);

        if (std::isinf (expectedGainDb))
            EXPECT_LT (measuredDb, -90.0);
        else
            EXPECT_NEAR (measuredDb - sourcePeakDb, expectedGainDb, 0.5);
    }

    std::unique_ptr<OwnJackServer> server;   // outlives the devices opened on it
    fe::Project::Ptr project;
    fe::ProjectItem::Ptr tone;
    std::unique_ptr<fe::Edit> edit;
};

TEST_F (EditPlaybackJackCaptureTest, FaderPanAndClipGainReachTheJackPorts)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    server = std::make_unique<OwnJackServer> (juce::StringArray());
    ASSERT_TRUE (server->started);
    auto* output = startDevicesAndMakeTone();
    ASSERT_NE (output, nullptr);
    LogCapture log;

    struct Case
    {
        const char* name;
        float faderDb, pan;
        int panLaw;
        float clipGainDb;
        double expectedLeftDb, expectedRightDb;   // gain from the source; -inf for silence
    };

    constexpr auto silent = -std::numeric_limits<double>::infinity();
    const Case cases[] =
    {
        { "law 2, hard left, -6 dB",      -6.0f, -1.0f, 2,  0.0f, -6.02, silent },
        { "law 0, centre, 0 dB",           0.0f,  0.0f, 0,  0.0f,  0.0,  0.0 },
        { "clip gain -6 dB, fader 0 dB",   0.0f,  0.0f, 0, -6.0f, -6.0,  -6.0 },
        { "law 0, hard right, -6 dB",     -6.0f,  1.0f, 0,  0.0f, silent, 0.0 },   // law 0 gives 2g on the right
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openToneEdit (*output, c.faderDb, c.pan, c.panLaw, c.clipGainDb);
        ASSERT_EQ (collectAudioTracks (*edit).size(), 1);

        fe::EditPlaybackContext context (edit->getViewState());
        ASSERT_TRUE (context.isRegisteredWithDeviceManager());
        context.getPlayHead().play (0.0, 30.0, false);
        context.buildAndStart (0.0);
        ASSERT_NE (context.getOutputInstanceFor (*output), nullptr);
        ASSERT_NE (context.getOutputInstanceFor (*output)->getAudioNode(), nullptr);

        juce::String talk;
        auto recorded = capture ("capture_" + juce::String (&c - cases), talk);
        context.clearNodes();
        ASSERT_TRUE (recorded.existsAsFile()) << talk;

        auto peaks = soxPeaksDb (recorded);
        ASSERT_EQ (peaks.size(), 2) << talk;

        expectGain (peaks[0], c.expectedLeftDb, "left");
        expectGain (peaks[1], c.expectedRightDb, "right");

        // What is heard is the clip's tone, not a level alone.
        for (int ch = 0; ch < 2; ++ch)
            if (! std::isinf (ch == 0 ? c.expectedLeftDb : c.expectedRightDb))
                EXPECT_NEAR (soxRoughFrequency (recorded, ch + 1), 1000, 20) << "channel " << ch;
    }

    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

TEST_F (EditPlaybackJackCaptureTest, AClipGainChangeWhilePlayingIsHeardWithoutARebuild)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    server = std::make_unique<OwnJackServer> (juce::StringArray());
    ASSERT_TRUE (server->started);
    auto* output = startDevicesAndMakeTone();
    ASSERT_NE (output, nullptr);
    LogCapture log;

    openToneEdit (*output, 0.0f, 0.0f, 0, 0.0f);
    auto* clip = dynamic_cast<fe::WaveAudioClip*> (collectAudioTracks (*edit)[0]->getClips()[0]);
    ASSERT_NE (clip, nullptr);

    fe::EditPlaybackContext context (edit->getViewState());
    context.getPlayHead().play (0.0, 30.0, false);
    context.buildAndStart (0.0);
    auto* instance = context.getOutputInstanceFor (*output);
    ASSERT_NE (instance, nullptr);
    auto* graph = instance->getAudioNode();
    ASSERT_NE (graph, nullptr);

    juce::String talk;
    auto before = capture ("before", talk);
    ASSERT_TRUE (before.existsAsFile()) << talk;

    clip->setGainDB (-12.0f);
    pumpFor (50);       // fixed: the blocks under way play out; the new level shows only in the capture
    auto after = capture ("after", talk);
    ASSERT_TRUE (after.existsAsFile()) << talk;

    // The same graph played on; only the clip's live level changed.
    EXPECT_EQ (instance->getAudioNode(), graph);
    context.clearNodes();

    auto peaksBefore = soxPeaksDb (before), peaksAfter = soxPeaksDb (after);
    ASSERT_EQ (peaksBefore.size(), 2);
    ASSERT_EQ (peaksAfter.size(), 2);

    for (int ch = 0; ch < 2; ++ch)
    {
        expectGain (peaksBefore[ch], 0.0, ch == 0 ? "left before" : "right before");
        expectGain (peaksAfter[ch], -12.0, ch == 0 ? "left after" : "right after");
    }

    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

// An Edit clip plays the render of another Edit of the project: the tone the section Edit holds
// reaches the JACK ports at its own level and pitch. The control: with rendering off the clip
// has no file and the ports are silent.
TEST_F (EditPlaybackJackCaptureTest, AnEditClipPlaysTheRenderOfItsSourceEdit)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    server = std::make_unique<OwnJackServer> (juce::StringArray());
    ASSERT_TRUE (server->started);
    auto* output = startDevicesAndMakeTone();
    ASSERT_NE (output, nullptr);
    LogCapture log;

    const auto masterAtZero = "<MASTERVOLUME><FILTER type=\"volume\" volume=\""
                              + juce::String (fe::decibelsToFaderPosition (0.0f), 7) + "\"/></MASTERVOLUME>";
    auto sectionFile = project->getDirectory().getChildFile ("section.fervalineedit");
    sectionFile.replaceWithText ("<EDIT>" + masterAtZero + "<TRACK mediaId=\"2/1\">"
                                 "<CLIP type=\"wave\" name=\"tone\" start=\"0\" length=\"10\" source=\"" + tone->getID().toString() + "\"/>"
                                 "</TRACK></EDIT>");
    auto section = project->createNewItem (sectionFile, "edit", "section", {}, 1, false);
    ASSERT_NE (section, nullptr);
    section->setLength (10.0);

    auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
    editFile.replaceWithText ("<EDIT>" + masterAtZero + "<TRACK mediaId=\"1/1\">"
                              "<CLIP type=\"edit\" name=\"section\" start=\"0\" length=\"10\" renderEnabled=\"0\" source=\""
                              + section->getID().toString() + "\"/>"
                              "<OUTPUTDEVICES><DEVICE name=\"" + output->getName() + "\"/></OUTPUTDEVICES></TRACK></EDIT>");
    edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);
    auto* clip = dynamic_cast<fe::EditClip*> (collectAudioTracks (*edit)[0]->getClips()[0]);
    ASSERT_NE (clip, nullptr);

    auto playAndCapture = [&] (const juce::String& name)
    {
        fe::EditPlaybackContext context (edit->getViewState());
        context.getPlayHead().play (0.0, 10.0, true);
        context.buildAndStart (0.0);
        juce::String talk;
        auto recorded = capture (name, talk);
        EXPECT_TRUE (recorded.existsAsFile()) << talk;
        context.clearNodes();
        return recorded;
    };

    auto silent = soxPeaksDb (playAndCapture ("edit_clip_disabled"));
    ASSERT_EQ (silent.size(), 2);
    expectGain (silent[0], -std::numeric_limits<double>::infinity(), "left, rendering off");

    // The render, then the tempo-following proxy made of it (the clip follows the host's tempo).
    clip->setRenderEnabled (true);
    ASSERT_TRUE (pumpUntil ([clip] { return clip->getCurrentRenderJob() == nullptr
                                             && clip->getAudioFile().getFile().getFileName().startsWith ("render_")
                                             && clip->getAudioFile().getFile().existsAsFile()
                                             && clip->getPlaybackFile().getSampleRate() > 0.0; }, 60000));
    EXPECT_FALSE (clip->hasRenderFailed());

    auto played = playAndCapture ("edit_clip_rendered");
    auto peaks = soxPeaksDb (played);
    ASSERT_EQ (peaks.size(), 2);
    expectGain (peaks[0], 0.0, "left");
    expectGain (peaks[1], 0.0, "right");
    EXPECT_NEAR (soxRoughFrequency (played, 1), 1000, 20);

    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

// Panic releases the whole playback graph: what was sounding stops at once and the transport
// with it, a new context stands ready, and the next play is heard again.
TEST_F (EditPlaybackJackCaptureTest, PanicReleasesTheGraphAndTheNextPlayIsHeard)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    server = std::make_unique<OwnJackServer> (juce::StringArray());
    ASSERT_TRUE (server->started);
    auto* output = startDevicesAndMakeTone();
    ASSERT_NE (output, nullptr);
    LogCapture log;

    openToneEdit (*output, 0.0f, 0.0f, 0, 0.0f);
    services.setActiveEdit (edit.get());
    auto& transport = edit->getTransport();

    auto heard = [&] (const juce::String& name)
    {
        juce::String talk;
        auto recorded = capture (name, talk);
        EXPECT_TRUE (recorded.existsAsFile()) << talk;
        auto peaks = soxPeaksDb (recorded);
        return peaks.size() == 2 && peaks[0] > sourcePeakDb - 1.0 && peaks[1] > sourcePeakDb - 1.0;
    };

    transport.play (false);
    ASSERT_TRUE (transport.isPlaying());
    ASSERT_TRUE (pumpUntil ([&] { return transport.isPlaybackContextAllocated(); }));
    EXPECT_TRUE (heard ("playing"));    // control: the tone sounds before the panic

    fe::EditCommands::panic();
    EXPECT_FALSE (transport.isPlaying());
    EXPECT_TRUE (transport.isPlaybackContextAllocated()) << "a new context is made at once";
    EXPECT_FALSE (heard ("after panic"));

    transport.play (false);
    ASSERT_TRUE (transport.isPlaying());
    EXPECT_TRUE (heard ("played again"));
    transport.stop ({});
    services.setActiveEdit (nullptr);
    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

} // namespace fervaline_test
