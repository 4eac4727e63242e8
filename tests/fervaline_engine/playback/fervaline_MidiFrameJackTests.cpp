#include "fervaline_engine/model/edit/fervaline_EditFileTestFixture.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/audio_files/fervaline_AudioFileManager.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_LogCapture.h"

#include <map>

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** An Edit that plays clicks on an audio track and notes at the same times on a MIDI track, on a
    dummy JACK server of the test's own, heard by tests/helpers/jack_midi_click_peer.py: the MIDI
    of a block goes out on the frames of the audio it belongs to. */
class MidiFrameJackTest  : public EditFileTest
{
protected:
    static constexpr double rate = 48000.0;

    void TearDown() override
    {
        if (auto* dm = fe::DeviceManager::getInstanceWithoutCreating())
        {
            dm->shutdown();
            dm->clearAllDevices();
            dm->setMidiPortBackend (nullptr);
            closeAudioDeviceNow (*dm);   // the server goes below
        }

        fe::MixerAudioNode::updateNumCPUs (1);
        edit = nullptr;
        server = nullptr;
        project = nullptr;
        fe::AudioFileManager::getInstance().clearFiles();
        EditFileTest::TearDown();
    }

    /** A 48 kHz stereo file, silent but for one sample of 0.9 at each of the times. */
    fe::ProjectItem::Ptr makeClicks (const std::vector<double>& times, double seconds)
    {
        auto f = project->getDirectory().getChildFile ("clicks.wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), rate, 2, 24, {}, 0));
        juce::AudioBuffer<float> b (2, (int) (seconds * rate));
        b.clear();

        for (auto t : times)
            for (int ch = 0; ch < 2; ++ch)
                b.setSample (ch, (int) std::lround (t * rate), 0.9f);

        w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        w.reset();
        return project->createNewItem (f, "wave", "clicks", {}, 5, false);
    }

    std::unique_ptr<OwnJackServer> server;
    fe::Project::Ptr project;
    std::unique_ptr<fe::Edit> edit;
    LogCapture log;
};

TEST_F (MidiFrameJackTest, EachNoteLeavesOnTheFrameOfItsClickInTheAudio)
{
    server = startOwnJackServer();

    if (server == nullptr)
        FERVALINE_SKIP_UNLESS_PROMISED ("needs jackd and scripts/start-jack");

    // Clicks half a second apart and one on an odd frame of a block, the notes at their times.
    const std::vector<double> times { 1.0, 1.5, 2.0, 2.25, 3.0 };
    project = makeListedProject ("Frames");
    auto clicks = makeClicks (times, 5.0);
    ASSERT_NE (clicks, nullptr);

    // The peer listens until the test has played: timed from its connection, a loaded machine
    // can use up its time opening the devices and making the Edit.
    juce::ChildProcess peer;
    const auto peerName = "clicks" + juce::String (juce::Random::getSystemRandom().nextInt (1000000));
    const auto played = project->getDirectory().getChildFile ("played");
    ASSERT_TRUE (peer.start (juce::StringArray { "/usr/bin/python3", getTestSourceFolder().getChildFile ("helpers/jack_midi_click_peer.py").getFullPathName(),
                                                 "--name", peerName, "--source", "Fervaline", "--until", played.getFullPathName() }));
    struct PeerGuard { juce::ChildProcess& process; ~PeerGuard() { killIfRunning (process); } } peerGuard { peer };  // a failed test's peer goes with it

    juce::String talk;
    auto peerEnd = [&] { return talk + peer.readAllProcessOutput() + "\n(the peer ended with " + juce::String ((int) peer.getExitCode()) + ")"; };

    while (! talk.contains ("READY"))
    {
        char c = 0;
        ASSERT_GT (peer.readProcessOutput (&c, 1), 0) << talk;
        talk += juce::String::charToString (c);
    }

    auto ports = std::make_unique<fe::JackMidiPortBackend> (uniqueClientName ("FervalineFrames"));
    auto* portsPtr = ports.get();
    ASSERT_TRUE (pumpUntil ([&] { return portsPtr->getOutputPortNames().contains (peerName + ":in"); }, 5000));

    auto* dm = fe::DeviceManager::getInstance();
    dm->setMidiPortBackend (std::move (ports));
    ASSERT_TRUE (openDeviceManagerOnTestServer()) << log.getLines().joinIntoString ("\n");
    ASSERT_EQ (dm->getSampleRate(), rate);
    ASSERT_GT (dm->getNumWaveOutputDevices(), 0);
    auto* output = dm->getWaveOutputDevice (0);

    fe::MidiOutputDevice* midiOut = nullptr;

    for (int i = 0; i < dm->getNumMidiOutputDevices(); ++i)
        if (auto* d = dm->getMidiOutputDevice (i); d->getName() == peerName + ":in")
            midiOut = d;

    ASSERT_NE (midiOut, nullptr);
    midiOut->setEnabled (true);
    ASSERT_TRUE (midiOut->isPortOpen());
    ASSERT_TRUE (pumpUntil ([&] { return portsPtr->isClockedByAudioBlocks(); }, 5000)) << "the MIDI layer follows the JACK device";

    // 120 bpm: a beat is 0.5 s, so the notes sit on the clicks.
    juce::String notes;

    for (auto t : times)
        notes << "<NOTE p=\"" << (60 + (int) (t * 4)) << "\" v=\"100\" b=\"" << (t * 2.0) << "\" l=\"0.125\"/>";

    auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
    editFile.replaceWithText ("<EDIT><MASTERVOLUME><FILTER type=\"volume\" volume=\""
                              + juce::String (fe::decibelsToFaderPosition (0.0f), 7) + "\"/></MASTERVOLUME>"
                              "<TRACK mediaId=\"1/1\"><CLIP type=\"wave\" name=\"clicks\" start=\"0\" length=\"5\" source=\""
                              + clicks->getID().toString() + "\"/><OUTPUTDEVICES><DEVICE name=\"" + output->getName()
                              + "\"/></OUTPUTDEVICES></TRACK>"
                              "<TRACK mediaId=\"1/2\"><CLIP type=\"midi\" start=\"0\" length=\"5\"><MIDISEQUENCE>" + notes
                              + "</MIDISEQUENCE></CLIP><OUTPUTDEVICES><DEVICE name=\"" + midiOut->getName()
                              + "\"/></OUTPUTDEVICES></TRACK></EDIT>");
    edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);

    ASSERT_TRUE (peer.isRunning()) << peerEnd();

    {
        fe::EditPlaybackContext context (edit->getViewState());
        ASSERT_NE (context.getOutputInstanceFor (*midiOut), nullptr);
        context.getPlayHead().play (0.0, 10.0, false);
        context.buildAndStart (0.0);
        // Until the play head has passed the last note (the server's time, not the clock's).
        ASSERT_TRUE (pumpUntil ([&] { return context.getPlayHead().getPosition() >= 3.6; }, 30000));
        context.clearNodes();
    }

    ASSERT_TRUE (played.create());
    ASSERT_TRUE (pumpUntil ([&] { return ! peer.isRunning(); }, 20000));
    talk += peer.readAllProcessOutput();

    std::vector<juce::int64> noteFrames, clickFrames;
    int peerXruns = -1;

    for (auto& line : juce::StringArray::fromLines (talk))
    {
        auto t = juce::StringArray::fromTokens (line, " ", {});

        if (t[0] == "NOTE" && t[2].length() == 6 && t[2].startsWith ("9") && ! t[2].endsWith ("00"))
            noteFrames.push_back (t[1].getLargeIntValue());
        else if (t[0] == "CLICK")
            clickFrames.push_back (t[1].getLargeIntValue());
        else if (t[0] == "XRUNS")
            peerXruns = t[1].getIntValue();
    }

    SCOPED_TRACE (talk.toStdString());
    ASSERT_GE (peerXruns, 0) << "the peer did not finish";
    ASSERT_EQ (noteFrames.size(), times.size());
    ASSERT_EQ (clickFrames.size(), times.size());

    for (size_t i = 0; i < times.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (noteFrames[i], clickFrames[i]) << "the note is " << (noteFrames[i] - clickFrames[i]) << " frames off its click";

        // The spacing of the clicks, which the audio clip gives, is the Edit's.
        EXPECT_EQ (clickFrames[i] - clickFrames[0], std::lround ((times[i] - times[0]) * rate));
    }

    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

} // namespace fervaline_test
