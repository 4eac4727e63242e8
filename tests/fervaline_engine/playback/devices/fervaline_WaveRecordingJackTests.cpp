#include "../../model/edit/fervaline_EditFileTestFixture.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/model/clips/fervaline_Clip.h"
#include "fervaline_engine/model/clips/fervaline_WaveAudioClip.h"
#include "fervaline_engine/model/clips/fervaline_WaveCompManager.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"
#include "fervaline_engine/audio_files/fervaline_AudioFileManager.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputDeviceInstance.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputRecordingThread.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "support/fervaline_KillIfRunning.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_LogCapture.h"
#include "../fervaline_JackCapture.h"

#include <unordered_map>

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** A take recorded from the engine's first input port on a dummy JACK server of the test's own,
    fed by tests/helpers/jack_ramp_source.py with a ramp of distinct 24-bit values, and judged
    by reading the samples back, by soxi and by ffprobe. */
class WaveRecordingJackTest  : public EditFileTest
{
protected:
    static constexpr double recordSeconds = 5.0;
    static constexpr double recordStart = 1.0;

    void TearDown() override
    {
        if (ramp != nullptr)
            killIfRunning (*ramp);

        edit = nullptr;

        if (auto* dm = fe::DeviceManager::getInstanceWithoutCreating())
        {
            dm->shutdown();
            dm->clearAllDevices();
            closeAudioDeviceNow (*dm);
        }

        fe::MixerAudioNode::updateNumCPUs (1);
        server = nullptr;
        project = nullptr;
        fe::AudioFileManager::getInstance().clearFiles();
        EditFileTest::TearDown();
    }

    bool openDevices()
    {
        auto* dm = fe::DeviceManager::getInstance();
        return openDeviceManagerOnTestServer() && dm->getSampleRate() == 48000.0 && dm->getNumWaveInputDevices() > 0;
    }

    bool startRamp (juce::String& talk)
    {
        ramp = std::make_unique<juce::ChildProcess>();
        auto readyFile = appDataFolder.getChildFile ("ramp.ready");
        juce::StringArray args { "/usr/bin/python3", getTestSourceFolder().getChildFile ("helpers/jack_ramp_source.py").getFullPathName(),
                                 "--name", "ramp", "--target", "Fervaline", "--channels", "1", "--seconds", "60",
                                 "--ready-file", readyFile.getFullPathName(),
                                 "--xrun-file", getXrunFile().getFullPathName() };

        if (! ramp->start (args))
            return false;

        // The helper writes the file once its port is wired to the engine's first input (its
        // pipe is read only at the end: reading it blocks until it is full).
        if (pumpUntil ([&] { return readyFile.existsAsFile() || ! ramp->isRunning(); }, 20000) && readyFile.existsAsFile())
            return true;

        talk = ramp->readAllProcessOutput();
        return false;
    }

    juce::File getXrunFile() const      { return appDataFolder.getChildFile ("ramp.xruns"); }

    /** The xruns the server reported since the source started. */
    int countXruns() const
    {
        juce::StringArray lines;
        lines.addLines (getXrunFile().loadFileAsString());
        lines.removeEmptyStrings();
        return lines.size();
    }

    juce::String shownItems() const
    {
        juce::String s;

        for (auto& item : services.getShownItems())
            s << item.kind << ": " << item.text << "\n";

        return s;
    }

    std::unique_ptr<OwnJackServer> server;
    std::unique_ptr<juce::ChildProcess> ramp;
    fe::Project::Ptr project;
    std::unique_ptr<fe::Edit> edit;
};

TEST_F (WaveRecordingJackTest, ATakeIsOneUnbrokenRunOfTheInput)
{
    if (getTestServerName().isEmpty())
        GTEST_SKIP() << "needs the JACK server that scripts/test starts";

    server = std::make_unique<OwnJackServer> (juce::StringArray());
    ASSERT_TRUE (server->started);
    ASSERT_TRUE (openDevices());
    LogCapture log;

    auto* dm = fe::DeviceManager::getInstance();
    auto* input = dm->getWaveInputDevice (0);
    ASSERT_TRUE (input->isEnabled());
    input->resetToDefault();

    project = makeListedProject ("JackTakes");
    auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
    editFile.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\" name=\"Ramp\"/></EDIT>");
    edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);
    edit->getTransport().updatePlaybackContext (false);
    auto* context = edit->getTransport().getCurrentPlaybackContext();
    ASSERT_NE (context, nullptr);
    ASSERT_TRUE (context->isRegisteredWithDeviceManager());

    // The new connection reaches the device manager as a change message, after which the Edit
    // takes its inputs again: that settles before the input is assigned.
    juce::String talk;
    ASSERT_TRUE (startRamp (talk)) << talk;
    pumpFor (500);

    auto* track = collectAudioTracks (*edit)[0];
    track->setInputDevice (input, 0);
    auto* instance = dynamic_cast<fe::WaveInputDeviceInstance*> (context->getInputFor (input));
    ASSERT_NE (instance, nullptr);
    instance->setRecordingEnabled (true, false);

    // As the transport records: the inputs are readied, then the play head starts.
    const auto droppedBefore = fe::WaveInputRecordingThread::getInstance()->getNumDroppedBlocks();
    ASSERT_TRUE (context->beginRecording (recordStart, recordStart));
    context->getPlayHead().play (recordStart, 172800.0, false);
    const auto file = instance->getRecordingFile();
    EXPECT_TRUE (pumpUntil ([&] { return context->getPlayHead().getPosition() >= recordStart + recordSeconds; }, 30000))
        << context->getPlayHead().getPosition();
    const auto bytesWritten = file.getSize();

    const auto stopStarted = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (instance->stopRecording());
    EXPECT_LT (juce::Time::getMillisecondCounter() - stopStarted, 5000u);
    context->getPlayHead().stop();
    EXPECT_FALSE (log.contains ("can't keep up")) << log.getLines().joinIntoString ("\n");

    ASSERT_EQ (track->getClips().size(), 1) << file.getFullPathName() << " " << bytesWritten << " bytes\n"
                                            << log.getLines().joinIntoString ("\n") << shownItems();
    auto* clip = track->getClips()[0];
    EXPECT_NEAR (clip->getStart(), recordStart, 0.05);

    // One contiguous run of the ramp, as long as the recorded range within a block.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 1u);

    std::vector<int> samples ((size_t) reader->lengthInSamples);
    int* dest[] = { samples.data(), nullptr };
    ASSERT_TRUE (reader->read (dest, 1, 0, (int) samples.size(), false));

    for (auto& s : samples)
        s >>= 8;

    // The play head starts between two blocks: the time up to the first block is silence, at
    // most a block long. From there the ramp runs on, one value after the other.
    size_t lead = 0;

    while (lead < samples.size() && samples[lead] == 0)
        ++lead;

    ASSERT_LT (lead, samples.size());
    EXPECT_LE (lead, (size_t) dm->getBlockSize());
    int breaks = 0, firstBreak = -1, partBlockBreaks = 0;
    const auto period = dm->getBlockSize();

    for (size_t i = lead + 1; i < samples.size(); ++i)
    {
        if (samples[i] != samples[i - 1] + 1)
        {
            if (firstBreak < 0)
                firstBreak = (int) i;

            ++breaks;

            if ((samples[i] - samples[i - 1] - 1) % period != 0)
                ++partBlockBreaks;
        }
    }

    // Inside the engine the only loss that load can cause is a block the recording thread had
    // no room for, which it counts and reports. A cycle the server drops for the engine's client
    // (an xrun on a loaded machine without realtime scheduling) loses whole periods before the
    // engine sees them: only such a loss is excused, and only with the server's xruns to show.
    const auto xruns = countXruns();
    std::cout << "take: " << samples.size() << " frames, " << lead << " of leading silence, " << breaks
              << " breaks, " << xruns << " server xruns" << std::endl;
    EXPECT_EQ (fe::WaveInputRecordingThread::getInstance()->getNumDroppedBlocks(), droppedBefore);
    EXPECT_EQ (partBlockBreaks, 0);
    EXPECT_LE (breaks, xruns) << "first at " << firstBreak << ": " << samples[(size_t) juce::jmax (0, firstBreak - 1)]
                              << " then " << samples[(size_t) juce::jmax (0, firstBreak)];

    EXPECT_NEAR ((double) samples.size(), clip->getLength() * 48000.0, 256.0);
    EXPECT_GE (clip->getLength(), recordSeconds - 0.1);

    // Independent judges: soxi reads the format, ffprobe the broadcast-wave time reference.
    int exitCode = -1;
    auto soxi = runProgram ({ "soxi", file.getFullPathName() }, exitCode, 20000);
    EXPECT_EQ (exitCode, 0) << soxi;
    EXPECT_TRUE (soxi.contains ("Sample Rate    : 48000")) << soxi;
    EXPECT_TRUE (soxi.contains ("24-bit Signed Integer PCM")) << soxi;
    EXPECT_TRUE (soxi.contains (juce::String ((juce::int64) samples.size()) + " samples")) << soxi;

    auto probe = runProgram ({ "ffprobe", "-hide_banner", "-show_format", file.getFullPathName() }, exitCode, 20000);
    EXPECT_EQ (exitCode, 0) << probe;
    const auto expectedReference = (juce::int64) std::llround (clip->getStart() * 48000.0);
    EXPECT_TRUE (probe.contains ("time_reference=" + juce::String (expectedReference))) << probe;
}

} // namespace fervaline_test

namespace fervaline_test
{

namespace
{
    /** A 24-bit WAV file's first channel as integers; empty when unreadable. */
    std::vector<int> readFirstChannel (const juce::File& f)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (f.createInputStream().release(), true));

        if (reader == nullptr)
            return {};

        std::vector<int> samples ((size_t) reader->lengthInSamples);
        int* dest[] = { samples.data(), nullptr };
        reader->read (dest, 1, 0, (int) samples.size(), false);

        for (auto& s : samples)
            s >>= 8;

        return samples;
    }
}

// Three passes of a 1 s loop recorded from the ramp become three takes; a comp of take 1 up to
// 0.5 s and take 3 after plays, on the engine's output ports, each section's own take: every
// ramp value heard is found in the take the comp chose for its place.
TEST_F (WaveRecordingJackTest, ThreeLoopTakesCompedPlayTheChosenTakeInEachSection)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    server = std::make_unique<OwnJackServer> (juce::StringArray());
    ASSERT_TRUE (server->started);
    ASSERT_TRUE (openDevices());
    LogCapture log;

    auto* dm = fe::DeviceManager::getInstance();
    auto* input = dm->getWaveInputDevice (0);
    ASSERT_NE (dm->getWaveOutputDevice (0), nullptr);
    input->resetToDefault();

    // Master and fader at 0 dB, centre pan at law 0: the ports carry the clip's samples.
    project = makeListedProject ("JackComps");
    auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
    const auto unity = juce::String (fe::decibelsToFaderPosition (0.0f), 7);
    editFile.replaceWithText ("<EDIT><MASTERVOLUME><FILTER type=\"volume\" volume=\"" + unity + "\"/></MASTERVOLUME>"
                              "<TRACK mediaId=\"1/1\" name=\"Ramp\"><FILTER type=\"volume\" volume=\"" + unity
                              + "\" pan=\"0\" panLaw=\"0\"/><OUTPUTDEVICES><DEVICE name=\""
                              + dm->getWaveOutputDevice (0)->getName() + "\"/></OUTPUTDEVICES></TRACK></EDIT>");
    edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);
    edit->getTransport().updatePlaybackContext (false);
    auto* context = edit->getTransport().getCurrentPlaybackContext();
    ASSERT_NE (context, nullptr);

    juce::String talk;
    ASSERT_TRUE (startRamp (talk)) << talk;
    deliverPendingMessages();

    auto* track = collectAudioTracks (*edit)[0];
    track->setInputDevice (input, 0);
    auto* instance = dynamic_cast<fe::WaveInputDeviceInstance*> (context->getInputFor (input));
    ASSERT_NE (instance, nullptr);
    instance->setRecordingEnabled (true, false);

    // Loop recording from 1 s to 2 s until three passes are in.
    const double loopStart = 1.0, loopEnd = 2.0;
    const int loopSamples = 48000;
    // The transport follows the view's loop switch and marks.
    edit->getViewState().loopPlayback = true;
    edit->getViewState().markIn = loopStart;
    edit->getViewState().markOut = loopEnd;
    auto& playHead = context->getPlayHead();
    playHead.setLoopTimes (loopStart, loopEnd, true);
    ASSERT_TRUE (context->beginRecording (loopStart, loopStart));
    playHead.play (loopStart, loopEnd, true);
    const auto streamStart = playHead.getCurrentStreamTime();
    const auto recorded = [&] { return playHead.getCurrentStreamTime() - streamStart; };
    ASSERT_TRUE (pumpUntil ([&] { return recorded() >= 3.0 * (loopEnd - loopStart) + 0.1; }, 30000)) << recorded();
    context->recordingFinished ({ loopStart, loopStart + recorded() }, false);
    playHead.stop();

    // Heard from here on is the clip alone.
    killIfRunning (*ramp);
    ramp = nullptr;
    track->setInputDevice (nullptr, 0);

    ASSERT_EQ (track->getClips().size(), 1) << log.getLines().joinIntoString ("\n") << shownItems();
    auto* clip = dynamic_cast<fe::WaveAudioClip*> (track->getClips()[0]);
    ASSERT_NE (clip, nullptr);
    ASSERT_GE (clip->getTakes().size(), 3) << clip->state.toXmlString() << log.getLines().joinIntoString ("\n") << shownItems()
                                           << playHead.isLooping() << " " << recorded();

    auto* manager = dynamic_cast<fe::WaveCompManager*> (clip->getCompManager());
    ASSERT_NE (manager, nullptr);
    std::vector<int> takes[3];

    for (int k = 0; k < 3; ++k)
    {
        takes[k] = readFirstChannel (manager->getTakeFile (k).getFile());
        ASSERT_GE ((int) takes[k].size(), loopSamples - 256) << "take " << k;
    }

    // Each take is its own stretch of the ramp.
    EXPECT_GT (takes[1].back(), takes[0].back());
    EXPECT_GT (takes[2].front(), takes[1].back());

    const double boundary = 0.5;
    manager->addNewComp();
    manager->addSection (boundary, 0);
    manager->setTakeAtTime (boundary + 0.1, 2);

    ASSERT_TRUE (pumpUntil ([&]
    {
        auto f = manager->getCurrentCompFile();
        return ! f.isNull() && f.getFile().existsAsFile() && clip->getPlaybackFile() == f
                && ! fe::AudioFileManager::getInstance().getAudioProxyGenerator().hasActiveJobFor (f);
    }, 30000));

    // The clip's range looped, so that the capture holds whole passes wherever it begins.
    playHead.play (clip->getStart(), clip->getEnd(), true);
    context->buildAndStart (clip->getStart());
    auto capture = captureEngineOutput (appDataFolder.getChildFile ("comp.wav"), 2.5, {}, talk);
    playHead.stop();
    ASSERT_TRUE (capture.existsAsFile()) << talk;
    const auto heard = readFirstChannel (capture);

    // Where each ramp value lies: (take, offset in the take).
    std::unordered_map<int, std::pair<int, int>> origin;

    for (int k = 0; k < 3; ++k)
        for (size_t n = 0; n < takes[k].size(); ++n)
            origin[takes[k][n]] = { k, (int) n };

    auto find = [&] (int value) -> const std::pair<int, int>*
    {
        // The float path may move a sample by a step.
        for (int d : { 0, -1, 1 })
            if (auto it = origin.find (value + d); it != origin.end())
                return &it->second;

        return nullptr;
    };

    // Only runs of the ramp count (a crossfade mixes two takes into values of neither); the
    // crossfade's surroundings are left out.
    const int boundarySample = (int) (boundary * 48000.0), margin = 2400;
    int fromFirst = 0, fromThird = 0, wrong = 0;
    juce::String firstWrong;

    for (size_t i = 0; i + 1 < heard.size(); ++i)
    {
        auto* here = find (heard[i]);
        auto* next = find (heard[i + 1]);

        if (here == nullptr || next == nullptr || next->first != here->first || next->second != here->second + 1)
            continue;

        const auto offset = here->second;

        if (std::abs (offset - boundarySample) < margin)
            continue;

        const int expectedTake = offset < boundarySample ? 0 : 2;

        if (here->first == expectedTake)
        {
            (expectedTake == 0 ? fromFirst : fromThird)++;
        }
        else if (wrong++ == 0)
        {
            firstWrong << "take " << (here->first + 1) << " at " << offset << " (capture sample " << (int) i << ")";
        }
    }

    std::cout << "comp heard: " << fromFirst << " samples of take 1, " << fromThird << " of take 3, "
              << wrong << " misplaced, " << countXruns() << " server xruns" << std::endl;
    EXPECT_EQ (wrong, 0) << firstWrong;

    // At least a whole pass of each section was heard (the capture holds two).
    EXPECT_GE (fromFirst, boundarySample - margin - 512);
    EXPECT_GE (fromThird, loopSamples - boundarySample - margin - 512);
}

TEST_F (WaveRecordingJackTest, SwitchingASoundCardInputGoesThroughTheChannelSets)
{
    if (getTestServerName().isEmpty())
        GTEST_SKIP() << "needs the JACK server that scripts/test starts";

    server = std::make_unique<OwnJackServer> (juce::StringArray { "-C", "4", "-P", "2" });
    ASSERT_TRUE (server->started);
    ASSERT_TRUE (openDevices());
    auto* dm = fe::DeviceManager::getInstance();

    auto describe = [dm]
    {
        juce::StringArray s;

        for (int i = 0; i < dm->getNumWaveInputDevices(); ++i)
            s.add (dm->getWaveInputDevice (i)->getName() + (dm->getWaveInputDevice (i)->isEnabled() ? " on" : " off"));

        return s.joinIntoString (" | ");
    };

    ASSERT_EQ (describe(), "capture_1 on | capture_2 on | capture_3 off | capture_4 off");

    // The switch rebuilds the list (the device object is made anew) and is kept in the sets.
    dm->getWaveInputDevice (2)->setEnabled (true);
    EXPECT_EQ (describe(), "capture_1 on | capture_2 on | capture_3 on | capture_4 off");
    dm->getWaveInputDevice (0)->setEnabled (false);
    EXPECT_EQ (describe(), "capture_1 off | capture_2 on | capture_3 on | capture_4 off");

    // Control: a device the manager did not make from its sets keeps a plain switch.
    fe::WaveInputDevice loose ("loose", "Loose", fe::InputDevice::waveDevice, 3, -1);
    loose.setEnabled (true);
    EXPECT_TRUE (loose.isEnabled());
    EXPECT_EQ (describe(), "capture_1 off | capture_2 on | capture_3 on | capture_4 off");

    dm->getWaveInputDevice (0)->setEnabled (true);
    dm->getWaveInputDevice (2)->setEnabled (false);
}

} // namespace fervaline_test
