#include "../../model/fervaline_EditTestSupport.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "../fervaline_TransportTestSupport.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h"
#include "fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h"
#include "fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputDevice.h"
#include "fervaline_engine/utilities/fervaline_ApplicationServices.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"
#include "fervaline_engine/utilities/fervaline_Identifiers.h"

namespace fervaline_test
{

using namespace fervaline_engine;

/** An instance whose take the test starts and stops by hand. */
struct HandRecordingInputInstance  : public InputDeviceInstance
{
    using InputDeviceInstance::InputDeviceInstance;

    bool isRecording() const override   { return recording; }

    bool stopRecording() override
    {
        ++numStops;
        return std::exchange (recording, false);
    }

    void prepareAndPunchRecord() override   { ++numPunches; }

    bool recording = false;
    int numStops = 0, numPunches = 0;
};

/** An instance that notes how it is asked to record, and refuses when told to. */
struct PunchNotingInputInstance  : public InputDeviceInstance
{
    using InputDeviceInstance::InputDeviceInstance;

    juce::String prepareToRecord (double start, double punchIn, double rate, int blockSize, bool live) override
    {
        prepared.add (juce::String (start) + " " + juce::String (punchIn) + " " + juce::String (rate) + " "
                        + juce::String (blockSize) + (live ? " live" : ""));
        return refusal;
    }

    void startRecording() override     { ++numStarts; }

    juce::StringArray prepared;
    juce::String refusal;
    int numStarts = 0;
};

/** An Edit with three audio tracks a, b, c and a playback context, over a device list of one
    wave input "Mic" and one MIDI input "Keys" (both enabled). */
class InputAssignmentTest  : public EditServicesTest
{
protected:
    std::unique_ptr<Edit> edit;
    DeviceManager* devices = nullptr;
    WaveInputDevice* mic = nullptr;
    MidiInputDevice* keys = nullptr;
    LoopbackMidiPortBackend midiInPorts { { "Keys" }, {} };

    void SetUp() override
    {
        EditServicesTest::SetUp();
        devices = DeviceManager::getInstance();
        ASSERT_NE (devices, nullptr);
        devices->clearAllDevices();
        mic = devices->addWaveInputDevice (std::make_unique<WaveInputDevice> ("mic", "Mic", InputDevice::waveDevice, 0, 1));
        keys = devices->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> ("Keys", 0, &midiInPorts));
        mic->setEnabled (true);
        keys->setEnabled (true);

        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/a\"/><TRACK mediaId=\"1234/b\"/><TRACK mediaId=\"1234/c\"/></EDIT>",
                         projectNumber, 0);
        edit->getTransport().updatePlaybackContext (false);
        ASSERT_NE (edit->getTransport().getCurrentPlaybackContext(), nullptr);
    }

    void TearDown() override
    {
        edit.reset();
        devices->clearAllDevices();
        EditServicesTest::TearDown();
    }

    AudioTrack* audio (const juce::String& id) const
    {
        return dynamic_cast<AudioTrack*> (edit->findTrackForID (ProjectItemID ("1234/" + id)));
    }

    EditPlaybackContext& context() const    { return *edit->getTransport().getCurrentPlaybackContext(); }

    int numSlotsHolding (const InputDevice& d) const
    {
        int n = 0;

        for (auto* at : collectAudioTracks (*edit))
            for (int i = 0; i < AudioTrack::maxNumInputSlots; ++i)
                if (at->getInputDevice (i) == &d)
                    ++n;

        return n;
    }
};

//==============================================================================
TEST_F (InputAssignmentTest, TrackInputsAreEnabledOnlyWhileAssigned)
{
    auto& ownInput = audio ("a")->getWaveInputDevice();
    InputDeviceInstance trackInstance (ownInput, context());
    EXPECT_FALSE (ownInput.isEnabled());

    trackInstance.setTargetTrack (audio ("c"), 2);
    EXPECT_TRUE (ownInput.isEnabled());
    EXPECT_EQ (trackInstance.findTargetTrack(), audio ("c"));
    EXPECT_EQ (trackInstance.getTargetIndex(), 2);

    trackInstance.setTargetTrack (nullptr, 0);
    EXPECT_FALSE (ownInput.isEnabled());
    EXPECT_EQ (trackInstance.findTargetTrack(), nullptr);

    // Control: a physical device keeps its switch either way.
    InputDeviceInstance micInstance (*mic, context());
    micInstance.setTargetTrack (audio ("b"), 1);
    micInstance.removeFromAllTracks();
    EXPECT_TRUE (mic->isEnabled());
}

TEST_F (InputAssignmentTest, ClearingTheTargetEmptiesEverySlotOfEveryTrack)
{
    InputDeviceInstance micInstance (*mic, context());
    // Older files can name one device in several slots; the slots link by name.
    audio ("b")->state.setProperty (IDs::inputDevice1, "Mic", nullptr);
    audio ("b")->state.setProperty (IDs::inputDevice3, "Mic", nullptr);
    audio ("c")->state.setProperty (IDs::inputDevice, "Mic", nullptr);
    audio ("a")->setInputDevice (keys, 0);
    ASSERT_EQ (numSlotsHolding (*mic), 3);

    EXPECT_EQ (micInstance.findTargetTrack(), audio ("b"));   // the first track in Edit order
    EXPECT_EQ (micInstance.getTargetIndex(), 1);

    // A disabled device has no target even while slots still name it.
    mic->setEnabled (false);
    EXPECT_EQ (micInstance.findTargetTrack(), nullptr);
    EXPECT_EQ (micInstance.getTargetIndex(), -1);
    mic->setEnabled (true);

    micInstance.setTargetTrack (nullptr, 0);
    EXPECT_EQ (numSlotsHolding (*mic), 0);
    EXPECT_EQ (audio ("a")->getInputDevice (0), keys);       // other devices stay
}

TEST_F (InputAssignmentTest, SwitchingRecordingOffMidTakeStopsItAndLeavesTheEditAlone)
{
    HandRecordingInputInstance probe (*mic, context());
    probe.setTargetTrack (audio ("a"), 0);

    probe.setRecordingEnabled (true, false);
    EXPECT_EQ (probe.numPunches, 1);                          // armed: joins a running recording

    // A take runs; the change of assignment is refused with a message.
    probe.recording = true;
    probe.setTargetTrack (audio ("b"), 0);
    EXPECT_EQ (probe.findTargetTrack(), audio ("a"));
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().text, "Can't change tracks whilst recording is active");

    auto sentinel = juce::ValueTree ("SENTINEL");
    edit->inputDeviceState.appendChild (sentinel, nullptr);

    probe.setRecordingEnabled (false, true);
    EXPECT_FALSE (probe.isRecording());
    EXPECT_FALSE (probe.isRecordingEnabled());
    EXPECT_TRUE (sentinel.getParent().isValid());            // the state was not rewritten

    // Control: without a take running, updateEdit rewrites the state.
    probe.setRecordingEnabled (true, true);
    EXPECT_FALSE (sentinel.getParent().isValid());
    EXPECT_EQ (probe.numPunches, 2);
}

TEST_F (InputAssignmentTest, ArmingDuringARecordingPunchesIn)
{
    PunchNotingInputInstance instance (*mic, context());
    instance.setTargetTrack (audio ("a"), 0);

    // Not recording: arming readies nothing.
    instance.setRecordingEnabled (true, false);
    EXPECT_TRUE (instance.prepared.isEmpty());
    instance.setRecordingEnabled (false, false);

    // The keys record, on the first track, so that the transport records.
    ASSERT_NE (armTestInput (*edit, keys), nullptr);
    edit->getTransport().record (false);
    ASSERT_TRUE (edit->getTransport().isRecording());
    const auto punchIn = juce::String (edit->getTransport().getPosition());
    auto expected = punchIn + " " + punchIn + " " + juce::String (devices->getSampleRate()) + " "
                      + juce::String (devices->getBlockSize()) + " live";
    instance.setRecordingEnabled (true, false);
    EXPECT_EQ (instance.prepared, juce::StringArray { expected });
    EXPECT_EQ (instance.numStarts, 1);

    // A refusal is shown and the take does not start.
    instance.refusal = "The disk is read-only";
    instance.prepareAndPunchRecord();
    EXPECT_EQ (instance.numStarts, 1);
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().text, "The disk is read-only");
}

} // namespace fervaline_test
