#include "fervaline_engine/model/edit/fervaline_EditFileTestFixture.h"
#include "fervaline_engine/playback/fervaline_JackCapture.h"
#include "fervaline_engine/playback/fervaline_TypedTimeClips.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_LogCapture.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/export/fervaline_RenderTask.h>
#include <fervaline_engine/model/export/fervaline_RenderingGraph.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/playback/fervaline_PlayHead.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** A track of noise through an EQ boost, Volume & Pan at -3 dB and a hard compressor, on a
    dummy JACK server of the test's own, recorded from the engine's ports by
    tests/helpers/jack_audio_capture.py and judged by tests/helpers/compare_shifted_sources.py. */
class TrackFreezeJackTest  : public EditFileTest
{
protected:
    void TearDown() override
    {
        closeDeviceManager();   // the client goes before its server

        fe::MixerAudioNode::updateNumCPUs (1);   // initialise started the mixer threads
        server = nullptr;
        edit = nullptr;
        project = nullptr;
        fe::AudioFileManager::getInstance().clearFiles();
        EditFileTest::TearDown();
    }

    /** Renders the whole Edit with its master over the range, as the export does, to a 24-bit
        WAV (the judge reads PCM; its step is far below the -90 dB the test asks). */
    juce::File renderLive (const juce::File& f, juce::Range<double> range, double rate)
    {
        fe::Renderer::Parameters p;
        p.edit = edit.get();
        p.outputFile = f;
        p.outputFormat = fe::AudioFileFormatManager::getInstance().getWavFormat();
        p.bitDepth = 24;
        p.blockSize = 512;
        p.sampleRate = rate;
        p.timeRange = range;
        p.processMasterPlugins = true;
        p.tracksToRender.setRange (0, edit->getTotalNumTracks(), true);

        fe::Renderer::RenderTask task ("live", p, fe::createRenderingAudioNode (p));
        EXPECT_TRUE (services.runTaskWithProgressBar (task));
        EXPECT_TRUE (task.errorMessage.isEmpty()) << task.errorMessage;
        return f;
    }

    juce::File getGapsFile() const      { return appDataFolder.getChildFile ("capture.gaps"); }

    std::unique_ptr<OwnJackServer> server;
    fe::Project::Ptr project;
    std::unique_ptr<fe::Edit> edit;
};

// The frozen track plays its file and then the plug-ins after the freeze point live: what the
// ports give is the live chain's render, each pass of the loop, to -90 dBFS. The loop leaves a
// second of silence after the clip, so the compressor and the EQ have settled before each wrap.
TEST_F (TrackFreezeJackTest, AFrozenTrackPlaysOnTheServerAsItsLiveChainRenders)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    // Long cycles: fewer of them for a loaded machine to miss.
    server = std::make_unique<OwnJackServer> (juce::StringArray { "-p", "1024" });
    ASSERT_TRUE (server->started);

    auto* dm = fe::DeviceManager::getInstance();
    ASSERT_TRUE (openDeviceManagerOnTestServer());
    ASSERT_GT (dm->getNumWaveOutputDevices(), 0);
    const auto rate = dm->getSampleRate();
    auto* output = dm->getWaveOutputDevice (0);
    LogCapture log;

    project = makeListedProject ("FreezeJack");
    auto noiseFile = project->getDirectory().getChildFile ("noise.wav");
    int exitCode = -1;
    runProgram ({ "sox", "-n", "-r", juce::String (juce::roundToInt (rate)), "-c", "2", "-b", "24", noiseFile.getFullPathName(),
                  "synth", "1", "whitenoise", "gain", "-12" }, exitCode, 20000);
    ASSERT_EQ (exitCode, 0);
    auto noise = project->createNewItem (noiseFile, "wave", "noise", {}, 5, false);
    ASSERT_NE (noise, nullptr);

    auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
    editFile.replaceWithText ("<EDIT><MASTERVOLUME><FILTER type=\"volume\" volume=\""
                              + juce::String (fe::decibelsToFaderPosition (0.0f), 7) + "\"/></MASTERVOLUME>"
                              "<TRACK mediaId=\"1234/1\" name=\"T1\">"
                              "<CLIP type=\"wave\" name=\"noise\" start=\"0\" length=\"1\" source=\"" + noise->getID().toString() + "\"/>"
                              "<FILTER type=\"4bandEq\" midFreq1=\"441\" midGain1=\"9\" midQ1=\"1\"/>"
                              "<FILTER type=\"volume\" volume=\"" + juce::String (fe::decibelsToFaderPosition (-3.0f), 7) + "\"/>"
                              "<FILTER type=\"compressor\" threshold=\"0.1\" ratio=\"0.2\" attack=\"5\" release=\"40\"/>"
                              "<OUTPUTDEVICES><DEVICE name=\"" + output->getName() + "\"/></OUTPUTDEVICES></TRACK></EDIT>");
    edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);

    auto* t = dynamic_cast<fe::AudioTrack*> (edit->findTrackForID (fe::ProjectItemID ("1234/1")));
    ASSERT_NE (t, nullptr);

    const juce::String loopLength ("2");
    const auto live = renderLive (appDataFolder.getChildFile ("live.wav"), { 0.0, loopLength.getDoubleValue() }, rate);

    // What a frozen track that skipped its live compressor would play: the control below.
    auto* compressor = t->getPluginList().getFilters().getLast();
    compressor->setEnabled (false);
    const auto uncompressed = renderLive (appDataFolder.getChildFile ("uncompressed.wav"), { 0.0, loopLength.getDoubleValue() }, rate);
    compressor->setEnabled (true);

    t->setFrozen (true, fe::Track::individualFreeze);
    ASSERT_TRUE (t->isFrozen (fe::Track::individualFreeze));
    ASSERT_TRUE (t->getFreezeFile().existsAsFile());


    // Played as the user plays it, by the Edit's own transport: a second context would run the
    // plug-ins after the freeze point twice a block.
    auto& view = edit->getViewState();
    view.setMarkInAndOut (0.0, loopLength.getDoubleValue());
    view.setLoopPlayback (true);
    view.setCursorPosition (0.0, false);
    auto& transport = edit->getTransport();
    transport.play (false);
    ASSERT_TRUE (transport.isPlaying());

    // Playback reads only what the cache has mapped: the capture begins once the file is.
    auto& cache = fe::AudioFileManager::getInstance().getCache();
    ASSERT_TRUE (pumpUntil ([&] { return cache.isFrameMapped (fe::AudioFile (t->getFreezeFile()), 0); }, 20000));
    cache.getAndClearMissedRead();

    // Every pass judged must match; the capture is taken again (at most four times) until one
    // pass was judged without a cycle that the loaded server dropped.
    const juce::StringArray judging { "--period", "0," + loopLength, "--gaps", getGapsFile().getFullPathName(),
                                      "--cycle", juce::String (dm->getBlockSize()) };
    // The clip's second: the freeze render has no tail, so the EQ's ringing after the clip is
    // not part of what a frozen track plays.
    const juce::StringArray reference { live.getFullPathName() + ",0,1,0" };
    juce::File recorded;
    bool heardWhole = false;

    for (int attempt = 0; attempt < 4 && ! heardWhole; ++attempt)
    {
        SCOPED_TRACE ("capture " + juce::String (attempt + 1));
        juce::String talk;
        recorded = captureEngineOutput (appDataFolder.getChildFile ("capture.wav"), 2.0 * loopLength.getDoubleValue() + 0.6,
                                        getGapsFile(), talk);
        ASSERT_TRUE (recorded.existsAsFile()) << talk;

        auto errors = TypedTimeClips::judgeClips (recorded, reference, judging, talk);
        ASSERT_FALSE (errors.empty()) << talk;

        for (auto& e : errors)
        {
            EXPECT_LT (e.peakDb, -90.0) << "pass " << e.pass << "\n" << talk;
            heardWhole = heardWhole || e.droppedCycles == 0;
        }
    }

    transport.stop (false, true, false, false);
    EXPECT_TRUE (heardWhole);

    // The control: the same capture is far off the chain without its compressor.
    juce::String talk;
    double worst = -999.0;

    for (auto& e : TypedTimeClips::judgeClips (recorded, { uncompressed.getFullPathName() + ",0,1,0" }, judging, talk))
        worst = juce::jmax (worst, e.peakDb);

    EXPECT_GT (worst, -60.0) << talk;
    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

} // namespace fervaline_test
