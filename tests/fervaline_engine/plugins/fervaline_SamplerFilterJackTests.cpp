#include "fervaline_engine/model/edit/fervaline_EditFileTestFixture.h"
#include "fervaline_engine/audio_files/fervaline_AudioFileManager.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"
#include "fervaline_engine/plugins/fervaline_SamplerFilter.h"
#include "support/fervaline_JackTestServer.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <complex>

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** A sampler on a track, played by MIDI notes of a clip on a dummy JACK server of the test's
    own; its output ports are recorded and their spectrum read. */
class SamplerFilterJackTest  : public EditFileTest
{
protected:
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

    /** The level in dB of the left channel at a frequency (a plain DFT over the whole capture). */
    static double levelDb (const juce::AudioBuffer<float>& b, double frequency, double rate)
    {
        std::complex<double> sum;

        for (int i = 0; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (0, i) * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * i / rate);

        return 20.0 * std::log10 (std::abs (sum) / b.getNumSamples() + 1.0e-12);
    }

    /** Starts the test's own server, makes a project with a 20 s 440 Hz tone and opens an Edit
        whose track plays these notes through a sampler holding the tone on key 69. */
    void openSamplerEdit (const juce::String& notes)
    {
        server = std::make_unique<OwnJackServer> (juce::StringArray());
        ASSERT_TRUE (server->started);
        ASSERT_TRUE (openDeviceManagerOnTestServer());
        ASSERT_EQ (fe::DeviceManager::getInstance()->getSampleRate(), 48000.0);

        project = makeListedProject ("Sampler");
        auto toneFile = project->getDirectory().getChildFile ("a440.wav");
        int exitCode = -1;
        runProgram ({ "sox", "-n", "-r", "48000", "-c", "1", "-b", "24", toneFile.getFullPathName(),
                      "synth", "20", "sine", "440", "vol", "0.2" }, exitCode, 20000);
        ASSERT_EQ (exitCode, 0);
        auto tone = project->createNewItem (toneFile, "wave", "a440", {}, 5, false);
        ASSERT_NE (tone, nullptr);

        auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
        editFile.replaceWithText ("<EDIT><MASTERVOLUME><FILTER type=\"volume\" volume=\""
                                  + juce::String (fe::decibelsToFaderPosition (0.0f), 7) + "\"/></MASTERVOLUME>"
                                  "<TRACK mediaId=\"1/1\"><CLIP type=\"midi\" start=\"0\" length=\"30\"><MIDISEQUENCE>"
                                  + notes + "</MIDISEQUENCE></CLIP>"
                                  "<FILTER type=\"sampler\"><SOUND mediaId=\"" + tone->getID().toString() + "\" name=\"a\" startTime=\"0\""
                                  " length=\"0\" keyNote=\"69\" minNote=\"0\" maxNote=\"127\" gainDb=\"0\" pan=\"0\"/></FILTER>"
                                  "</TRACK></EDIT>");
        edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);

        // The sounds load on the message thread after the plug-in is made.
        deliverPendingMessages();
    }

    /** Records the program's output ports for that long; talk gets what the recorder said. */
    juce::AudioBuffer<float> capture (double seconds, juce::String& talk)
    {
        auto out = appDataFolder.getChildFile ("sampler.wav");
        out.deleteFile();
        juce::ChildProcess p;

        if (! p.start (juce::StringArray { "/usr/bin/python3", getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                                           "--name", "capture", "--source", "Fervaline", "--seconds", juce::String (seconds),
                                           "--out", out.getFullPathName() }))
            return {};

        pumpUntil ([&] { return ! p.isRunning(); }, 20000);
        talk = p.readAllProcessOutput();

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> r (wav.createReaderFor (new juce::FileInputStream (out), true));

        if (r == nullptr)
            return {};

        juce::AudioBuffer<float> b ((int) r->numChannels, (int) r->lengthInSamples);
        r->read (&b, 0, (int) r->lengthInSamples, 0, true, true);
        return b;
    }

    fe::SamplerFilter* findSampler() const
    {
        for (auto* f : edit->getAllFilters (false))
            if (auto* sampler = dynamic_cast<fe::SamplerFilter*> (f))
                return sampler;

        return nullptr;
    }

    std::unique_ptr<OwnJackServer> server;
    fe::Project::Ptr project;
    std::unique_ptr<fe::Edit> edit;
};

// Four notes at once (from 0.5 s) on a 440 Hz sample with its root on key 69: the capture holds
// 220, 440, 587.3 and 880 Hz, and nothing at frequencies between them.
TEST_F (SamplerFilterJackTest, FourNotesSoundAtTheirPitchesOnTheJackPorts)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    openSamplerEdit ("<NOTE p=\"57\" v=\"127\" b=\"1\" l=\"40\"/><NOTE p=\"69\" v=\"127\" b=\"1\" l=\"40\"/>"
                     "<NOTE p=\"74\" v=\"127\" b=\"1\" l=\"40\"/><NOTE p=\"81\" v=\"127\" b=\"1\" l=\"40\"/>");
    ASSERT_NE (edit, nullptr);

    fe::EditPlaybackContext context (edit->getViewState());
    context.getPlayHead().play (0.0, 30.0, false);
    context.buildAndStart (0.0);

    juce::String talk;
    const auto b = capture (1.0, talk);

    // All four notes sound while the capture runs.
    ASSERT_NE (findSampler(), nullptr);
    EXPECT_EQ (findSampler()->getNumPlayingNotes(), 4);

    context.clearNodes();
    ASSERT_GT (b.getNumSamples(), 0) << talk;

    struct Case { double frequency; bool played; };
    const Case cases[] = { { 220.0, true }, { 440.0, true }, { 440.0 * std::pow (2.0, 5.0 / 12.0), true }, { 880.0, true },
                           { 330.0, false }, { 500.0, false }, { 750.0, false } };   // between the notes: nothing

    const double reference = levelDb (b, 440.0, 48000.0);
    EXPECT_GT (reference, -40.0) << talk;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.frequency);
        const double level = levelDb (b, c.frequency, 48000.0);

        if (c.played)
            EXPECT_NEAR (level, reference, 3.0);
        else
            EXPECT_LT (level, reference - 30.0);
    }
}

// A note exactly at beat 0 with the play head at 0 as the graph starts: the graph's first block
// may begin a block later than the play head was set, and the note must still start.
TEST_F (SamplerFilterJackTest, ANoteAtBeatZeroSoundsWhenPlayStartsThere)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    openSamplerEdit ("<NOTE p=\"69\" v=\"127\" b=\"0\" l=\"40\"/>");
    ASSERT_NE (edit, nullptr);

    fe::EditPlaybackContext context (edit->getViewState());
    context.getPlayHead().play (0.0, 30.0, false);
    context.buildAndStart (0.0);

    juce::String talk;
    const auto b = capture (1.0, talk);
    ASSERT_NE (findSampler(), nullptr);
    EXPECT_EQ (findSampler()->getNumPlayingNotes(), 1);
    context.clearNodes();
    ASSERT_GT (b.getNumSamples(), 0) << talk;

    const double played = levelDb (b, 440.0, 48000.0);
    EXPECT_GT (played, -40.0) << talk;
    EXPECT_LT (levelDb (b, 330.0, 48000.0), played - 30.0);
}

} // namespace fervaline_test
