#include "../../model/edit/fervaline_EditFileTestFixture.h"
#include "fervaline_engine/model/clips/fervaline_WaveAudioClip.h"
#include "fervaline_engine/model/clips/fervaline_WaveCompManager.h"
#include "fervaline_engine/audio_files/fervaline_AudioProxyGenerator.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/model/tracks/fervaline_CreateAudioNodeParams.h"
#include "fervaline_engine/audio_files/fervaline_AudioFileManager.h"
#include "fervaline_engine/audio_files/fervaline_RecordingThumbnailManager.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputDevice.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputDeviceInstance.h"
#include "fervaline_engine/playback/devices/fervaline_RetrospectiveInputRing.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputRecordingThread.h"
#include "fervaline_engine/playback/devices/fervaline_UnfinishedRecordings.h"
#include "fervaline_engine/audio_files/fervaline_AudioFileHeaderRepair.h"
#include "support/fervaline_LogCapture.h"

#include <csignal>
#include <iostream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** A 24-bit recording read back as integers (first channel). */
    std::vector<int> readInts (const juce::File& f, int* numChannels = nullptr)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (f.createInputStream().release(), true));

        if (reader == nullptr)
            return {};

        if (numChannels != nullptr)
            *numChannels = (int) reader->numChannels;

        std::vector<int> samples ((size_t) reader->lengthInSamples);
        int* dest[] = { samples.data(), nullptr };
        reader->read (dest, 1, 0, (int) reader->lengthInSamples, false);

        for (auto& s : samples)
            s >>= 8;

        return samples;
    }

    /** Where the step from one sample to the next is not +1: -1 when the run is contiguous. */
    int firstBreakInRun (const std::vector<int>& s, size_t from = 0)
    {
        for (size_t i = from + 1; i < s.size(); ++i)
            if (s[i] != s[i - 1] + 1)
                return (int) i;

        return -1;
    }
}

//==============================================================================
/** An Edit of one track "Vox" in a listed project, recording from a stereo input "Mic" whose
    blocks the test hands over itself, at 44.1 kHz in blocks of 512. The loud signal is
    0.25 + n / 2^23: at 24 bits the integers 2097152 + n, so the file shows every sample's place. */
class WaveRecordingTest  : public EditFileTest
{
protected:
    static constexpr double rate = 44100.0;
    static constexpr int blockSize = 512;
    static constexpr int loudBase = 2097152;

    void SetUp() override
    {
        EditFileTest::SetUp();
        devices = DeviceManager::getInstance();

        // A change message an earlier test left (a device closed) would rebuild the list, and
        // with it drop the input added here by hand.
        pumpFor (50);
        devices->clearAllDevices();
        mic = devices->addWaveInputDevice (std::make_unique<WaveInputDevice> ("mic", "Mic", InputDevice::waveDevice, 0, 1));
        mic->setEnabled (true);
        mic->resetToDefault();
        project = makeListedProject ("Rec");
        openEdit (project->getProjectId());
    }

    void TearDown() override
    {
        edit = nullptr;
        devices->clearAllDevices();
        project = nullptr;
        AudioFileManager::getInstance().clearFiles();
        EditFileTest::TearDown();
    }

    void openEdit (int projectId, const juce::String& clips = {})
    {
        edit = nullptr;
        auto file = folder.getChildFile ("song.fervalineedit");
        file.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\" name=\"Vox\">" + clips + "</TRACK></EDIT>");
        edit = std::make_unique<Edit> (0, nullptr, 1, ProjectItemID (77, projectId), file);
        edit->getTransport().updatePlaybackContext (false);
        track = collectAudioTracks (*edit)[0];
        track->setInputDevice (mic, 0);
        instance = dynamic_cast<WaveInputDeviceInstance*> (context().getInputFor (mic));
        ASSERT_NE (instance, nullptr);
        instance->setRecordingEnabled (true, false);
        streamTime = 0.0;
        sampleCount = 0;
    }

    EditPlaybackContext& context() const    { return *edit->getTransport().getCurrentPlaybackContext(); }
    PlayHead& playHead() const              { return context().getPlayHead(); }

    void startPlaying (double start, double end, bool looped)
    {
        playHead().setCurrentStreamTime (streamTime);
        playHead().play (start, end, looped);
    }

    /** Hands blocks to the device as the audio callback would: loud ones carry the ramp. */
    void feed (int numBlocks, bool loud = true)
    {
        juce::AudioBuffer<float> block (2, blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto v = loud ? 0.25f + (float) (sampleCount + i) / 8388608.0f : 0.0f;
                block.setSample (0, i, v);
                block.setSample (1, i, v);
            }

            waitForRoomInTheRecordingQueue();
            mic->consumeNextAudioBlock (block.getArrayOfReadPointers(), 2, blockSize, streamTime);
            sampleCount += blockSize;
            streamTime += blockSize / rate;
            playHead().setCurrentStreamTime (streamTime);
        }
    }

    // A device hands over a block every 12 ms; these come as fast as the loop runs, so a disk
    // thread held up by a busy machine would see blocks dropped that a device never drops.
    // Waits without delivering messages, so what a test reads afterwards is unchanged.
    static void waitForRoomInTheRecordingQueue()
    {
        auto* thread = WaveInputRecordingThread::getInstance();
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (thread != nullptr && thread->isRunning() && thread->getNumSpareBlocks() < 2
                && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);
    }

    juce::StringArray bubbles() const
    {
        juce::StringArray s;

        for (auto& item : services.getShownItems())
            if (item.kind == "bubble")
                s.add (item.text);

        return s;
    }

    WaveAudioClip* clipAt (int i) const     { return dynamic_cast<WaveAudioClip*> (track->getClips()[i]); }

    DeviceManager* devices = nullptr;
    WaveInputDevice* mic = nullptr;
    Project::Ptr project;
    std::unique_ptr<Edit> edit;
    AudioTrack* track = nullptr;
    WaveInputDeviceInstance* instance = nullptr;
    double streamTime = 0.0;
    int sampleCount = 0;
};

TEST_F (WaveRecordingTest, TakesFollowTheTriggerAndTheStartAdjustment)
{
    struct Case
    {
        const char* name;
        float triggerDb;
        double adjustMs;
        int silentBlocks, loudBlocks;
        int expectedFrames;         // -1: no clip
        int expectedFirstLoud;      // the file's first sample of the ramp, and where it sits
        int expectedLoudAt;
    };

    const int adjust100 = 4410;
    const Case cases[] =
    {
        { "trigger -50 records from the first block",   -50.0f,    0.0, 2, 20, 22 * blockSize, loudBase + 2 * blockSize, 2 * blockSize },
        { "a higher trigger starts at the first loud block", -30.0f, 0.0, 5, 15, 15 * blockSize, loudBase + 5 * blockSize, 0 },
        { "a negative adjustment pads and keeps the block", -50.0f, -100.0, 0, 20, 20 * blockSize + adjust100, loudBase, adjust100 },
        { "a positive adjustment drops the start",       -50.0f,  100.0, 0, 20, 20 * blockSize - adjust100, loudBase + adjust100, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openEdit (project->getProjectId());
        mic->setTriggerDb (c.triggerDb);
        mic->setRecordAdjustmentMs (c.adjustMs);

        startPlaying (0.0, 1000.0, false);
        ASSERT_TRUE (context().beginRecording (0.0, 0.0));
        auto file = instance->getRecordingFile();
        feed (c.silentBlocks, false);
        feed (c.loudBlocks, true);
        context().recordingFinished ({ 0.0, streamTime }, false);

        ASSERT_EQ (track->getClips().size(), 1);
        auto* clip = clipAt (0);
        ASSERT_NE (clip, nullptr);
        EXPECT_EQ (clip->getTakes().size(), 0);
        EXPECT_TRUE (clip->getName().equalsIgnoreCase ("Vox Recording 1"));

        const auto samples = readInts (file);
        ASSERT_EQ ((int) samples.size(), c.expectedFrames);
        ASSERT_LT (c.expectedLoudAt, (int) samples.size());
        EXPECT_EQ (samples[(size_t) c.expectedLoudAt], c.expectedFirstLoud);
        EXPECT_EQ (firstBreakInRun (samples, (size_t) c.expectedLoudAt), -1);

        for (int i = 0; i < c.expectedLoudAt && c.silentBlocks == 0; ++i)
            ASSERT_EQ (samples[(size_t) i], 0) << i;

        // The clip starts where its first sample was heard (the trigger moves it).
        const auto expectedStart = c.triggerDb > -50.0f ? c.silentBlocks * blockSize / rate : 0.0;
        EXPECT_NEAR (clip->getStart(), expectedStart, 1e-9);
        EXPECT_NE (project->getProjectItemForFile (file), nullptr);
    }
}

TEST_F (WaveRecordingTest, LiveWaveformFollowsTheTakeWhenWaveformsAreShown)
{
    for (bool shown : { true, false })
    {
        SCOPED_TRACE (shown ? "waveforms shown" : "waveforms hidden");
        GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::waveformsVisible, shown);
        openEdit (project->getProjectId());
        mic->setTriggerDb (-30.0f);

        startPlaying (0.0, 1000.0, false);
        ASSERT_TRUE (context().beginRecording (0.0, 0.0));
        auto thumb = RecordingThumbnailManager::getInstance()->getThumbnailFor (instance->getRecordingFile());
        EXPECT_EQ (thumb->getReferenceCount(), shown ? 2 : 1) << "the recording holds it";

        feed (4, false);
        feed (20, true);
        context().recordingFinished ({ 0.0, streamTime }, false);

        if (! shown)
        {
            EXPECT_EQ (thumb->thumbnail.getNumChannels(), 0);
            continue;
        }

        // Everything written, summarised as it was written: the ramp from 0.25 packs to (32, 33).
        EXPECT_GT (thumb->thumbnail.getNumChannels(), 0);
        EXPECT_EQ (thumb->thumbnail.getNumSamplesFinished(), 20 * blockSize);
        float lo = 0, hi = 0;
        thumb->thumbnail.getApproximateMinMax (0.0, 20 * blockSize / rate, 0, lo, hi);
        EXPECT_FLOAT_EQ (lo, 32 / 128.0f);
        EXPECT_FLOAT_EQ (hi, 33 / 128.0f);
        EXPECT_DOUBLE_EQ (thumb->startTime.load(), 4 * blockSize / rate) << "the trigger moved the start";
    }
}

TEST_F (WaveRecordingTest, TakesThatAddNothingSayWhyOrStaySilent)
{
    struct Case
    {
        const char* name;
        float triggerDb;
        bool punch;
        int loudBlocks;
        juce::Range<double> recorded;
        const char* expectedBubble;     // null: none
        bool fileKept;
    };

    const Case cases[] =
    {
        // No block passed the trigger: the file holds no samples, nothing is shown.
        { "never triggered",   -30.0f, false, 0,  { 0.0, 1.0 },   nullptr, true },
        { "zero length",       -50.0f, false, 4,  { 0.0, 0.005 }, "recorded a zero-length file which won't be added to the edit", false },
        { "punch not reached", -50.0f, true,  150, { 1.495, 1.5 }, "never got as far as the punch-in marker", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openEdit (project->getProjectId());
        services.clearShownItems();
        mic->setTriggerDb (c.triggerDb);
        edit->recordPunchInOut = c.punch;
        context().getEditViewState().markIn = 2.0;
        context().getEditViewState().markOut = 4.0;

        startPlaying (0.0, 1000.0, false);
        ASSERT_TRUE (context().beginRecording (0.0, 0.0));
        auto file = instance->getRecordingFile();
        feed (c.loudBlocks > 0 ? c.loudBlocks : 10, c.loudBlocks > 0);
        context().recordingFinished (c.recorded, false);

        EXPECT_EQ (track->getClips().size(), 0);
        auto shown = bubbles();

        if (c.expectedBubble == nullptr)
            EXPECT_TRUE (shown.isEmpty()) << shown.joinIntoString ("|");
        else
            EXPECT_TRUE (shown.size() == 1 && shown[0].contains (c.expectedBubble) && shown[0].contains ("\"Mic\""))
                << shown.joinIntoString ("|");

        EXPECT_EQ (file.existsAsFile(), c.fileKept);
    }
}

TEST_F (WaveRecordingTest, LoopRecordingMakesATakePerLoop)
{
    struct Case
    {
        const char* name;
        double loops;
        juce::StringArray expectedTakeFiles;    // beside the recording, which keeps the first loop
        double lastTakeSeconds;
    };

    const double loopLength = 0.5;
    const Case cases[] =
    {
        { "2.5 loops make three items, the last one half a loop", 2.5,  { "_take_2", "_take_3" }, 0.254 },
        { "a last section under 0.1 s makes none",                2.05, { "_take_2" },            loopLength },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openEdit (project->getProjectId());
        context().getEditViewState().markIn = 0.0;
        context().getEditViewState().markOut = loopLength;

        startPlaying (0.0, loopLength, true);
        ASSERT_TRUE (context().beginRecording (0.0, 0.0));
        auto file = instance->getRecordingFile();
        feed ((int) std::ceil (c.loops * loopLength * rate / blockSize));
        context().recordingFinished ({ 0.0, streamTime }, false);

        ASSERT_EQ (track->getClips().size(), 1);
        auto* clip = clipAt (0);
        ASSERT_NE (clip, nullptr);
        EXPECT_NEAR (clip->getLength(), loopLength, 1e-9);
        EXPECT_EQ (clip->getTakes().size(), c.expectedTakeFiles.size() + 1);

        // The recording keeps the first loop; each take is the next section of the ramp.
        auto first = readInts (file);
        EXPECT_EQ ((int) first.size(), (int) (loopLength * rate));
        EXPECT_EQ (first.empty() ? 0 : first[0], loudBase);

        for (int k = 0; k < c.expectedTakeFiles.size(); ++k)
        {
            auto takeFile = file.getSiblingFile (file.getFileNameWithoutExtension() + c.expectedTakeFiles[k] + ".wav");
            ASSERT_TRUE (takeFile.existsAsFile()) << takeFile.getFullPathName();
            auto item = project->getProjectItemForFile (takeFile);
            ASSERT_NE (item, nullptr);
            EXPECT_TRUE (item->getName().endsWith (" #" + juce::String (k + 2)));
            auto take = readInts (takeFile);
            ASSERT_FALSE (take.empty());
            EXPECT_EQ (take[0], loudBase + (int) (loopLength * rate) * (k + 1));
            EXPECT_EQ (firstBreakInRun (take), -1);

            if (k == c.expectedTakeFiles.size() - 1)
            {
                EXPECT_NEAR (take.size() / rate, c.lastTakeSeconds, 0.01);
            }
        }

        auto noMore = file.getSiblingFile (file.getFileNameWithoutExtension() + "_take_" + juce::String (c.expectedTakeFiles.size() + 2) + ".wav");
        EXPECT_FALSE (noMore.exists());
    }
}

TEST_F (WaveRecordingTest, ReplaceModeClearsWhatTheTakeCoversAndOverlayKeepsIt)
{
    struct Case { const char* name; const char* mode; int expectedOldClips; };
    const Case cases[] =
    {
        { "overlay",  "Overlay newly recorded clips onto edit",  1 },
        { "replace",  "Replace old clips in edit with new ones", 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openEdit (project->getProjectId(), "<CLIP type=\"wave\" name=\"old\" start=\"0.05\" length=\"0.1\"/>");
        mic->setRecordMode (c.mode);
        startPlaying (0.0, 1000.0, false);
        ASSERT_TRUE (context().beginRecording (0.0, 0.0));
        feed (20);
        context().recordingFinished ({ 0.0, streamTime }, false);

        int oldClips = 0;

        for (auto* clip : track->getClips())
            oldClips += clip->getName() == "old" ? 1 : 0;

        EXPECT_EQ (oldClips, c.expectedOldClips);
        EXPECT_EQ (track->getClips().size(), c.expectedOldClips + 1);
    }
}

TEST_F (WaveRecordingTest, LiveInputAndTrackOutputNodesJoinTheTrackChain)
{
    auto findNode = [] (AudioNode& root, auto predicate)
    {
        struct Finder  : public AudioNode::Visitor
        {
            std::function<bool (AudioNode*)> test;
            bool found = false;
            void visit (AudioNode* n) override   { found = found || test (n); }
        } finder;

        finder.test = predicate;
        root.visitNodes (finder);
        return finder.found;
    };

    auto isLiveNode = [] (AudioNode* n) { return dynamic_cast<WaveInputDeviceInstance::InputAudioNode*> (n) != nullptr; };

    CreateAudioNodeParams params;
    params.playbackContext = &context();

    // Control: without end-to-end the input is not heard through the track.
    std::unique_ptr<AudioNode> chain (track->createAudioNode (params));
    ASSERT_NE (chain, nullptr);
    EXPECT_FALSE (findNode (*chain, isLiveNode));

    mic->setEndToEnd (true);
    chain.reset (track->createAudioNode (params));
    EXPECT_TRUE (findNode (*chain, isLiveNode));

    // A render has no live inputs.
    params.forRendering = true;
    chain.reset (track->createAudioNode (params));
    EXPECT_FALSE (findNode (*chain, isLiveNode));
    mic->setEndToEnd (false);

    // A track whose own input is in use hands its output on through the track-output node.
    params.forRendering = false;
    auto& own = track->getWaveInputDevice();
    own.setEnabled (true);
    chain.reset (track->createAudioNode (params));
    EXPECT_NE (dynamic_cast<WaveInputDevice::WaveInputDeviceAudioNode*> (chain.get()), nullptr);
    own.setEnabled (false);
}

TEST_F (WaveRecordingTest, ATrackRecordsAnotherTracksOutputOneBlockLate)
{
    auto file = folder.getChildFile ("song.fervalineedit");
    file.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\" name=\"Source\"/><TRACK mediaId=\"1/2\" name=\"Copy\"/></EDIT>");
    edit = nullptr;
    edit = std::make_unique<Edit> (0, nullptr, 1, ProjectItemID (77, project->getProjectId()), file);
    edit->getTransport().updatePlaybackContext (false);
    auto* source = collectAudioTracks (*edit)[0];
    auto* copy = collectAudioTracks (*edit)[1];

    // The source's own input goes into the copy's slot; the context makes its instance.
    auto& sourceOutput = source->getWaveInputDevice();
    copy->setInputDevice (&sourceOutput, 0);
    sourceOutput.setEnabled (true);
    context().rebuildDeviceList();
    auto* copyInput = dynamic_cast<WaveInputDeviceInstance*> (context().getInputFor (&sourceOutput));
    ASSERT_NE (copyInput, nullptr);
    EXPECT_EQ (copyInput->findTargetTrack(), copy);
    copyInput->setRecordingEnabled (true, false);

    CreateAudioNodeParams params;
    params.playbackContext = &context();
    std::unique_ptr<AudioNode> chain (source->createAudioNode (params));
    ASSERT_NE (dynamic_cast<WaveInputDevice::WaveInputDeviceAudioNode*> (chain.get()), nullptr);

    NodePrepareInfo info;
    info.sampleRate = rate;
    info.blockSizeSamples = blockSize;
    info.playHead = &playHead();
    chain->prepareAudioNodeToPlay (info);

    startPlaying (0.0, 1000.0, false);
    ASSERT_TRUE (context().beginRecording (0.0, 0.0));
    const auto take = copyInput->getRecordingFile();
    juce::AudioBuffer<float> out (2, blockSize);
    const int numBlocks = 10;

    for (int b = 0; b < numBlocks; ++b)
    {
        out.clear();
        NodeRenderContext rc;
        rc.playHead = &playHead();
        rc.destBuffer = &out;
        rc.bufferNumSamples = blockSize;
        rc.streamTime = { streamTime, streamTime + blockSize / rate };
        chain->prepareForNextBlock (rc);
        chain->renderAdding (rc);
        streamTime += blockSize / rate;
        playHead().setCurrentStreamTime (streamTime);
    }

    context().recordingFinished ({ 0.0, streamTime }, false);
    chain->releaseResources();

    // The first block handed over is stamped a block before the start: the take holds the rest.
    ASSERT_EQ (copy->getClips().size(), 1);
    int channels = 0;
    EXPECT_EQ ((int) readInts (take, &channels).size(), (numBlocks - 1) * blockSize);
    EXPECT_EQ (channels, 2);
    EXPECT_EQ (source->getClips().size(), 0);
    chain.reset();
    sourceOutput.setEnabled (false);
}

TEST_F (WaveRecordingTest, AnInputTellsItsListenersOfChangesAndItsEnd)
{
    struct Listener  : public SelectableListener
    {
        void selectableObjectChanged (Selectable*) override            { ++changes; }
        void selectableObjectAboutToBeDeleted (Selectable*) override   { ++deletions; }
        int changes = 0, deletions = 0;
    } listener;

    auto loose = std::make_unique<WaveInputDevice> ("l", "Loose", InputDevice::waveDevice, 2, -1);
    loose->addSelectableListener (&listener);
    EXPECT_EQ (static_cast<Selectable*> (loose.get())->getDescription(), "Loose (Wave Audio Input)");

    loose->setGainDb (-3.0f);
    loose->setEnabled (true);
    EXPECT_TRUE (pumpUntil ([&] { return listener.changes > 0; }, 2000));

    // Control: an unchanged value marks nothing.
    const auto changesBefore = listener.changes;
    loose->setGainDb (-3.0f);
    pumpFor (50);
    EXPECT_EQ (listener.changes, changesBefore);

    loose.reset();
    EXPECT_EQ (listener.deletions, 1);
}

TEST_F (WaveRecordingTest, APausedInputLeavesItsRingAlone)
{
    auto* ring = mic->getRetrospectiveRing();
    ASSERT_NE (ring, nullptr);
    feed (4);
    const auto stored = ring->getNumStoredSamples();
    EXPECT_EQ (stored, 4 * blockSize);

    InputDevice::lockRetrospectiveBuffers (context().getAllInputs(), true);
    EXPECT_TRUE (mic->isRetrospectivePaused());
    feed (4);
    EXPECT_EQ (ring->getNumStoredSamples(), stored);

    InputDevice::lockRetrospectiveBuffers (context().getAllInputs(), false);
    feed (1);
    EXPECT_EQ (ring->getNumStoredSamples(), stored + blockSize);
}

TEST_F (WaveRecordingTest, ClipNamesSkipNumbersUsedInAnyCase)
{
    openEdit (project->getProjectId(),
              "<CLIP type=\"wave\" name=\"vox recording 1\" start=\"10\" length=\"1\"/>"
              "<CLIP type=\"wave\" name=\"VOX RECORDING 2\" start=\"12\" length=\"1\"/>"
              "<CLIP type=\"wave\" name=\"Vox Recording 4\" start=\"14\" length=\"1\"/>");
    EXPECT_EQ (WaveInputDeviceInstance::getNewClipName (*track), "Vox Recording 3");

    // Control: a track without clips starts at 1.
    openEdit (project->getProjectId());
    EXPECT_EQ (WaveInputDeviceInstance::getNewClipName (*track), "Vox Recording 1");
}

TEST_F (WaveRecordingTest, TakesThatCannotStartAreRefusedWithTheReason)
{
    LogCapture log;

    // No owning project (as with a read-only one): nothing is recorded into it.
    openEdit (0x7777);
    startPlaying (0.0, 1000.0, false);
    auto error = instance->prepareToRecord (0.0, 0.0, rate, blockSize, false);
    EXPECT_EQ (error, "The current project is read-only, so new clips can't be recorded into it!");
    EXPECT_FALSE (instance->isRecording());
    services.clearShownItems();
    EXPECT_FALSE (context().beginRecording (0.0, 0.0));
    pumpFor (20);
    const auto shown = services.getShownItems();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "Record Error");
    EXPECT_EQ (shown[0].text, "The current project is read-only, so new clips can't be recorded into it!");

    // A folder that cannot be made: a file stands where it should be.
    openEdit (project->getProjectId());
    auto blocker = folder.getChildFile ("blocker");
    blocker.replaceWithText ("not a folder");
    mic->setFilenameMask (blocker.getChildFile ("take_%take%").getFullPathName());
    error = instance->prepareToRecord (0.0, 0.0, rate, blockSize, false);
    EXPECT_EQ (error, "The directory\n" + blocker.getFullPathName() + "\ndoesn't exist");
    EXPECT_TRUE (log.contains ("*** ERROR: Record fail: can't create parent directory: " + blocker.getFullPathName()));
    EXPECT_FALSE (instance->isRecording());

    // Control: an ordinary folder records.
    mic->setFilenameMask ({});
    EXPECT_EQ (instance->prepareToRecord (0.0, 0.0, rate, blockSize, false), juce::String());
    EXPECT_TRUE (instance->isRecording());
    instance->abortRecording();
    EXPECT_FALSE (instance->isRecording());
}

TEST_F (WaveRecordingTest, ATakeGetsTheChannelsThatAreDelivered)
{
    struct Case { int left, right, deviceInputs, expected; };
    const Case cases[] =
    {
        { 0, 1, 2, 2 },
        { 0, -1, 2, 1 },
        { 2, 3, 3, 1 },     // the odd-channel pair: its right channel is not there
        { 2, 3, -1, 2 },    // no device open: as set
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + "," + juce::String (c.right) + " of " + juce::String (c.deviceInputs));
        WaveInputDevice d ("x", "X", InputDevice::waveDevice, c.left, c.right);
        EXPECT_EQ (WaveInputDeviceInstance::getNumRecordedChannels (d, c.deviceInputs), c.expected);
    }
}

TEST_F (WaveRecordingTest, TheTakeFileCarriesItsTimeReference)
{
    startPlaying (2.0, 1000.0, false);
    ASSERT_TRUE (context().beginRecording (2.0, 2.0));
    auto file = instance->getRecordingFile();
    feed (10);
    context().recordingFinished ({ 2.0, 2.0 + streamTime }, false);
    ASSERT_EQ (track->getClips().size(), 1);
    EXPECT_NEAR (clipAt (0)->getStart(), 2.0, 1e-9);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->metadataValues["bwav time reference"], juce::String ((int) (2.0 * rate)));
    EXPECT_EQ (reader->metadataValues["bwav originator"], "fervaline");
}

//==============================================================================
/** The live node over an instance of a mono or a stereo input, fed and rendered by hand with a
    clock the test steps. */
class InputMonitorTest  : public WaveRecordingTest
{
protected:
    static constexpr int monitorBlock = 64;

    std::unique_ptr<WaveInputDeviceInstance::InputAudioNode> makeNode (WaveInputDeviceInstance* from = nullptr)
    {
        std::unique_ptr<WaveInputDeviceInstance::InputAudioNode> node (
            static_cast<WaveInputDeviceInstance::InputAudioNode*> ((from != nullptr ? from : instance)->createInputAudioNode()));
        node->getMillisecondCounter = [this] { return nowMs; };
        NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = monitorBlock;
        node->prepareAudioNodeToPlay (info);
        return node;
    }

    void add (WaveInputDeviceInstance::InputAudioNode& node, float value, int n = monitorBlock)
    {
        juce::AudioBuffer<float> b (1, n);

        for (int i = 0; i < n; ++i)
            b.setSample (0, i, value + (float) i);

        node.addBlock (b, n);
    }

    juce::AudioBuffer<float> render (WaveInputDeviceInstance::InputAudioNode& node, int channels = 2)
    {
        juce::AudioBuffer<float> out (channels, monitorBlock);
        out.clear();
        NodeRenderContext rc;
        rc.destBuffer = &out;
        rc.bufferNumSamples = monitorBlock;
        node.renderAdding (rc);
        return out;
    }

    juce::uint32 nowMs = 1000;
};

TEST_F (InputMonitorTest, TheMonitorPlaysOnlyFreshInputAndDropsABacklog)
{
    auto node = makeNode();

    // One block waiting is played at the next render.
    add (*node, 100.0f);
    nowMs += 5;
    auto out = render (*node);
    EXPECT_EQ (out.getSample (0, 0), 100.0f);
    EXPECT_EQ (out.getSample (1, monitorBlock - 1), 100.0f + monitorBlock - 1);
    EXPECT_EQ (node->getNumValid(), 0);

    // A sound card's block still waiting when the next comes is a callback late: dropped.
    add (*node, 200.0f);
    add (*node, 300.0f);
    nowMs += 5;
    EXPECT_EQ (render (*node).getSample (0, 0), 300.0f);
    EXPECT_EQ (node->getNumValid(), 0);

    // A render more than 150 ms after the last plays nothing of what came meanwhile.
    add (*node, 700.0f);
    nowMs += 151;
    EXPECT_EQ (render (*node).getMagnitude (0, monitorBlock), 0.0f);

    // Control: 150 ms is not stale yet.
    add (*node, 800.0f);
    nowMs += 150;
    EXPECT_EQ (render (*node).getSample (0, 0), 800.0f);
    node->releaseResources();
}

TEST_F (InputMonitorTest, ATrackInputLetsOneBlockWaitAndDropsMore)
{
    // A track's block comes during the renders, before or after this node's.
    WaveInputDevice trackInput ("t", "T", InputDevice::trackWaveDevice);
    auto trackInstance = trackInput.createInstance (context());
    auto node = makeNode (static_cast<WaveInputDeviceInstance*> (trackInstance.get()));

    add (*node, 200.0f);
    add (*node, 300.0f);
    nowMs += 5;
    EXPECT_EQ (render (*node).getSample (0, 0), 200.0f);
    EXPECT_EQ (node->getNumValid(), monitorBlock);
    EXPECT_EQ (render (*node).getSample (0, 0), 300.0f);

    add (*node, 400.0f);
    add (*node, 500.0f);
    add (*node, 600.0f);
    EXPECT_EQ (render (*node).getSample (0, 0), 400.0f);
    EXPECT_EQ (node->getNumValid(), 0);

    node->releaseResources();
    node.reset();
}

TEST_F (InputMonitorTest, ASoundCardInputKeepsInStepWithItsCallbacksAfterOneWentUnrendered)
{
    // Each callback hands the node its block first, then renders the graph, unless the graph
    // was not playing yet or the block was overloaded. A render must play its own callback's
    // block: one held over would leave the monitor, and an insert's return, a block late.
    struct Case { const char* name; std::vector<bool> rendered; };
    const Case cases[] = {
        { "every block rendered",                     { true, true, true, true, true, true } },
        { "a block before the graph's first render",  { false, true, true, true, true, true } },
        { "an overloaded block left unrendered",      { true, true, false, true, true, true } },
        { "two unrendered in a row",                  { true, false, false, true, true, true } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto node = makeNode();
        juce::StringArray played, expected;

        for (size_t k = 0; k < c.rendered.size(); ++k)
        {
            const float block = 100.0f * (float) (k + 1);
            add (*node, block);
            nowMs += 1;

            if (c.rendered[k])
            {
                played.add (juce::String (render (*node).getSample (0, 0)));
                expected.add (juce::String (block));
            }
        }

        EXPECT_EQ (played.joinIntoString (" "), expected.joinIntoString (" "));
        node->releaseResources();
    }
}

TEST_F (InputMonitorTest, AMonoInputFeedsBothSidesAndNoMore)
{
    auto* mono = devices->addWaveInputDevice (std::make_unique<WaveInputDevice> ("solo", "Solo", InputDevice::waveDevice, 0, -1));
    mono->setEnabled (true);
    edit->getTransport().updatePlaybackContext (false);
    context().rebuildDeviceList();
    track->setInputDevice (mono, 0);
    instance = dynamic_cast<WaveInputDeviceInstance*> (context().getInputFor (mono));
    ASSERT_NE (instance, nullptr);

    auto node = makeNode();
    NodeProperties props;
    node->getNodeProperties (props);
    EXPECT_EQ (props.numberOfChannels, 1);

    add (*node, 10.0f);
    auto out = render (*node, 4);
    EXPECT_EQ (out.getSample (0, 3), 13.0f);
    EXPECT_EQ (out.getSample (1, 3), 13.0f);
    EXPECT_EQ (out.getMagnitude (2, 0, monitorBlock), 0.0f);
    EXPECT_EQ (out.getMagnitude (3, 0, monitorBlock), 0.0f);
    node->releaseResources();
}

TEST_F (InputMonitorTest, LiveInputReachesTheNodeThroughTheDevice)
{
    mic->setEndToEnd (true);
    EXPECT_TRUE (instance->isLivePlayEnabled());
    auto node = makeNode();
    feed (1);
    EXPECT_EQ (node->getNumValid(), monitorBlock * 8);   // a 512 block fills the 8 × 64 FIFO

    // Released, it hears no more.
    node->releaseResources();
    render (*node);
    feed (1);
    EXPECT_EQ (node->getNumValid(), 0);
    mic->setEndToEnd (false);
}

TEST_F (InputMonitorTest, ANodeThatOutlivesItsInstanceStaysSilent)
{
    auto node = makeNode();
    add (*node, 5.0f);

    // The context makes its instances anew (a device change): the old instance goes first.
    context().releaseDeviceList();
    context().rebuildDeviceList();

    node->releaseResources();
    render (*node);
    feed (1);
    EXPECT_EQ (node->getNumValid(), 0);
    node.reset();
}

//==============================================================================
/** A track input that notes each block it is handed. */
struct NotingTrackInput  : public WaveInputDevice
{
    NotingTrackInput()  : WaveInputDevice ("t", "T", InputDevice::trackWaveDevice) {}

    void consumeNextAudioBlock (const float* const* inputs, int, int n, double time) noexcept override
    {
        firstSamples.add (inputs[0][0]);
        lastSamples.add (inputs[1][n - 1]);
        times.add (time);
    }

    juce::Array<float> firstSamples, lastSamples;
    juce::Array<double> times;
};

/** Plays the block number into every sample. */
struct BlockNumberNode  : public AudioNode
{
    void getNodeProperties (NodeProperties& p) override          { p.hasAudio = true; p.numberOfChannels = 2; }
    void prepareAudioNodeToPlay (const NodePrepareInfo&) override {}
    bool purgeSubNodes (bool, bool) override                     { return true; }
    void releaseResources() override                              {}
    void visitNodes (Visitor& v) override                         { v.visit (this); }
    bool isReadyToRender() override                               { return true; }
    void renderOver (const NodeRenderContext& rc) override        { renderOverUsingRenderAdding (rc); }

    void renderAdding (const NodeRenderContext& rc) override
    {
        ++number;

        for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
            for (int i = 0; i < rc.bufferNumSamples; ++i)
                rc.destBuffer->addSample (c, rc.bufferStartSample + i, (float) number);
    }

    int number = 0;
};

TEST (WaveInputDeviceAudioNodeTest, ATrackOutputReachesItsInputOneBlockLate)
{
    NotingTrackInput input;
    auto* source = new BlockNumberNode();
    std::unique_ptr<AudioNode> node (input.createWaveInputDeviceNode (source));

    NodePrepareInfo info;
    info.sampleRate = 1000.0;
    info.blockSizeSamples = 10;
    node->prepareAudioNodeToPlay (info);

    juce::AudioBuffer<float> out (2, 10);

    for (int b = 0; b < 3; ++b)
    {
        out.clear();
        NodeRenderContext rc;
        rc.destBuffer = &out;
        rc.bufferNumSamples = 10;
        rc.streamTime = { b * 0.01, (b + 1) * 0.01 };
        node->renderAdding (rc);

        // The mix hears this block's output unchanged.
        EXPECT_EQ (out.getSample (0, 0), (float) (b + 1));
        EXPECT_EQ (out.getSample (1, 9), (float) (b + 1));
    }

    // The input hears the previous block, stamped with its own time; the first is silence.
    EXPECT_EQ (input.firstSamples, juce::Array<float> ({ 0.0f, 1.0f, 2.0f }));
    EXPECT_EQ (input.lastSamples, juce::Array<float> ({ 0.0f, 1.0f, 2.0f }));
    ASSERT_EQ (input.times.size(), 3);
    EXPECT_NEAR (input.times[1], 0.0, 1e-12);
    EXPECT_NEAR (input.times[2], 0.01, 1e-12);
    node->releaseResources();
}

//==============================================================================
TEST (RetrospectiveInputRingTest, TheRingKeepsTheNewestAndEmptiesOnAFormatChange)
{
    RetrospectiveInputRing ring;
    ring.setLengthSeconds (0.01);
    ring.syncToDevice (1000.0, 1);    // 10 samples: holds 9
    ASSERT_EQ (ring.getLengthSamples(), 10);

    juce::AudioBuffer<float> block (1, 4);
    float next = 1.0f;

    auto addBlock = [&] (double time)
    {
        for (int i = 0; i < 4; ++i)
            block.setSample (0, i, next++);

        ring.addBlock (time, block, 4);
    };

    // Full, each block drops exactly as many of the oldest as it adds.
    for (int b = 0; b < 5; ++b)
        addBlock (b);

    EXPECT_EQ (ring.getNumStoredSamples(), 9);
    juce::AudioBuffer<float> dest (2, 9);
    ASSERT_TRUE (ring.read (dest, 0, 9));

    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (dest.getSample (0, i), 12.0f + i);
        EXPECT_EQ (dest.getSample (1, i), 12.0f + i);   // a channel beyond the stored ones copies the last
    }

    EXPECT_FALSE (ring.read (dest, 0, 1));
    EXPECT_EQ (ring.getLastStreamTime(), 4.0);

    // A block as long as the ring is ignored, time and all.
    juce::AudioBuffer<float> big (1, 10);
    big.clear();
    ring.addBlock (99.0, big, 10);
    EXPECT_EQ (ring.getNumStoredSamples(), 0);
    EXPECT_EQ (ring.getLastStreamTime(), 4.0);

    struct Change { const char* name; double rate; int channels; double seconds; bool empties; };
    const Change changes[] =
    {
        { "same format",      1000.0, 1, 0.01, false },
        { "sample rate",      2000.0, 1, 0.01, true },
        { "channel count",    1000.0, 2, 0.01, true },
        { "length setting",   1000.0, 1, 0.02, true },
    };

    for (auto& c : changes)
    {
        SCOPED_TRACE (c.name);
        ring.setLengthSeconds (0.01);
        ring.syncToDevice (1000.0, 1);
        addBlock (0);
        ring.setLengthSeconds (c.seconds);
        ring.syncToDevice (c.rate, c.channels);
        EXPECT_EQ (ring.getNumStoredSamples(), c.empties ? 0 : 4);
    }
}

TEST (RetrospectiveInputRingTest, EachEditKeepsItsOwnEntryUntilErased)
{
    RetrospectiveInputRing ring;
    auto* a = ring.getEditPosition (ProjectItemID (1, 2));
    auto* b = ring.getEditPosition (ProjectItemID (3, 2));
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_NE (a, b);
    EXPECT_EQ (a->lastEditTime.load(), -1.0);
    a->lastEditTime = 5.0;
    EXPECT_EQ (ring.getEditPosition (ProjectItemID (1, 2)), a);

    ring.eraseEditPosition (ProjectItemID (1, 2));
    EXPECT_EQ (ring.findEditPosition (ProjectItemID (1, 2)), nullptr);
    EXPECT_EQ (ring.findEditPosition (ProjectItemID (3, 2)), b);

    // A new entry never shows what its slot held before.
    auto* again = ring.getEditPosition (ProjectItemID (1, 2));
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->lastEditTime.load(), -1.0);

    // When every slot is taken there is no entry, and nothing breaks.
    for (int i = 0; i < RetrospectiveInputRing::maxNumEdits; ++i)
        ring.getEditPosition (ProjectItemID (100 + i, 2));

    EXPECT_EQ (ring.getEditPosition (ProjectItemID (999, 2)), nullptr);
}

TEST_F (WaveRecordingTest, RetrospectiveRecordPutsTheClipWhereItWasHeard)
{
    auto* ring = mic->getRetrospectiveRing();
    ASSERT_NE (ring, nullptr);
    const auto blockSeconds = devices->getBlockSizeMs() / 1000.0;   // no device: 16 samples at 44.1 kHz

    struct Case
    {
        const char* name;
        bool playing;
        double stopAt, positionAfter;
        int blocksAfterStop;
        double expectedEnd;         // the clip's end on the timeline
        bool expectStartAtPosition;
    };

    const int heard = 40;
    const auto heardSeconds = heard * blockSize / rate;
    const Case cases[] =
    {
        { "while playing, it ends at the newest block",  true,  0.0, 0.0, 0,   0.0, false },
        { "stopped within 20 s",                         false, 8.0, 8.0, 10,  0.0, false },
        { "stopped 20 s or more: ends at the position",  false, 8.0, 7.0, 1800, 7.0, false },
        { "before 5 s it starts at the position",        false, 8.0, 3.0, 1800, 0.0, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openEdit (project->getProjectId());
        ring = mic->getRetrospectiveRing();
        ring->setLengthSeconds (heardSeconds + 0.001);
        ring->syncToDevice (0.0, 0);    // empties what the previous case left

        startPlaying (c.playing ? 10.0 : c.stopAt - heardSeconds, 1000.0, false);
        feed (heard);
        double expectedEnd = c.expectedEnd;

        if (c.playing)
        {
            expectedEnd = playHead().streamTimeToEditTime (streamTime - blockSize / rate) + blockSeconds;
        }
        else
        {
            // The input goes on after the stop; what the ring holds is the newest.
            playHead().stop();
            feed (c.blocksAfterStop, false);
            playHead().setPosition (c.positionAfter);

            if (c.blocksAfterStop * blockSize / rate < 20.0)
                expectedEnd = (c.stopAt - blockSize / rate) + c.blocksAfterStop * blockSize / rate + blockSeconds;
        }

        const auto stored = ring->getNumStoredSamples();
        ASSERT_GT (stored, 0);
        ASSERT_TRUE (context().applyRetrospectiveRecord().wasOk());
        ASSERT_EQ (track->getClips().size(), 1);
        auto* clip = clipAt (0);
        EXPECT_NEAR (clip->getLength(), stored / rate, 1e-6);

        if (c.expectStartAtPosition)
            EXPECT_NEAR (clip->getStart(), c.positionAfter, 1e-6);
        else
            EXPECT_NEAR (clip->getEnd(), expectedEnd, 1e-6);

        EXPECT_EQ (ring->getNumStoredSamples(), 0);

        // The ring is empty now: a second command finds nothing.
        EXPECT_TRUE (context().applyRetrospectiveRecord().failed());
    }
}

//==============================================================================
// Run in a child process by the test below (and by nothing else): records 4 s, waits until the
// recording thread has written them, says where, and waits to be killed.
TEST_F (WaveRecordingTest, DISABLED_RecordsUntilKilled)
{
    startPlaying (0.0, 1000.0, false);
    ASSERT_TRUE (context().beginRecording (0.0, 0.0));
    auto file = instance->getRecordingFile();
    const auto numFrames = (int) (4.0 * rate);
    feed ((numFrames + blockSize - 1) / blockSize);

    // The writer's stream keeps up to 32 KiB of its own: the rest is in the file.
    ASSERT_TRUE (pumpUntil ([&]
    {
        auto claim = AudioFileHeaderRepair::examine (file);
        return claim.bytesPerFrame > 0 && file.getSize() - claim.dataStart >= (juce::int64) numFrames * claim.bytesPerFrame - 32768;
    }, 30000));

    std::cout << "take: " << file.getFullPathName() << std::endl
              << "appdata: " << juce::SystemStats::getEnvironmentVariable ("FERVALINE_APPDATA", {}) << std::endl
              << "recorded" << std::endl;

    // Waiting for the kill is the point here; it comes within a moment of the line above.
    pumpFor (60000);
    FAIL() << "was not killed";
}

// Run in a child process by the test below: the next start, which mends what the killed run left.
TEST (WaveRecordingKill, DISABLED_StartsAgain)
{
    LogCapture log;
    std::cout << "repaired: " << UnfinishedRecordings::repairLeftovers() << std::endl;

    for (auto& line : log.getLines())
        std::cout << line << std::endl;
}

namespace
{
    /** Runs this test program on one disabled test to its end; its output. */
    juce::String runThisProgram (juce::ChildProcess& child, const juce::String& test, const juce::String& appData)
    {
        auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

        if (! child.start (juce::StringArray { "env", "FERVALINE_APPDATA=" + appData, self.getFullPathName(),
                                               "--gtest_also_run_disabled_tests", "--gtest_filter=" + test }))
            return {};

        return child.readAllProcessOutput();
    }

    /** This test program run on one disabled test, its output read as it comes (the toolkit's
        child process reads a pipe a whole buffer at a time), killed with SIGKILL when done. */
    struct LiveChild
    {
        explicit LiveChild (const juce::String& test)
        {
            int fds[2];

            if (::pipe (fds) != 0)
                return;

            auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
            std::string filter = "--gtest_filter=" + test.toStdString(), disabled = "--gtest_also_run_disabled_tests";
            char* argv[] = { self.data(), disabled.data(), filter.data(), nullptr };

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose (&actions, fds[0]);

            if (::posix_spawn (&pid, self.c_str(), &actions, nullptr, argv, environ) != 0)
                pid = -1;

            posix_spawn_file_actions_destroy (&actions);
            ::close (fds[1]);
            fd = fds[0];
        }

        ~LiveChild()
        {
            kill();

            if (fd >= 0)
                ::close (fd);
        }

        /** The output so far, once it holds the text, the child ended, or the time is up. */
        juce::String readUntil (const juce::String& text, int timeoutMs)
        {
            auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

            while (fd >= 0 && ! output.contains (text))
            {
                auto left = (int) (deadline - juce::Time::getMillisecondCounterHiRes());
                pollfd p { fd, POLLIN, 0 };

                if (left <= 0 || ::poll (&p, 1, left) <= 0)
                    break;

                char buffer[4096];
                auto n = ::read (fd, buffer, sizeof (buffer));

                if (n <= 0)
                    break;

                output += juce::String::fromUTF8 (buffer, (int) n);
            }

            return output;
        }

        bool kill()
        {
            if (pid <= 0)
                return false;

            ::kill (pid, SIGKILL);
            int status = 0;
            auto waited = ::waitpid (pid, &status, 0) == pid;
            pid = -1;
            return waited && WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL;
        }

        pid_t pid = -1;
        int fd = -1;
        juce::String output;
    };

    juce::String lineAfter (const juce::String& output, const juce::String& key)
    {
        return output.fromFirstOccurrenceOf (key, false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    }

    double soxiSeconds (const juce::File& f)
    {
        int exitCode = -1;
        auto text = runProgram ({ "soxi", "-D", f.getFullPathName() }, exitCode);
        return exitCode == 0 ? text.trim().getDoubleValue() : -1.0;
    }
}

// A recording killed (kill -9) after 4 s keeps what its writer had written: the header is up to
// date to within half a second, so sox reads at least 3 s; the next start mends the header so
// that all of it reads, and says so.
TEST (WaveRecordingKill, AKilledTakeReadsBackAndIsRepairedAtTheNextStart)
{
    LiveChild recording ("WaveRecordingTest.DISABLED_RecordsUntilKilled");
    auto output = recording.readUntil ("recorded", 120000);
    ASSERT_TRUE (output.contains ("recorded")) << output;
    ASSERT_TRUE (recording.kill());

    juce::File take (lineAfter (output, "take:"));
    ASSERT_TRUE (take.existsAsFile()) << output;
    auto killed = soxiSeconds (take);
    EXPECT_GE (killed, 3.0);
    EXPECT_LT (killed, 4.0);

    // The child's own scratch folder holds the note of the take in progress.
    auto childAppData = lineAfter (output, "appdata:");
    juce::ChildProcess nextStart;
    auto repairOutput = runThisProgram (nextStart, "WaveRecordingKill.DISABLED_StartsAgain", childAppData);
    nextStart.waitForProcessToFinish (30000);
    EXPECT_TRUE (repairOutput.contains ("repaired: 1")) << repairOutput;
    EXPECT_TRUE (repairOutput.contains ("Repaired a recording that was not finished: " + take.getFullPathName())) << repairOutput;
    // All that reached the file: the 4 s, less what the killed writer still held in its buffer.
    auto repaired = soxiSeconds (take);
    EXPECT_GT (repaired, killed);
    EXPECT_GT (repaired, 3.85);
    EXPECT_LT (repaired, 4.01);

    // Once mended the note is gone: a second start changes nothing.
    auto again = runThisProgram (nextStart, "WaveRecordingKill.DISABLED_StartsAgain", childAppData);
    EXPECT_TRUE (again.contains ("repaired: 0")) << again;

    juce::File (childAppData).deleteRecursively();
}

namespace
{
    class UnfinishedRecordingsTest  : public ScratchAppDataTest {};

    /** A 16-bit stereo WAV file of 1000 frames whose header claims only the first 100. */
    juce::File writeStaleTake (const juce::File& f)
    {
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0, 2, 16, {}, 0));
            juce::AudioBuffer<float> buffer (2, 1000);
            buffer.clear();
            writer->writeFromAudioSampleBuffer (buffer, 0, 1000);
        }

        auto claim = AudioFileHeaderRepair::examine (f);
        juce::FileOutputStream out (f);
        out.setPosition (claim.dataStart - 4);
        out.writeInt (100 * 4);
        return f;
    }

    juce::File writeEntry (const juce::String& name, int processId, const juce::File& take)
    {
        UnfinishedRecordings::getFolder().createDirectory();
        auto entry = UnfinishedRecordings::getFolder().getChildFile (name + ".take");
        entry.replaceWithText (juce::String (processId) + "\n" + take.getFullPathName() + "\n");
        return entry;
    }
}

// Only takes whose recording process has ended are repaired: a second instance starting while
// the first records leaves its take alone, and a finished file named nowhere is never touched.
TEST_F (UnfinishedRecordingsTest, OnlyTakesOfEndedProcessesAreRepaired)
{
    // A process that ran and ended: its id names nothing now.
    auto ended = ::fork();

    if (ended == 0)
        ::_exit (0);

    ASSERT_GT (ended, 0);
    ::waitpid (ended, nullptr, 0);

    struct Case { const char* name; int processId; bool repaired; };
    const Case cases[] = {
        { "a take of a process that ended", (int) ended, true },
        { "a take of the process that still records it", (int) ::getppid(), false },
    };

    auto unlisted = writeStaleTake (appDataFolder.getChildFile ("unlisted.wav"));
    juce::MemoryBlock unlistedBefore;
    unlisted.loadFileAsData (unlistedBefore);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto take = writeStaleTake (appDataFolder.getChildFile ("take.wav"));
        ASSERT_TRUE (AudioFileHeaderRepair::examine (take).hasUnclaimedAudio());
        auto entry = writeEntry ("one", c.processId, take);

        LogCapture log;
        EXPECT_EQ (UnfinishedRecordings::repairLeftovers(), c.repaired ? 1 : 0);
        EXPECT_EQ (AudioFileHeaderRepair::examine (take).hasUnclaimedAudio(), ! c.repaired);
        EXPECT_EQ (AudioFileHeaderRepair::examine (take).claimedBytes, c.repaired ? 4000 : 400);
        EXPECT_EQ (log.contains ("Repaired a recording that was not finished: " + take.getFullPathName()), c.repaired);
        EXPECT_EQ (entry.existsAsFile(), ! c.repaired);     // the running recorder's note stays
        entry.deleteFile();
    }

    juce::MemoryBlock unlistedAfter;
    unlisted.loadFileAsData (unlistedAfter);
    EXPECT_EQ (unlistedAfter, unlistedBefore);
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (WaveRecordingTest, ACompOfLoopTakesPlaysEachSectionsTakeFromTheRamp)
{
    // Three passes of a 0.5 s loop: take k holds the ramp from k loops on.
    const double loopLength = 0.5;
    const int loopSamples = (int) (loopLength * rate);
    context().getEditViewState().markIn = 0.0;
    context().getEditViewState().markOut = loopLength;
    startPlaying (0.0, loopLength, true);
    ASSERT_TRUE (context().beginRecording (0.0, 0.0));
    feed ((int) std::ceil (3.0 * loopLength * rate / blockSize));
    context().recordingFinished ({ 0.0, streamTime }, false);

    auto* clip = clipAt (0);
    ASSERT_NE (clip, nullptr);
    ASSERT_EQ (clip->getTakes().size(), 3);

    // Take 1 up to 0.25 s, take 3 after.
    auto* manager = clip->getCompManager();
    ASSERT_NE (manager, nullptr);
    manager->addNewComp();
    manager->addSection (0.25, 0);
    manager->setTakeAtTime (0.3, 2);

    ASSERT_TRUE (pumpUntil ([&]
    {
        auto f = manager->getCurrentCompFile();
        return ! f.isNull() && f.getFile().existsAsFile()
                && ! AudioFileManager::getInstance().getAudioProxyGenerator().hasActiveJobFor (f);
    }, 30000));

    EXPECT_EQ (clip->getPlaybackFile(), manager->getCurrentCompFile());
    auto comp = readInts (manager->getCurrentCompFile().getFile());
    ASSERT_EQ ((int) comp.size(), loopSamples);

    // Away from the 20 ms crossfade at 0.25 s each sample is its take's (within a step of the
    // float path).
    for (int n : { 0, 1000, 10000 })
        EXPECT_NEAR (comp[(size_t) n], loudBase + n, 1) << n;

    for (int n : { 12000, 20000, loopSamples - 1 })
        EXPECT_NEAR (comp[(size_t) n], loudBase + 2 * loopSamples + n, 1) << n;

    deliverPendingMessages();
}

} // namespace fervaline_test
