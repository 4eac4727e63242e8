/*
 * Builds a whole MIDI recording path in memory for the tests that derive from it: a loopback port,
 * an input device on that port, an Edit with a playback context, and an input instance that feeds
 * a track. SetUp makes them in that order because the later parts need the earlier ones, and
 * TearDown starts with the Edit and then clears the devices. A test passes stamped messages to
 * record(), which begins a take on the context, hands them to the instance and finishes the take.
 * The resulting clips are fetched with midiClips() and compared as text through describeNotes().
 */
#pragma once

#include "../../model/fervaline_EditTestSupport.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/model/clips/fervaline_MidiClip.h"
#include "fervaline_engine/midi/fervaline_MidiList.h"
#include "fervaline_engine/midi/fervaline_MidiNote.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h"
#include "fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h"
#include "fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDeviceInstance.h"
#include "fervaline_engine/utilities/fervaline_ApplicationServices.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"
#include "fervaline_engine/utilities/fervaline_PropsFileHolder.h"

namespace fervaline_test
{

//==============================================================================
/** An Edit with one audio track "a" (named "Piano") whose first input slot holds the MIDI port
    "Keys" of a loopback port layer, enabled and armed, in the Edit's playback context. The play
    head plays with edit time equal to stream time, so messages stamped with stream time T land
    at edit time T. */
class MidiInputRecordingTest  : public EditTest
{
protected:
    std::unique_ptr<fervaline_engine::Edit> edit;
    fervaline_engine::DeviceManager* devices = nullptr;
    fervaline_engine::HeadlessApplicationServices services;
    // What setInstance returned in SetUp. TearDown puts it back, so that no later test is left
    // with a pointer to this fixture's services.
    fervaline_engine::ApplicationServices* previousServices = nullptr;
    // The first list names the inputs, the second the outputs. The device gets this object's
    // address, so it has to be gone before the fixture's members are destroyed.
    fervaline_engine::LoopbackMidiPortBackend ports { { "Keys" }, {} };
    // Borrowed: the unique_ptr made in SetUp is handed to the device manager, so this must not be
    // used after clearAllDevices().
    fervaline_engine::PhysicalMidiInputDevice* keys = nullptr;

    void SetUp() override
    {
        using namespace fervaline_engine;
        EditTest::SetUp();
        GlobalFunctions::PropsFileHolder::deleteInstance();     // each test starts from no device settings
        previousServices = ApplicationServices::setInstance (&services);
        devices = DeviceManager::getInstance();
        ASSERT_NE (devices, nullptr);
        devices->clearAllDevices();
        keys = static_cast<PhysicalMidiInputDevice*> (devices->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> ("Keys", 0, &ports)));
        keys->setEnabled (true);
        ASSERT_TRUE (keys->isPortOpen());

        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/a\" name=\"Piano\"/><TRACK mediaId=\"1234/b\" name=\"Bass\"/></EDIT>",
                         projectNumber, 0);
        // context() dereferences the current playback context, so one has to exist before the
        // lines below ask for it.
        edit->getTransport().updatePlaybackContext (false);
        ASSERT_NE (edit->getTransport().getCurrentPlaybackContext(), nullptr);

        context().addMidiInputInstance (keys->createInstance (context()));
        instance().setTargetTrack (track(), 0);
        instance().setRecordingEnabled (true, false);
        // Stream time is set to 0 before play starts at edit time 0, which makes the two agree: a
        // message stamped 1.5 lands at 1.5 s.
        context().getPlayHead().setCurrentStreamTime (0.0);
        context().getPlayHead().playSection (0.0, 1000.0);
    }

    void TearDown() override
    {
        // The Edit goes before the devices, because its playback context holds the instance that
        // was created from keys.
        edit.reset();
        devices->clearAllDevices();
        fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();
        fervaline_engine::ApplicationServices::setInstance (previousServices);
        EditTest::TearDown();
    }

    fervaline_engine::EditPlaybackContext& context() const  { return *edit->getTransport().getCurrentPlaybackContext(); }

    fervaline_engine::PhysicalMidiInputDeviceInstance& instance() const
    {
        // Looked up anew on every call, so once a test has replaced the instance for keys this
        // gives the new one. The context must hold an instance for keys.
        return *dynamic_cast<fervaline_engine::PhysicalMidiInputDeviceInstance*> (context().getInputFor (keys));
    }

    fervaline_engine::AudioTrack* track (const char* id = "a") const
    {
        // The id is the part after the slash: "a" looks up 1234/a. The result is null if what is
        // found is not an audio track.
        return dynamic_cast<fervaline_engine::AudioTrack*> (edit->findTrackForID (fervaline_engine::ProjectItemID (juce::String ("1234/") + id)));
    }

    juce::Array<fervaline_engine::MidiClip*> midiClips (const char* id = "a") const
    {
        // Collected in an array of its own, so that a caller can remove the clips from their track
        // while looping over the result.
        juce::Array<fervaline_engine::MidiClip*> clips;

        for (auto* c : track (id)->getClips())
            if (auto* mc = dynamic_cast<fervaline_engine::MidiClip*> (c))
                clips.add (mc);

        return clips;
    }

    /** The clip's current take as "note@start-end" in Edit seconds (ms precision). */
    static juce::String describeNotes (fervaline_engine::MidiClip& clip)
    {
        juce::StringArray s;

        for (auto* n : clip.getCurrentTakeList().getNotes())
            s.add (juce::String (n->getNoteNumber()) + "@" + juce::String (n->getPlaybackTime (clip), 3)
                     + "-" + juce::String (n->getEditEndTime (clip), 3));

        return s.joinIntoString (" ");
    }

    /** Records the messages (stream = edit seconds) over the range through the context, the way
        the transport does. */
    void record (const std::vector<juce::MidiMessage>& messages, juce::Range<double> recorded)
    {
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // to its own checks.
        ASSERT_TRUE (context().beginRecording (recorded.getStart(), recorded.getStart()));
        ASSERT_TRUE (instance().isRecording());

        for (auto& m : messages)
            instance().handleIncomingMidiMessage (m);

        context().recordingFinished (recorded, false);
    }

    static juce::MidiMessage on (int note, double t, int channel = 1)    { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100).withTimeStamp (t); }
    static juce::MidiMessage off (int note, double t, int channel = 1)   { return juce::MidiMessage::noteOff (channel, note).withTimeStamp (t); }
    static juce::MidiMessage cc (int number, int value, double t, int channel = 1)
    {
        return juce::MidiMessage::controllerEvent (channel, number, value).withTimeStamp (t);
    }
};

} // namespace fervaline_test
