#include "../../model/edit/fervaline_EditFileTestFixture.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/model/clips/fervaline_Clip.h"
#include "fervaline_engine/audio_files/fervaline_AudioFileManager.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputDeviceInstance.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputRecordingThread.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_LogCapture.h"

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
            ramp->kill();

        edit = nullptr;

        if (auto* dm = fe::DeviceManager::getInstanceWithoutCreating())
        {
            dm->shutdown();
            dm->clearAllDevices();
            dm->getAudioDeviceManager().closeAudioDevice();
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
                                 "--name", "ramp", "--target", "JUCEJack", "--channels", "1", "--seconds", "60",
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
