#include "fervaline_TypedTimeClips.h"
#include "fervaline_JackCapture.h"
#include "fervaline_engine/model/edit/fervaline_EditFileTestFixture.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/audio_files/fervaline_AudioFileManager.h"
#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_LogCapture.h"

#include <set>

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** The typed-time clips played round a loop on a dummy JACK server of the test's own, recorded
    from the engine's ports by python3-jack-client (tests/helpers/jack_audio_capture.py) and
    judged by tests/helpers/compare_shifted_sources.py. */
class ExactPlaybackJackTest  : public EditFileTest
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

    juce::File capture (double seconds, juce::String& talk)
    {
        return captureEngineOutput (appDataFolder.getChildFile ("capture.wav"), seconds, getGapsFile(), talk);
    }

    /** The stretches the capturing client missed on a loaded machine (kept as silence). */
    juce::File getGapsFile() const      { return appDataFolder.getChildFile ("capture.gaps"); }

    std::unique_ptr<OwnJackServer> server;
    fe::Project::Ptr project;
    std::unique_ptr<fe::Edit> edit;
};

// The loop starts 24 samples before the first clip, so that the clip starts inside the block
// that follows each wrap; every pass the capture holds is checked, so the wrap is too.
TEST_F (ExactPlaybackJackTest, ClipsAtTypedTimesPlayAsTheirSourcesShiftedToTheNearestSample)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    // Long cycles: fewer of them for a loaded machine to miss.
    server = std::make_unique<OwnJackServer> (juce::StringArray { "-p", "1024" });
    ASSERT_TRUE (server->started);

    project = makeListedProject ("ExactJack");
    ASSERT_TRUE (TypedTimeClips::makeSources (project->getDirectory()));
    auto items = TypedTimeClips::makeItems (*project);
    ASSERT_EQ (items.size(), (int) TypedTimeClips::getClips().size());

    auto* dm = fe::DeviceManager::getInstance();
    ASSERT_TRUE (openDeviceManagerOnTestServer());
    ASSERT_EQ (dm->getSampleRate(), TypedTimeClips::rate);
    ASSERT_EQ (dm->getBlockSize(), 1024);
    ASSERT_GT (dm->getNumWaveOutputDevices(), 0);
    auto* output = dm->getWaveOutputDevice (0);
    LogCapture log;

    auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
    editFile.replaceWithText ("<EDIT><MASTERVOLUME><FILTER type=\"volume\" volume=\""
                              + juce::String (fe::decibelsToFaderPosition (0.0f), 7) + "\"/></MASTERVOLUME>"
                              + TypedTimeClips::makeTracks (items, "<OUTPUTDEVICES><DEVICE name=\"" + output->getName()
                                                                    + "\"/></OUTPUTDEVICES>")
                              + "</EDIT>");
    edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);

    const juce::String loopStart ("0.3495"), loopLength ("4.9");
    fe::EditPlaybackContext context (edit->getViewState());
    context.getPlayHead().play (loopStart.getDoubleValue(), loopStart.getDoubleValue() + loopLength.getDoubleValue(), true);
    context.buildAndStart (loopStart.getDoubleValue());

    // Playback reads only what the cache has mapped (a miss plays silence): the capture begins
    // once every source is mapped.
    auto& cache = fe::AudioFileManager::getInstance().getCache();
    ASSERT_TRUE (pumpUntil ([&]
    {
        for (int i = 0; i < (int) TypedTimeClips::getClips().size(); ++i)
            if (! cache.isFrameMapped (fe::AudioFile (TypedTimeClips::getSource (project->getDirectory(), i)), 0))
                return false;

        return true;
    }, 20000));
    cache.getAndClearMissedRead();

    // Two passes and the longest clip again: every clip whole twice, and wraps. On a loaded
    // machine the server misses cycles: a pass of a clip that meets one the capturing client
    // missed is not judged, and a cycle of the engine's output that the server dropped (silence
    // where the clip sounds) is left out of a pass's error. Every pass judged must be exact, and
    // every clip must have a pass judged whole; the capture is taken again (at most four times)
    // until each has.
    const juce::StringArray judging { "--period", loopStart + "," + loopLength, "--gaps", getGapsFile().getFullPathName(),
                                      "--cycle", juce::String (dm->getBlockSize()) };
    std::set<int> heard;
    juce::File recorded;
    int lastJudged = -1;

    for (int attempt = 0; attempt < 4 && heard.size() < TypedTimeClips::getClips().size(); ++attempt)
    {
        SCOPED_TRACE ("capture " + juce::String (attempt + 1));
        juce::String talk;
        recorded = capture (2.0 * loopLength.getDoubleValue() + 0.6, talk);
        ASSERT_TRUE (recorded.existsAsFile()) << talk;
        EXPECT_FALSE (cache.getAndClearMissedRead()) << "the cache missed a read while the capture ran";

        auto errors = TypedTimeClips::judge (recorded, project->getDirectory(), judging, talk);
        ASSERT_FALSE (errors.empty()) << talk;

        for (auto& e : errors)
        {
            EXPECT_LT (e.peakDb, -120.0) << "clip " << e.clip << " in pass " << e.pass << "\n" << talk;

            if (e.droppedCycles == 0)
            {
                heard.insert (e.clip);
                lastJudged = e.clip;
            }
        }
    }

    context.clearNodes();
    EXPECT_EQ (heard.size(), TypedTimeClips::getClips().size());

    // The control: with a clip that the last capture holds expected a sample late, the judge
    // finds a clip that is off (that one, or the others when it lined the capture up on it).
    juce::String talk;
    auto shiftedJudging = judging;
    shiftedJudging.addArray ({ "--shift", juce::String (lastJudged) });
    auto shifted = TypedTimeClips::judge (recorded, project->getDirectory(), shiftedJudging, talk);
    double worst = -999.0;

    for (auto& e : shifted)
        worst = juce::jmax (worst, e.peakDb);

    EXPECT_GT (worst, -60.0) << talk;
    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

} // namespace fervaline_test
