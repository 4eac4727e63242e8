#include "fervaline_engine/model/edit/fervaline_EditFileTestFixture.h"
#include "fervaline_engine/playback/fervaline_JackCapture.h"
#include "fervaline_engine/playback/fervaline_TypedTimeClips.h"
#include "fervaline_TestPluginBundles.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_LogCapture.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/export/fervaline_RenderTask.h>
#include <fervaline_engine/model/export/fervaline_RenderingGraph.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTAutomatableParameter.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <complex>

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** Debian's LV2 plug-ins on a track, played on a dummy JACK server of the test's own; the
    engine's output ports are recorded by tests/helpers/jack_audio_capture.py. */
class LV2PluginJackTest  : public EditFileTest
{
protected:
    void SetUp() override
    {
        EditFileTest::SetUp();
        fe::FilterManager::resetForTests();
        fe::FilterManager::getInstance()->initialise();
    }

    void TearDown() override
    {
        closeDeviceManager();   // the client goes before its server

        fe::MixerAudioNode::updateNumCPUs (1);
        plugin = nullptr;
        edit = nullptr;
        server = nullptr;
        project = nullptr;
        fe::AudioFileManager::getInstance().clearFiles();
        fe::FilterManager::resetForTests();
        EditFileTest::TearDown();
    }

    /** Starts the server and the devices; false (with the test skipped or failed) without them. */
    bool startOnOwnServer (const juce::PluginDescription& d)
    {
        if (d.name.isEmpty())
            return false;

        fe::FilterManager::getInstance()->getKnownPluginList().addType (d);
        server = std::make_unique<OwnJackServer> (juce::StringArray());
        return server->started && openDeviceManagerOnTestServer()
                && fe::DeviceManager::getInstance()->getNumWaveOutputDevices() > 0;
    }

    /** An Edit of one track holding the clip and the plug-in, at 0 dB on the master. */
    void openEditWith (const juce::String& clip, const juce::PluginDescription& d)
    {
        auto* output = fe::DeviceManager::getInstance()->getWaveOutputDevice (0);
        auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
        editFile.replaceWithText ("<EDIT><MASTERVOLUME><FILTER type=\"volume\" volume=\""
                                  + juce::String (fe::decibelsToFaderPosition (0.0f), 7) + "\"/></MASTERVOLUME>"
                                  "<TRACK mediaId=\"1/1\">" + clip
                                  + fe::VSTPlugin::createState (d).toXmlString (juce::XmlElement::TextFormat().withoutHeader().singleLine())
                                  + "<OUTPUTDEVICES><DEVICE name=\"" + output->getName() + "\"/></OUTPUTDEVICES></TRACK></EDIT>");
        edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);

        if (auto* track = fe::collectAudioTracks (*edit).getFirst())
            for (auto* f : track->getPluginList().getFilters())
                if (auto* v = dynamic_cast<fe::VSTPlugin*> (f))
                    plugin = v;
    }

    juce::String toneClip (const char* soxSynth)
    {
        project = makeListedProject ("LV2");
        auto toneFile = project->getDirectory().getChildFile ("tone.wav");
        int exitCode = -1;
        auto args = juce::StringArray { "sox", "-n", "-r", "48000", "-c", "2", "-b", "24", toneFile.getFullPathName(), "synth", "30" };
        args.addTokens (soxSynth, false);
        runProgram (args, exitCode, 20000);
        EXPECT_EQ (exitCode, 0);
        auto tone = project->createNewItem (toneFile, "wave", "tone", {}, 5, false);
        return tone == nullptr ? juce::String()
                               : "<CLIP type=\"wave\" name=\"tone\" start=\"0\" length=\"30\" source=\"" + tone->getID().toString() + "\"/>";
    }

    /** A second of the engine's output, read back; empty on failure (talk says why). */
    juce::AudioBuffer<float> captureSecond (const juce::String& name, juce::String& talk)
    {
        auto f = captureEngineOutput (appDataFolder.getChildFile (name + ".wav"), 1.0, {}, talk);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> r (f.existsAsFile() ? wav.createReaderFor (new juce::FileInputStream (f), true) : nullptr);
        juce::AudioBuffer<float> b;

        if (r != nullptr)
        {
            b.setSize ((int) r->numChannels, (int) r->lengthInSamples);
            r->read (&b, 0, (int) r->lengthInSamples, 0, true, true);
        }

        return b;
    }

    static double rmsDb (const juce::AudioBuffer<float>& b)
    {
        return juce::Decibels::gainToDecibels ((double) b.getRMSLevel (0, 0, b.getNumSamples()), -200.0);
    }

    /** The level in dB of the left channel at a frequency (a plain DFT over the whole capture). */
    static double levelDb (const juce::AudioBuffer<float>& b, double frequency, double rate)
    {
        std::complex<double> sum;

        for (int i = 0; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (0, i) * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * i / rate);

        return 20.0 * std::log10 (std::abs (sum) / b.getNumSamples() + 1.0e-12);
    }

    /** The plug-in's automatable parameter for the module's parameter of that index. */
    fe::VSTAutomatableParameter* moduleParameter (int index) const
    {
        for (auto* p : plugin->getAutomatableParameters())
            if (auto* v = dynamic_cast<fe::VSTAutomatableParameter*> (p))
                if (v->paramIndex == index)
                    return v;

        return nullptr;
    }

    std::unique_ptr<OwnJackServer> server;
    fe::Project::Ptr project;
    std::unique_ptr<fe::Edit> edit;
    fe::VSTPlugin::Ptr plugin;
};

// The stereo balance's trim at -12 dB lowers a tone by 12 dB against the same tone with the
// plug-in bypassed (the control); an automation curve holding the trim at -4 dB then rules over
// the value set by hand.
TEST_F (LV2PluginJackTest, AnEffectsTrimChangesTheLevelAndFollowsItsAutomationCurve)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    const auto balance = LV2Peers::describe (LV2Peers::balance);

    if (balance.name.isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the LV2 plug-ins that scripts/install-deps installs");

    ASSERT_TRUE (startOnOwnServer (balance));
    LogCapture log;
    openEditWith (toneClip ("sine 300 gain -6"), balance);
    ASSERT_NE (plugin, nullptr);
    ASSERT_FALSE (plugin->isUnavailable());

    auto* trim = moduleParameter (0);
    ASSERT_NE (trim, nullptr);
    ASSERT_TRUE (trim->getParameterName().containsIgnoreCase ("trim")) << trim->getParameterName();
    auto trimAt = [] (float db) { return (db + 20.0f) / 40.0f; };    // the port's -20..20 dB range
    plugin->getInstanceWrapper()->setParameter (0, trimAt (-12.0f));

    fe::EditPlaybackContext context (edit->getViewState());
    ASSERT_TRUE (context.isRegisteredWithDeviceManager());
    context.getPlayHead().play (0.0, 30.0, false);
    context.buildAndStart (0.0);

    struct Step { const char* what; std::function<void()> change; double dbBelowDry; };
    const Step steps[] =
    {
        { "bypassed: the dry tone",     [&] { plugin->setEnabled (false); },                                     0.0 },
        { "trim at -12 dB",             [&] { plugin->setEnabled (true); },                                      12.0 },
        { "automation holds -4 dB",     [&] { trim->getCurve().addPoint (0.0, trimAt (-4.0f), 0.0f);
                                              trim->getCurve().addPoint (30.0, trimAt (-4.0f), 0.0f);
                                              plugin->updateInterpolatedPoints(); },                            4.0 },
    };

    double dryDb = 0.0;

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        pumpFor (300);      // the graph and the plug-in's own smoothing settle

        juce::String talk;
        auto b = captureSecond (juce::String (&step - steps), talk);
        ASSERT_GT (b.getNumSamples(), 40000) << talk;

        if (step.dbBelowDry == 0.0)
        {
            dryDb = rmsDb (b);
            EXPECT_GT (dryDb, -30.0) << talk;
        }
        else
        {
            EXPECT_NEAR (dryDb - rmsDb (b), step.dbBelowDry, 0.5) << talk;
        }
    }

    context.clearNodes();
    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

// The Edit rendered with the balance's trim at -12 dB is what its looped playback gives at the
// ports, pass after pass, to -90 dBFS; the render with the plug-in bypassed (the control) is not.
TEST_F (LV2PluginJackTest, ARenderThroughAnEffectEqualsItsLivePlayback)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    const auto balance = LV2Peers::describe (LV2Peers::balance);

    if (balance.name.isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the LV2 plug-ins that scripts/install-deps installs");

    // Long cycles: fewer of them for a loaded machine to miss.
    fe::FilterManager::getInstance()->getKnownPluginList().addType (balance);
    server = std::make_unique<OwnJackServer> (juce::StringArray { "-p", "1024" });
    ASSERT_TRUE (server->started);
    ASSERT_TRUE (openDeviceManagerOnTestServer());
    auto* dm = fe::DeviceManager::getInstance();
    const auto rate = dm->getSampleRate();
    LogCapture log;

    // A second of noise, then a second of silence in the loop.
    project = makeListedProject ("LV2");
    auto noiseFile = project->getDirectory().getChildFile ("noise.wav");
    int exitCode = -1;
    runProgram ({ "sox", "-n", "-r", juce::String (juce::roundToInt (rate)), "-c", "2", "-b", "24", noiseFile.getFullPathName(),
                  "synth", "1", "whitenoise", "gain", "-12" }, exitCode, 20000);
    ASSERT_EQ (exitCode, 0);
    auto noise = project->createNewItem (noiseFile, "wave", "noise", {}, 5, false);
    ASSERT_NE (noise, nullptr);
    openEditWith ("<CLIP type=\"wave\" name=\"noise\" start=\"0\" length=\"1\" source=\"" + noise->getID().toString() + "\"/>", balance);
    ASSERT_NE (plugin, nullptr);
    ASSERT_FALSE (plugin->isUnavailable());
    plugin->getInstanceWrapper()->setParameter (0, (-12.0f + 20.0f) / 40.0f);

    auto render = [&] (const juce::String& name)
    {
        fe::Renderer::Parameters p;
        p.edit = edit.get();
        p.outputFile = appDataFolder.getChildFile (name + ".wav");
        p.outputFormat = fe::AudioFileFormatManager::getInstance().getWavFormat();
        p.bitDepth = 24;
        p.blockSize = 512;
        p.sampleRate = rate;
        p.timeRange = { 0.0, 2.0 };
        p.processMasterPlugins = true;
        p.tracksToRender.setRange (0, edit->getTotalNumTracks(), true);

        fe::Renderer::RenderTask task (name, p, fe::createRenderingAudioNode (p));
        EXPECT_TRUE (services.runTaskWithProgressBar (task));
        EXPECT_TRUE (task.errorMessage.isEmpty()) << task.errorMessage;
        return p.outputFile;
    };

    const auto rendered = render ("rendered");
    plugin->setEnabled (false);
    const auto dry = render ("dry");
    plugin->setEnabled (true);

    auto& view = edit->getViewState();
    view.setMarkInAndOut (0.0, 2.0);
    view.setLoopPlayback (true);
    view.setCursorPosition (0.0, false);
    auto& transport = edit->getTransport();
    transport.play (false);
    ASSERT_TRUE (transport.isPlaying());

    const auto gaps = appDataFolder.getChildFile ("capture.gaps");
    const juce::StringArray judging { "--period", "0,2", "--gaps", gaps.getFullPathName(), "--cycle", juce::String (dm->getBlockSize()) };
    juce::File recorded;
    bool heardWhole = false;

    // Taken again (at most four times) until one pass was judged without a cycle that the
    // loaded server dropped.
    for (int attempt = 0; attempt < 4 && ! heardWhole; ++attempt)
    {
        SCOPED_TRACE ("capture " + juce::String (attempt + 1));
        juce::String talk;
        recorded = captureEngineOutput (appDataFolder.getChildFile ("capture.wav"), 4.6, gaps, talk);
        ASSERT_TRUE (recorded.existsAsFile()) << talk;

        auto errors = TypedTimeClips::judgeClips (recorded, { rendered.getFullPathName() + ",0,2,0" }, judging, talk);
        ASSERT_FALSE (errors.empty()) << talk;

        for (auto& e : errors)
        {
            EXPECT_LT (e.peakDb, -90.0) << "pass " << e.pass << "\n" << talk;
            heardWhole = heardWhole || e.droppedCycles == 0;
        }
    }

    transport.stop (false, true, false, false);
    EXPECT_TRUE (heardWhole);

    juce::String talk;
    double worst = -999.0;

    for (auto& e : TypedTimeClips::judgeClips (recorded, { dry.getFullPathName() + ",0,2,0" }, judging, talk))
        worst = juce::jmax (worst, e.peakDb);

    EXPECT_GT (worst, -40.0) << talk;
    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

// MDA Piano on a MIDI track: two held notes sound at their pitches, the keys between them do not
// (the control: a wrong pitch would show there).
TEST_F (LV2PluginJackTest, AnInstrumentSoundsAtTheNotesPitches)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    const auto piano = LV2Peers::describe (LV2Peers::piano);

    if (piano.name.isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the LV2 plug-ins that scripts/install-deps installs");

    ASSERT_TRUE (startOnOwnServer (piano));
    project = makeListedProject ("LV2");
    openEditWith ("<CLIP type=\"midi\" start=\"0\" length=\"30\"><MIDISEQUENCE>"
                  "<NOTE p=\"60\" v=\"110\" b=\"1\" l=\"40\"/><NOTE p=\"67\" v=\"110\" b=\"1\" l=\"40\"/>"
                  "</MIDISEQUENCE></CLIP>", piano);
    ASSERT_NE (plugin, nullptr);
    ASSERT_FALSE (plugin->isUnavailable());
    EXPECT_TRUE (plugin->isSynth());

    fe::EditPlaybackContext context (edit->getViewState());
    context.getPlayHead().play (0.0, 30.0, false);
    context.buildAndStart (0.0);

    // The notes start half a second in (by the play head: a loaded server runs slower than the clock).
    ASSERT_TRUE (pumpUntil ([&] { return context.getPlayHead().getPosition() >= 0.6; }, 30000));
    juce::String talk;
    auto b = captureSecond ("piano", talk);
    context.clearNodes();
    ASSERT_GT (b.getNumSamples(), 40000) << talk;

    auto keyHz = [] (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); };
    auto levelOf = [&] (int note) { return levelDb (b, keyHz (note), 48000.0); };

    // Each played key stands well above every key between them (a piano's partials differ in
    // level from note to note and moment to moment, so the played ones are not compared).
    const double quieterPlayed = juce::jmin (levelOf (60), levelOf (67));
    EXPECT_GT (quieterPlayed, -75.0) << talk;

    for (int unplayed : { 62, 64, 65 })
    {
        SCOPED_TRACE (unplayed);
        EXPECT_LT (levelOf (unplayed), quieterPlayed - 15.0);
    }
}

} // namespace fervaline_test
