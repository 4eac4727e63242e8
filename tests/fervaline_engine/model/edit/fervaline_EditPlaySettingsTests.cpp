/*
 * Checks how an Edit stores, reads back and applies its playback settings: click track, timecode
 * display, MIDI sync, input devices, low-latency monitoring and the video file. Most tests fill a
 * private device list, open an Edit from a short XML body, change it through its methods or
 * directly in its state, then compare the Edit, the devices and the global settings. Input tests
 * also need a playback context, which exists only after an Edit opened with flags 0 has had
 * updatePlaybackContext called. Low-latency tests hand in an audio device manager of their own
 * with a fake card or a JACK client, so buffer sizes are predictable. The video tests build their
 * Edit from an item of a listed project instead.
 */
#include <fervaline_engine/playback/fervaline_MidiTCHandler.h>
#include <fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h>
#include "../fervaline_EditTestSupport.h"
#include "../../project/fervaline_ProjectTestFixture.h"
#include "fervaline_engine/model/edit/fervaline_EditPlaySettings.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "../../playback/fervaline_TransportTestSupport.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h"
#include "fervaline_engine/plugins/fervaline_AudioFilter.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"
#include "support/fervaline_JackTestServer.h"
#include <csignal>
#include <functional>

using namespace fervaline_engine;

namespace fervaline_test
{

//==============================================================================
/** An Edit over XML with its own notices, and a device list of the test's own: wave outputs
    "Speakers" (default) and "Headphones", MIDI outputs "Synth Port" and "Clock Box", a wave
    input "Mic" and physical MIDI inputs "Keys" and "Pads" (all enabled). */
class PlaySettingsTest  : public EditServicesTest
{
protected:
    // Owned by the test and replaced by each openWith call, so pointers to tracks, instances or
    // contexts taken from the previous Edit must not be used afterwards.
    std::unique_ptr<Edit> edit;
    DeviceManager* devices = nullptr;

    // These pointers do not own anything: the device manager takes the unique_ptr and hands back
    // the address. They stay null until addOutputs or addInputs has run, and they dangle once
    // clearAllDevices is called.
    OutputDevice* speakers = nullptr;
    OutputDevice* headphones = nullptr;
    MidiOutputDevice* synth = nullptr;
    MidiOutputDevice* clockBox = nullptr;
    WaveInputDevice* mic = nullptr;
    PhysicalMidiInputDevice* keys = nullptr;
    PhysicalMidiInputDevice* pads = nullptr;
    // The MIDI devices are given the address of this object, so it has to outlive them. As a
    // member it does, because TearDown clears the devices before the members are destroyed.
    LoopbackMidiPortBackend midiPorts { { "Keys", "Pads" }, { "Synth Port", "Clock Box" } };

    // The base class goes first because the device manager is fetched after its setup. Clearing
    // the list leaves no devices but those a test adds itself, and the type name is the same
    // "JACK" that addOutputs gives its wave outputs.
    void SetUp() override
    {
        EditServicesTest::SetUp();
        devices = DeviceManager::getInstance();
        ASSERT_NE (devices, nullptr);
        devices->clearAllDevices();
        devices->setCurrentAudioDeviceTypeName ("JACK");
    }

    // The order matters: the Edit goes while the devices it points at still exist, since its
    // destruction makes the outputs let go of it. The devices go next, and the base class is shut
    // down last.
    void TearDown() override
    {
        edit.reset();
        devices->clearAllDevices();
        EditServicesTest::TearDown();
    }

    // The order of adding fixes the MIDI indexes, "Synth Port" 0 and "Clock Box" 1, which the
    // click output test relies on when it picks index 1 as the default.
    void addOutputs()
    {
        speakers = devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Speakers", "JACK"));
        headphones = devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Headphones", "JACK"));
        // MIDI outputs start switched off; these two open loopback ports.
        synth = devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("Synth Port", 0, &midiPorts));
        clockBox = devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("Clock Box", 1, &midiPorts));
        synth->setEnabled (true);
        clockBox->setEnabled (true);
    }

    // Several expectations depend on this order: "Keys" is the first MIDI input, so it is the
    // fall-back timecode source, and the context lists its inputs as Mic, Keys, Pads.
    void addInputs()
    {
        mic = devices->addWaveInputDevice (std::make_unique<WaveInputDevice> ("mic", "Mic", InputDevice::waveDevice, 0, 1));
        // The add call returns a more general type, so the result is cast back to reach the
        // timecode and machine control queries of the physical device.
        keys = dynamic_cast<PhysicalMidiInputDevice*> (devices->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> ("Keys", 0, &midiPorts)));
        pads = dynamic_cast<PhysicalMidiInputDevice*> (devices->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> ("Pads", 1, &midiPorts)));

        // A braced list in a range loop needs one element type, hence the casts of the two device
        // classes to their common base.
        for (InputDevice* d : { static_cast<InputDevice*> (mic), static_cast<InputDevice*> (keys), static_cast<InputDevice*> (pads) })
            d->setEnabled (true);
    }

    // The old Edit is destroyed before the new one is opened, so the two never live side by side.
    // The default flag gives an Edit that gets no playback context; tests about input instances
    // pass 0 instead.
    void openWith (const juce::String& body, int flags = Edit::noPlayback)
    {
        edit.reset();
        edit = openEdit ("<EDIT>" + body + "</EDIT>", projectNumber, flags);
    }

    // Needs an open Edit. The short id is completed with the project number, so "a" looks up
    // "1234/a". The result is null if no track has that id or if the track found is not an audio
    // track, such as the folder "f".
    AudioTrack* audio (const juce::String& id) const
    {
        return dynamic_cast<AudioTrack*> (edit->findTrackForID (ProjectItemID ("1234/" + id)));
    }

    // Counts exact matches in the list of shown items without clearing it. A test can therefore
    // see that a second call added nothing when the count stays at 1.
    int numBubbles (const juce::String& text) const
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            if (item.kind == "bubble" && item.text == text)
                ++n;

        return n;
    }
};

//==============================================================================
TEST_F (PlaySettingsTest, CountInFollowsTheModeAndTheFirstTimeSignature)
{
    // The second signature, 7/8 at beat 12, is there to be ignored: if it were used, the one-bar
    // mode would give 7 beats instead of 3.
    openWith ("<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/>"
              "<TIMESIG startBeat=\"0\" numerator=\"3\" denominator=\"4\"/>"
              "<TIMESIG startBeat=\"12\" numerator=\"7\" denominator=\"8\"/></TEMPOSEQUENCE>");

    struct Case { juce::var mode; int beats; };
    // Mode 1 gives one bar of 3/4, so 3 beats, mode 2 gives two bars, so 6, and mode 3 gives 2
    // beats. Zero, numbers outside 1 to 3 and text that is no number all mean no count-in.
    const Case cases[] = { { 1, 3 }, { 2, 6 }, { 3, 2 }, { 0, 0 }, { 7, 0 }, { -1, 0 }, { "junk", 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.mode.toString().toStdString());
        GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::countInMode, c.mode);
        EXPECT_EQ (edit->getNumCountInBeats(), c.beats);
    }
}

TEST_F (PlaySettingsTest, ClickVolumeIsLimitedWhileTheSettingKeepsTheLevelGiven)
{
    openWith ({});

    struct Case { float given, stored; };
    // The Edit's level is held between 0.2 and 1.0: 0.1 is raised to 0.2, 1.5 is lowered to 1.0
    // and 0.5 passes unchanged.
    const Case cases[] = { { 0.1f, 0.2f }, { 1.5f, 1.0f }, { 0.5f, 0.5f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.given);
        edit->setClickTrackVolume (c.given);
        EXPECT_FLOAT_EQ (static_cast<float> (edit->state.getChildWithName (IDs::CLICKTRACK)[IDs::level]), c.stored);
        // The setting holds the float widened to double, so the expected value is widened the same
        // way. Comparing with the double literal 0.1 would fail, as 0.1f becomes about
        // 0.1000000015.
        EXPECT_DOUBLE_EQ (static_cast<double> (GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::lastClickTrackLevel)), static_cast<double> (c.given));
    }

    // A new Edit takes the remembered level within the same limits, never 1.5 or 0.1; a
    // stored level is the file's.
    struct NewEditCase { float remembered, level; };
    const NewEditCase newEdits[] = { { 1.5f, 1.0f }, { 0.1f, 0.2f }, { 0.7f, 0.7f } };

    for (auto& c : newEdits)
    {
        SCOPED_TRACE (c.remembered);
        edit->setClickTrackVolume (c.remembered);
        // The remembered level is a global setting, so it survives the destruction of the Edit
        // that set it. The new Edit has no CLICKTRACK element and takes its level from there, for
        // example 1.5 limited to 1.0.
        openWith ({});
        EXPECT_FLOAT_EQ (edit->clickLevel.get(), c.level);
    }

    // 0.05 is below the 0.2 that the setter would allow, yet it is read as it stands: the limits
    // apply to the setter and to the remembered level, not to a level loaded from the Edit's own
    // state.
    openWith ("<CLICKTRACK level=\"0.05\"/>");
    EXPECT_FLOAT_EQ (edit->clickLevel.get(), 0.05f);

    // Not a number: neither the Edit nor the setting changes.
    edit->setClickTrackVolume (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (edit->clickLevel.get(), 0.05f);
    // 0.7 is the last level the loop above remembered. Opening the Edit with a stored level did
    // not touch the setting, and neither did the value that is not a number.
    EXPECT_FLOAT_EQ (static_cast<float> (GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::lastClickTrackLevel)), 0.7f);

    // The setting outlives the test: later Edits expect the default level.
    GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::lastClickTrackLevel, 0.6);
}

TEST_F (PlaySettingsTest, ClickOutputFallsBackToTheDefaultOutputs)
{
    addOutputs();
    // Index 1 is not the first MIDI output, so a fall-back that simply took the first one would
    // show up as "Synth Port".
    devices->setDefaultMidiOutputIndex (1);
    openWith ({});

    // The default MIDI output is "Clock Box" (index 1).
    struct Case { const char* stored; const char* shownName; const char* clickDevice; };
    // The shown name repeats the stored text for a present device and for both spellings of the
    // default outputs. Only an empty name or an absent device is shown as "(default audio
    // output)", and the click then goes to the default wave output, even if the absent device
    // might have been a MIDI one.
    const Case cases[] = {
        { "",                       "(default audio output)",   "Speakers" },
        { "Headphones",             "Headphones",               "Headphones" },
        { "Default MIDI output",    "Default MIDI output",      "Clock Box" },
        { "(default MIDI output)",  "(default MIDI output)",    "Clock Box" },
        { "Default audio output",   "Default audio output",     "Speakers" },
        { "Unplugged Interface",    "(default audio output)",   "Speakers" },
        { "Synth Port",             "Synth Port",               "Synth Port" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        edit->setClickTrackOutput (c.stored);
        EXPECT_TRUE (edit->isGraphRebuildPending());
        EXPECT_EQ (edit->getClickTrackOutputName(), c.shownName);

        // All four outputs are asked, so a row passes only if the expected device takes the click
        // and the other three refuse it.
        for (auto* d : { speakers, headphones, static_cast<OutputDevice*> (synth), static_cast<OutputDevice*> (clockBox) })
            EXPECT_EQ (edit->isClickTrackDevice (*d), d->getName() == c.clickDevice) << d->getName();
    }
}

//==============================================================================
TEST_F (PlaySettingsTest, TimecodeFormatReadsWritesAndCyclesThroughTheTable)
{
    openWith ({});

    struct ReadCase { const char* format; int fps; TimeDisplayFormat expected; };
    // The frame rate counts only when the format is "frames", as the "beats" row with 25 shows. A
    // rate without a format of its own, here 29, falls back to bars and beats, and so do an empty
    // name and the wrongly capitalised "Frames".
    const ReadCase reads[] = {
        { "millisecs", 0,  TimeDisplayFormat::millisecs },
        { "beats",     25, TimeDisplayFormat::barsBeats },
        { "frames",    24, TimeDisplayFormat::fps24 },
        { "frames",    25, TimeDisplayFormat::fps25 },
        { "frames",    30, TimeDisplayFormat::fps30 },
        { "frames",    29, TimeDisplayFormat::barsBeats },
        { "",          30, TimeDisplayFormat::barsBeats },
        { "Frames",    25, TimeDisplayFormat::barsBeats },
    };

    for (auto& c : reads)
    {
        SCOPED_TRACE (juce::String (c.format) + " " + juce::String (c.fps));
        // Both properties are written straight into the state without an undo manager, as a stored
        // Edit could hold them. This reaches combinations such as "frames" at 29 that
        // setTimecodeFormat would not write.
        edit->state.setProperty (IDs::timecodeFormat, c.format, nullptr);
        edit->state.setProperty (IDs::fps, c.fps, nullptr);
        EXPECT_EQ (edit->getTimecodeFormat(), c.expected);
    }

    auto& um = edit->getUndoManager();
    edit->state.setProperty (IDs::timecodeFormat, "beats", nullptr);
    // With "beats" the rate is not used, so 29 is harmless here. It serves as a marker: if setting
    // the format already in force wrote anything, this odd rate would be replaced.
    edit->state.setProperty (IDs::fps, 29, nullptr);

    // The format in force writes nothing and makes no undo step; an unknown value neither.
    for (auto f : { TimeDisplayFormat::barsBeats, static_cast<TimeDisplayFormat> (7), static_cast<TimeDisplayFormat> (-1) })
    {
        um.clearUndoHistory();
        edit->setTimecodeFormat (f);
        EXPECT_EQ (um.getNumActionsInCurrentTransaction(), 0);
        EXPECT_EQ (edit->state[IDs::fps].toString(), "29");
        EXPECT_EQ (edit->state[IDs::timecodeFormat].toString(), "beats");
    }

    um.clearUndoHistory();
    // A fresh transaction makes sure that the format and the rate, written by one call, form a
    // single undo step holding nothing else.
    um.beginNewTransaction();
    edit->setTimecodeFormat (TimeDisplayFormat::fps25);
    EXPECT_EQ (edit->state[IDs::fps].toString(), "25");
    EXPECT_EQ (edit->state[IDs::timecodeFormat].toString(), "frames");
    // One action for the rate and one for the format name. The single undo below must take back
    // both, or the state would end as "beats" with 25 or "frames" with 29.
    EXPECT_EQ (um.getNumActionsInCurrentTransaction(), 2);

    um.undo();
    EXPECT_EQ (edit->getTimecodeFormat(), TimeDisplayFormat::barsBeats);
    EXPECT_EQ (edit->state[IDs::fps].toString(), "29");

    // Cycling goes 0, 1, 2, 3, 4 and back to 0.
    edit->setTimecodeFormat (TimeDisplayFormat::fps30);
    // The Edit has just been set to the last format, so the first cycle step already tests the
    // wrap-around from 4 to 0. The remaining steps then walk up to the last format again.
    const TimeDisplayFormat order[] = { TimeDisplayFormat::millisecs, TimeDisplayFormat::barsBeats, TimeDisplayFormat::fps24,
                                        TimeDisplayFormat::fps25, TimeDisplayFormat::fps30 };

    // Panels showing this Edit redraw their times; those of another Edit do not.
    SelectionManager shown, other;
    // Each selection manager is tied to one Edit through its view state. The second one belongs to
    // another Edit and acts as the control that must not be notified.
    shown.setEditViewState (&edit->getViewState(), edit.get());
    auto otherEdit = openEdit ("<EDIT/>");
    other.setEditViewState (&otherEdit->getViewState(), otherEdit.get());

    for (auto expected : order)
    {
        // The counts are read anew before each step, so every cycle has to cause exactly one
        // change for this Edit and none for the other.
        auto shownCount = shown.getChangeCount(), otherCount = other.getChangeCount();
        edit->cycleTimecodeFormat();
        EXPECT_EQ (edit->getTimecodeFormat(), expected);
        EXPECT_EQ (shown.getChangeCount(), shownCount + 1);
        EXPECT_EQ (other.getChangeCount(), otherCount);
    }
}

//==============================================================================
TEST_F (PlaySettingsTest, MidiTimecodeOutputTakesItsRateFromTheEditsFormat)
{
    openWith ({});

    // The three frame formats pass on their own rate. Milliseconds and bars have no frame rate, so
    // timecode is sent at 24 for them.
    struct Case { TimeDisplayFormat format; int fps; };
    const Case cases[] = {
        { TimeDisplayFormat::fps25,     25 },
        { TimeDisplayFormat::fps30,     30 },
        { TimeDisplayFormat::fps24,     24 },
        { TimeDisplayFormat::millisecs, 24 },
        { TimeDisplayFormat::barsBeats, 24 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ((int) c.format);
        edit->setTimecodeFormat (c.format);
        // A new handler for each row means that the rate can only come from this reset and not
        // from the row before.
        MidiTCHandler tc;
        tc.reset (edit.get());
        EXPECT_EQ (tc.getFramesPerSecond(), c.fps);
    }
}

TEST_F (PlaySettingsTest, MidiSyncFlagsFollowTheNamedDevicesAndClearForUnknownNames)
{
    addOutputs();
    addInputs();
    openWith ({});

    // Timecode comes from "Pads", the second MIDI input, so the fall-back to the first input
    // cannot produce the expected result by chance. Machine control uses "Keys", which keeps the
    // two roles on separate devices.
    edit->setMidiTimecodeSourceDevice (pads);
    edit->setMidiMachineControlSourceDevice (keys);
    edit->setMidiMachineControlDestDevice (clockBox);
    edit->setMidiTimecodeIgnoringHours (true);
    edit->setMidiTimecodeEnabled (true);
    EXPECT_TRUE (edit->isGraphRebuildPending());

    EXPECT_EQ (edit->getMidiTimecodeSourceDevice(), pads);
    EXPECT_EQ (edit->getMidiMachineControlSourceDevice(), keys);
    EXPECT_EQ (edit->getMidiMachineControlDestDevice(), clockBox);

    // The Edit stores device names, while these flags sit on the devices themselves, so this
    // checks that the names were carried over. Each role is set on one device and must be absent
    // on the other; only ignoring the hours applies to both inputs whatever their role.
    EXPECT_TRUE (pads->isReadingMidiTimecode());
    EXPECT_FALSE (keys->isReadingMidiTimecode());
    EXPECT_TRUE (keys->isReadingMidiMachineControl());
    EXPECT_FALSE (pads->isReadingMidiMachineControl());
    EXPECT_TRUE (keys->isIgnoringHours() && pads->isIgnoringHours());
    EXPECT_TRUE (clockBox->isSendingMachineControl());
    EXPECT_FALSE (synth->isSendingMachineControl());
    EXPECT_EQ (clockBox->getTimecodeSourceEdit(), edit.get());

    // Names of devices that are not here: flags cleared, no fall-back for machine control,
    // the timecode source falls back to the first MIDI input.
    edit->midiTimecodeSourceDevice = "Gone";
    // The names are assigned directly because the setters take a device pointer and so cannot name
    // a device that is not in the list.
    edit->midiMachineControlSourceDevice = "Gone";
    edit->midiMachineControlDestDevice = "Gone";
    edit->setMidiTimecodeIgnoringHours (false);

    // The fall-back only affects what this getter answers. The stored name is still "Gone", so
    // "Keys" is returned here although its own timecode flag is checked to be off below.
    EXPECT_EQ (edit->getMidiTimecodeSourceDevice(), keys);
    EXPECT_EQ (edit->getMidiMachineControlSourceDevice(), nullptr);
    EXPECT_EQ (edit->getMidiMachineControlDestDevice(), nullptr);

    for (auto* in : { keys, pads })
        EXPECT_FALSE (in->isReadingMidiTimecode() || in->isReadingMidiMachineControl() || in->isIgnoringHours()) << in->getName();

    EXPECT_FALSE (clockBox->isSendingMachineControl() || synth->isSendingMachineControl());
    EXPECT_EQ (numBubbles ("No MIDI input was selected to be the timecode source"), 0);

    // The outputs let go of the Edit when it goes.
    edit.reset();
    // The output is owned by the device manager and so is still alive here. It holds a plain
    // pointer to the Edit, which would dangle if the Edit did not withdraw it when destroyed.
    EXPECT_EQ (clockBox->getTimecodeSourceEdit(), nullptr);
}

TEST_F (PlaySettingsTest, MidiTimecodeWithoutAnyMidiInputStaysOnAndTellsTheUser)
{
    openWith ({});
    // A name is stored, but addInputs has not run, so no device can match it and there is no first
    // input to fall back on.
    edit->midiTimecodeSourceDevice = "Keys";

    edit->setMidiTimecodeEnabled (true);
    EXPECT_TRUE (edit->midiTimecodeEnabled.get());
    EXPECT_EQ (edit->getMidiTimecodeSourceDevice(), nullptr);
    EXPECT_EQ (numBubbles ("No MIDI input was selected to be the timecode source"), 1);

    // Unchanged: nothing again.
    edit->setMidiTimecodeEnabled (true);
    // The count would be 2 if setting the value it already has ran the check again.
    EXPECT_EQ (numBubbles ("No MIDI input was selected to be the timecode source"), 1);

    // With inputs, a source of no present name becomes the first input's.
    addInputs();
    // Since an unchanged value does nothing, timecode has to go off and on again for the source to
    // be looked up with the inputs now present.
    edit->setMidiTimecodeEnabled (false);
    edit->midiTimecodeSourceDevice = "Gone";
    edit->setMidiTimecodeEnabled (true);
    // Switching timecode on rewrites the stored name, unlike asking for the source device, which
    // falls back without storing anything. With the name corrected, the flag on "Keys" is set as
    // well.
    EXPECT_EQ (edit->midiTimecodeSourceDevice.get(), "Keys");
    EXPECT_TRUE (keys->isReadingMidiTimecode());
    EXPECT_EQ (numBubbles ("No MIDI input was selected to be the timecode source"), 1);
}

//==============================================================================
static juce::String describePlaySettingsInputs (Edit& e)
{
    // Gives one entry per instance in the context's own order, as name, track id without the
    // project number, and slot, with ":armed" added if recording is on. "Keys:c:3" is slot 3 of
    // track "1234/c", and "Pads:-:-1:armed" is an armed input on no track. An Edit without
    // instances gives an empty string.
    juce::StringArray parts;

    for (auto* i : e.getAllInputDevices())
    {
        auto* target = i->findTargetTrack();
        parts.add (i->getInputDevice().getName() + ":"
                     + (target != nullptr ? target->itemID.toString().fromFirstOccurrenceOf ("/", false, false) : juce::String ("-"))
                     + ":" + juce::String (i->getTargetIndex()) + (i->isRecordingEnabled() ? ":armed" : ""));
    }

    return parts.joinIntoString (" ");
}

TEST_F (PlaySettingsTest, AnEditWithoutStoredInputsGivesEachInputTheFirstFreeTrack)
{
    addInputs();
    // There is no DEVICESEX element, so nothing is stored for the three inputs. Track "b" already
    // has an input name, which makes it count as taken although that device is missing.
    openWith ("<TRACK mediaId=\"1234/a\"/><TRACK mediaId=\"1234/b\" inputDevice=\"Unplugged Box\"/>"
              "<TRACK mediaId=\"1234/c\"/><TRACK mediaId=\"1234/d\"/>", 0);

    // Opening alone makes no context, even with playback allowed; the inputs appear only after the
    // update call below.
    EXPECT_EQ (edit->getCurrentPlaybackContext(), nullptr);
    EXPECT_TRUE (edit->getAllInputDevices().isEmpty());

    edit->getTransport().updatePlaybackContext (false);
    ASSERT_NE (edit->getCurrentPlaybackContext(), nullptr);

    // Wave inputs first, then MIDI; "b" names a device that is not here and keeps it.
    EXPECT_EQ (describePlaySettingsInputs (*edit), "Mic:a:0 Keys:c:0 Pads:d:0");
    // The slot keeps the text of the absent device, so the user's choice is still there when the
    // device is plugged in again.
    EXPECT_EQ (audio ("b")->getInputSlotText (0), "Unplugged Box");
    EXPECT_EQ (edit->getCurrentInstanceForInputDevice (keys), edit->getAllInputDevices()[1]);
    // A track has a wave input of its own, but it is not among the three instances listed here, so
    // the lookup answers null.
    EXPECT_EQ (edit->getCurrentInstanceForInputDevice (&audio ("a")->getWaveInputDevice()), nullptr);

    // The device manager makes the context let go of its instances before it changes devices.
    devices->releaseAllContextDeviceLists();
    // The context still exists at this point but has no instances, so an instance pointer taken
    // before the release must not be used. The rebuild makes three new ones.
    EXPECT_TRUE (edit->getAllInputDevices().isEmpty());
    devices->rebuildAllContextDeviceLists();
    EXPECT_EQ (edit->getAllInputDevices().size(), 3);

    // Freed, the context is no longer the device manager's.
    edit->getTransport().freePlaybackContext();
    // The manager goes through the contexts it knows, so this call would reach a destroyed object
    // if freeing had left the context registered.
    devices->releaseAllContextDeviceLists();
    EXPECT_EQ (edit->getCurrentPlaybackContext(), nullptr);
}

TEST_F (PlaySettingsTest, StoredInputsAreAppliedAndBadEntriesLeaveTheDeviceUnassigned)
{
    addInputs();
    // Four kinds of entry are mixed here: a good one, one with slot -1 that contradicts the
    // track's own inputDevice attribute, one whose track id cannot be read, and one for a device
    // that is not present and therefore gets no instance.
    openWith ("<TRACK mediaId=\"1234/a\" inputDevice=\"Keys\"/><TRACK mediaId=\"1234/b\"/>"
              "<FOLDERTRACK mediaId=\"1234/f\"/>"
              "<DEVICESEX>"
              "<INPUTDEVICE name=\"Mic\" targetTrack=\"1234/b\" targetIndex=\"2\" armed=\"1\"/>"
              "<INPUTDEVICE name=\"Keys\" targetTrack=\"1234/a\" targetIndex=\"-1\" armed=\"0\"/>"
              "<INPUTDEVICE name=\"Pads\" targetTrack=\"not an id\" targetIndex=\"0\" armed=\"1\"/>"
              "<INPUTDEVICE name=\"Gone\" targetTrack=\"1234/a\" targetIndex=\"1\"/>"
              "</DEVICESEX>", 0);

    edit->getTransport().updatePlaybackContext (false);

    // Keys' slot -1 takes it off track a; Pads' junk track leaves it nowhere (but armed).
    EXPECT_EQ (describePlaySettingsInputs (*edit), "Mic:b:2:armed Keys:-:-1 Pads:-:-1:armed");
    EXPECT_EQ (audio ("a")->getInputSlotText (0), "");
    EXPECT_EQ (audio ("b")->getInputSlotText (2), "Mic");

    struct Case { const char* targetTrack; const char* targetIndex; };
    // In turn: a folder track, which cannot take an input, a track that does not exist, a slot one
    // past the last one used elsewhere (3), an empty id, and a negative slot other than -1.
    const Case bad[] = { { "1234/f", "0" }, { "1234/zz", "0" }, { "1234/b", "4" }, { "", "0" }, { "1234/b", "-7" } };

    for (auto& c : bad)
    {
        SCOPED_TRACE (juce::String (c.targetTrack) + " " + c.targetIndex);
        // A ValueTree is a handle to shared data, so changing this entry changes the Edit's own
        // state. Nothing moves, however, until updateInputDevicesFromEdit applies the state to the
        // instances.
        auto entry = edit->inputDeviceState.getChildWithProperty (IDs::name, "Mic");
        entry.setProperty (IDs::targetTrack, c.targetTrack, nullptr);
        entry.setProperty (IDs::targetIndex, c.targetIndex, nullptr);
        edit->updateInputDevicesFromEdit();
        EXPECT_EQ (edit->getCurrentInstanceForInputDevice (mic)->findTargetTrack(), nullptr);
    }
}

// A MIDI input switched on while the Edit's context lives (the settings page's list) takes the
// track and arming the Edit stored for it, as it would have had it been on from the start; the
// state written while it was off keeps that choice.
TEST_F (PlaySettingsTest, AnInputSwitchedOnWhileTheContextLivesTakesItsStoredTrackAndArming)
{
    addInputs();
    // Switched off before the Edit is opened, so the context is first built without an instance
    // for "Pads", while the stored entry for it is already there.
    pads->setEnabled (false);
    openWith ("<TRACK mediaId=\"1234/a\"/><TRACK mediaId=\"1234/b\"/>"
              "<DEVICESEX><INPUTDEVICE name=\"Pads\" targetTrack=\"1234/b\" targetIndex=\"0\" armed=\"1\"/></DEVICESEX>", 0);

    edit->getTransport().updatePlaybackContext (false);
    ASSERT_NE (edit->getCurrentPlaybackContext(), nullptr);
    EXPECT_EQ (edit->getCurrentInstanceForInputDevice (pads), nullptr);

    // The state written meanwhile (another input's change, a save) keeps the absent one's choice.
    edit->writeInputDevicesToState();
    EXPECT_EQ (edit->inputDeviceState.getChildWithProperty (IDs::name, "Pads")[IDs::targetTrack].toString(), "1234/b");

    // The order is required: the instances are let go while the device changes, and the rebuild
    // afterwards creates instances for the inputs enabled by then. Without the rebuild, "Pads"
    // would still have none.
    devices->releaseAllContextDeviceLists();
    pads->setEnabled (true);
    devices->rebuildAllContextDeviceLists();

    // Looked up only after the rebuild, because every instance from before it is gone.
    auto* instance = edit->getCurrentInstanceForInputDevice (pads);
    ASSERT_NE (instance, nullptr);
    ASSERT_NE (instance->findTargetTrack(), nullptr);
    EXPECT_EQ (instance->findTargetTrack()->itemID.toString(), "1234/b");
    EXPECT_TRUE (instance->isRecordingEnabled());
}

TEST_F (PlaySettingsTest, WritingTheInputStateTwiceLeavesTheEditUnchanged)
{
    addInputs();
    openWith ("<TRACK mediaId=\"1234/a\"/><TRACK mediaId=\"1234/b\"/><TRACK mediaId=\"1234/c\"/>", 0);

    // Without a playback context nothing is known of the inputs: the stored state stays.
    edit->inputDeviceState.appendChild (juce::ValueTree (IDs::INPUTDEVICE), nullptr);
    edit->writeInputDevicesToState();
    // The entry just added has no name and matches no device. If writing went ahead without a
    // context, there would be no instances to write and this entry would be lost.
    EXPECT_EQ (edit->inputDeviceState.getNumChildren(), 1);

    edit->getTransport().updatePlaybackContext (false);
    // By default the inputs sit on a, b and c in slot 0. This moves "Keys" from b to slot 3 of
    // track c, next to "Pads" in slot 0, which shows that one track can take several inputs.
    edit->getCurrentInstanceForInputDevice (keys)->setTargetTrack (audio ("c"), 3);
    EXPECT_EQ (audio ("b")->getInputSlotText (0), "");     // a device feeds one slot of one track
    EXPECT_EQ (audio ("c")->getInputSlotText (3), "Keys");
    edit->writeInputDevicesToState();

    auto written = edit->inputDeviceState.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    // The comparison is by text, so the order of entries and attributes counts as well: entries
    // follow the context's device order. The nameless entry from above is gone, since writing with
    // a context replaces what was stored.
    EXPECT_EQ (written, "<DEVICESEX>"
                        "<INPUTDEVICE name=\"Mic\" targetTrack=\"1234/a\" targetIndex=\"0\" armed=\"0\"/>"
                        "<INPUTDEVICE name=\"Keys\" targetTrack=\"1234/c\" targetIndex=\"3\" armed=\"0\"/>"
                        "<INPUTDEVICE name=\"Pads\" targetTrack=\"1234/c\" targetIndex=\"0\" armed=\"0\"/>"
                        "</DEVICESEX>");

    // The move above counts as a change, so the flag is cleared first. After that, writing the
    // same content again must not mark the Edit as changed, or merely storing the inputs would ask
    // the user to save.
    edit->resetChangedStatus();
    edit->writeInputDevicesToState();
    edit->writeInputDevicesToState();
    EXPECT_FALSE (edit->hasChangedSinceSaved());

    // Control: arming is a change (through the instance, which writes the state itself).
    edit->getCurrentInstanceForInputDevice (pads)->setRecordingEnabled (true, true);
    EXPECT_TRUE (edit->hasChangedSinceSaved());
    EXPECT_EQ (edit->inputDeviceState.getChildWithProperty (IDs::name, "Pads")[IDs::armed].toString(), "1");

    // A track's own input that feeds a track is kept under its id; one that feeds none is left out.
    auto& ownInput = audio ("a")->getWaveInputDevice();
    // Both tracks' own inputs are switched on, but only the one of track a will be sent anywhere.
    // The other shows that an unused one leaves no entry.
    ownInput.setEnabled (true);
    audio ("b")->getWaveInputDevice().setEnabled (true);
    // The set of instances is fixed when a context is built, so it has to be freed and built again
    // before the newly enabled inputs can be found.
    edit->getTransport().freePlaybackContext();
    edit->getTransport().updatePlaybackContext (false);
    edit->getCurrentInstanceForInputDevice (&ownInput)->setTargetTrack (audio ("b"), 1);
    edit->writeInputDevicesToState();
    // The state names such an input by its track's id followed by " A", not by "Track Wave Input",
    // the name it shows in the listing further down.
    EXPECT_EQ (edit->inputDeviceState.getChildWithProperty (IDs::name, "1234/a A")[IDs::targetTrack].toString(), "1234/b");
    EXPECT_FALSE (edit->inputDeviceState.getChildWithProperty (IDs::name, "1234/b A").isValid());

    // And read back after a reload, the track link comes back from the stored state.
    edit->resetChangedStatus();
    EXPECT_TRUE (edit->save (false, true, true, false));
    auto file = edit->getFile();
    // The Edit is closed and opened again straight from the saved file, so what follows can only
    // come from disk. References into the old Edit, such as ownInput, are no longer valid from
    // here.
    edit.reset();
    edit = std::make_unique<Edit> (0, nullptr, 1, ProjectItemID (77, projectNumber), file);
    edit->getTransport().updatePlaybackContext (false);
    // Both sides are looked up in the new Edit: slot 1 of track b has to hold the very input
    // object of the reloaded track a.
    EXPECT_EQ (audio ("b")->getInputDevice (1), &audio ("a")->getWaveInputDevice());
    // Wave inputs, the track's own included, still come before the MIDI ones. Track b's own input
    // had been enabled too, but it was left out of the state and does not come back.
    EXPECT_EQ (describePlaySettingsInputs (*edit), "Mic:a:0 Track Wave Input:b:1 Keys:c:3 Pads:c:0:armed");
}

TEST_F (PlaySettingsTest, AnInputChosenForATrackSurvivesTheNextRebuildOfTheInputs)
{
    addInputs();
    // The functions capture the test object and not an Edit, so they act on whichever Edit is open
    // when called. That matters because each row opens a new one.
    struct Case { const char* name; std::function<void()> rebuild; };
    const Case cases[] = {
        { "a new playback context", [this] { edit->getTransport().freePlaybackContext(); edit->getTransport().updatePlaybackContext (false); } },
        { "a device change",        [this] { edit->updateInputDevicesFromEdit(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openWith ("<TRACK mediaId=\"1234/a\"/><TRACK mediaId=\"1234/b\"/>", 0);
        edit->getTransport().updatePlaybackContext (false);
        // The control: without a stored choice each input takes the first free track.
        EXPECT_EQ (describePlaySettingsInputs (*edit), "Mic:a:0 Keys:b:0 Pads:-:-1");

        // Chosen through the instances alone (as the named actions do), with no explicit store.
        edit->getCurrentInstanceForInputDevice (keys)->setTargetTrack (audio ("a"), 0);
        // "Keys" has just taken slot 0 of track a, where "Mic" was, so "Mic" is pushed off. Slot 1
        // is used here so that slot 0 of track b stays empty.
        edit->getCurrentInstanceForInputDevice (pads)->setTargetTrack (audio ("b"), 1);
        c.rebuild();
        // "Mic" stays without a track although slot 0 of track b is free. Once a choice has been
        // stored, being on no track is a state to keep, and the search for a free track is not
        // repeated.
        EXPECT_EQ (describePlaySettingsInputs (*edit), "Mic:-:-1 Keys:a:0 Pads:b:1");

        // Taking an input off its track is a choice as well.
        edit->getCurrentInstanceForInputDevice (keys)->removeFromAllTracks();
        // Both tracks now have a free slot 0, so an input that was handed a track again by default
        // would show up here at once.
        c.rebuild();
        EXPECT_EQ (describePlaySettingsInputs (*edit), "Mic:-:-1 Keys:-:-1 Pads:b:1");
        EXPECT_EQ (audio ("a")->getInputSlotText (0), "");
        edit->getTransport().freePlaybackContext();
    }
}

TEST_F (PlaySettingsTest, SavingWritesTheInputStateOnlyWhenAsked)
{
    addInputs();
    openWith ("<TRACK mediaId=\"1234/a\"/>", 0);
    edit->getTransport().updatePlaybackContext (false);
    auto file = edit->getFile();

    // Reads the saved file with an outside program, so the count shows what is on disk and not
    // what the Edit holds in memory. With a single track only "Mic" gets a place, so the count is
    // 1 when the inputs were written.
    auto xpathCount = [&file]
    {
        int exitCode = -1;
        auto out = runProgram ({ "xmllint", "--xpath", "count(/EDIT/DEVICESEX/INPUTDEVICE[@targetTrack='1234/a'])",
                                 file.getFullPathName() }, exitCode, 10000);
        return out.trim();
    };

    // The second argument decides whether the inputs are written. "Mic" already feeds track a at
    // this point, so a count of 0 shows that the file was saved without it, not that there was
    // nothing to save.
    EXPECT_TRUE (edit->save (false, false, true, false));
    EXPECT_EQ (xpathCount(), "0");

    EXPECT_TRUE (edit->save (false, true, true, false));
    EXPECT_EQ (xpathCount(), "1");
}

TEST_F (PlaySettingsTest, AnEditWithoutPlaybackHasNoInputs)
{
    addInputs();
    openWith ("<TRACK mediaId=\"1234/a\"/>");
    // This Edit was opened with the no-playback flag, so the same call that builds a context in
    // the other tests does nothing here.
    edit->getTransport().updatePlaybackContext (false);

    EXPECT_EQ (edit->getCurrentPlaybackContext(), nullptr);
    EXPECT_TRUE (edit->getAllInputDevices().isEmpty());
    EXPECT_EQ (edit->getCurrentInstanceForInputDevice (mic), nullptr);
    // Applying and writing the inputs must both cope with a missing context; the empty slot text
    // shows that no input was given the track either.
    edit->updateInputDevicesFromEdit();
    edit->writeInputDevicesToState();
    EXPECT_EQ (audio ("a")->getInputSlotText (0), "");
}

//==============================================================================
/** A sound card at 44100 Hz that opens with any buffer size it offers (else its default, 512). */
class PlaySettingsFakeDevice  : public juce::AudioIODevice
{
public:
    // The card and type names are the ones PlaySettingsFakeDeviceType reports, so the device
    // manager can match the device it created to its list.
    explicit PlaySettingsFakeDevice (juce::Array<int> sizes)
        : juce::AudioIODevice ("Low Latency Card", "PlaySettingsFake"), offered (std::move (sizes)) {}

    ~PlaySettingsFakeDevice() override                      { close(); }

    juce::StringArray getOutputChannelNames() override      { return { "out 1", "out 2" }; }
    juce::StringArray getInputChannelNames() override       { return {}; }
    juce::Array<double> getAvailableSampleRates() override  { return { 44100.0 }; }
    juce::Array<int> getAvailableBufferSizes() override     { return offered; }
    int getDefaultBufferSize() override                     { return 512; }

    // Takes the size as given and ignores the rate and inputs. The check happens before:
    // juce::AudioDeviceManager replaces a size that is not in getAvailableBufferSizes by
    // getDefaultBufferSize. The empty string returned means success.
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outs, double, int size) override
    {
        activeOuts = outs;
        bufferSize = size;
        isDeviceOpen = true;
        ++numOpens;
        return {};
    }

    void close() override                                   { isDeviceOpen = false; }
    bool isOpen() override                                  { return isDeviceOpen; }
    // The callback is not kept, so no audio block is ever requested. The tests look only at sizes,
    // the transport state and the plugins.
    void start (juce::AudioIODeviceCallback*) override      {}
    void stop() override                                    {}
    bool isPlaying() override                               { return isDeviceOpen; }
    juce::String getLastError() override                    { return {}; }
    int getCurrentBufferSizeSamples() override              { return bufferSize; }
    double getCurrentSampleRate() override                  { return 44100.0; }
    int getCurrentBitDepth() override                       { return 24; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override  { return {}; }
    int getOutputLatencyInSamples() override                { return 0; }
    int getInputLatencyInSamples() override                 { return 0; }

    // Shared by all instances because the device manager may destroy the device and create another
    // when its setup changes. It is never set back to 0, so a test has to compare it with a value
    // read earlier.
    static inline int numOpens = 0;

private:
    juce::Array<int> offered;
    int bufferSize = 512;
    bool isDeviceOpen = false;
    juce::BigInteger activeOuts;
};

// Offers exactly one card and gives every device it creates the same list of buffer sizes. A test
// picks the sizes here, since the devices themselves are made inside juce::AudioDeviceManager.
class PlaySettingsFakeDeviceType  : public juce::AudioIODeviceType
{
public:
    explicit PlaySettingsFakeDeviceType (juce::Array<int> sizes)  : juce::AudioIODeviceType ("PlaySettingsFake"), offered (std::move (sizes)) {}

    void scanForDevices() override                                      {}
    juce::StringArray getDeviceNames (bool) const override              { return { "Low Latency Card" }; }
    int getDefaultDeviceIndex (bool) const override                     { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override  { return d != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override                   { return false; }

    // The caller takes ownership of the returned object, as JUCE expects of this method. The names
    // are ignored because there is only one card.
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        return new PlaySettingsFakeDevice (offered);
    }

private:
    juce::Array<int> offered;
};

// Opens two outputs and no inputs at 44100 Hz with the given size. Falling back to another device
// is turned off, so a failure comes back as text, and an empty string means that the device is
// open.
static juce::String openPlaySettingsDevice (juce::AudioDeviceManager& adm, int bufferSize)
{
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.sampleRate = 44100.0;
    setup.bufferSize = bufferSize;
    return adm.initialise (0, 2, nullptr, false, {}, &setup);
}

TEST_F (PlaySettingsTest, LowLatencyAsksTheNextOfferedSizeAndRestoresTheNormalOne)
{
    // 5.8 ms at 44100 Hz is 255.78 samples: 256 is asked for.
    ScopedFakeAudioCard card;   // the transport plays only with an audio device
    struct Case { juce::Array<int> offered; int lowLatencySize; };
    // With 256 wanted, the first card offers it exactly and the second has 384 as its next larger
    // size. The third offers nothing that large, so it ends up at the card's default of 512.
    const Case cases[] = { { { 128, 256, 1024 }, 256 }, { { 128, 384, 1024 }, 384 }, { { 64, 128 }, 512 } };

    // The plugins are listed as 0/11, 0/12 and 0/13, the track's before the master's. The middle
    // one starts switched off, so their states read "101" before low latency is turned on.
    openWith ("<TRACK mediaId=\"1234/a\"><FILTER type=\"volume\" id=\"0/11\"/><FILTER type=\"volume\" id=\"0/12\" enabled=\"0\"/></TRACK>"
              "<MASTERFILTERS><FILTER type=\"volume\" id=\"0/13\"/></MASTERFILTERS>", 0);
    auto plugins = edit->getAllFilters (false);
    ASSERT_EQ (plugins.size(), 3);
    auto enabledStates = [&plugins]
    {
        juce::String s;

        for (auto* f : plugins)
            s << (f->isEnabled() ? "1" : "0");

        return s;
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.lowLatencySize));
        // Every row has its own manager, passed on to the settings call, so the engine's own
        // device is not touched and no size carries over from one row to the next.
        juce::AudioDeviceManager adm;
        adm.addAudioDeviceType (std::make_unique<PlaySettingsFakeDeviceType> (c.offered));
        ASSERT_EQ (openPlaySettingsDevice (adm, 512), "");
        ASSERT_EQ (adm.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 512);

        auto& transport = edit->getTransport();
        transport.updatePlaybackContext (false);
        // Playback is running before the switch, so the test also covers that it goes on after the
        // buffer size has been changed in both directions.
        transport.play (false);
        auto* contextBefore = edit->getCurrentPlaybackContext();
        ASSERT_NE (contextBefore, nullptr);

        // Plugins 0/11 and 0/13 are to be switched off; 0/12 is not in the list but was off
        // already, hence "000".
        edit->getPlaySettings().setLowLatencyMonitoring (true, juce::Array<ProjectItemID> { ProjectItemID (juce::String ("0/11")), ProjectItemID (juce::String ("0/13")) }, &adm);
        EXPECT_TRUE (edit->getPlaySettings().isLowLatencyMonitoring());
        EXPECT_EQ (adm.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), c.lowLatencySize);
        EXPECT_EQ (enabledStates(), "000");
        EXPECT_TRUE (transport.isPlaying());
        EXPECT_NE (edit->getCurrentPlaybackContext(), nullptr);

        // The list is empty because the plugins to bring back were remembered when low latency was
        // turned on, as was the normal buffer size of 512.
        edit->getPlaySettings().setLowLatencyMonitoring (false, {}, &adm);
        EXPECT_EQ (adm.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 512);
        EXPECT_EQ (enabledStates(), "101");     // the one the user had switched off stays off
        EXPECT_TRUE (transport.isPlaying());
        transport.stop (false, false, true, false);
    }

    // Already small enough: the buffer stays and the device is not reopened.
    juce::AudioDeviceManager adm;
    adm.addAudioDeviceType (std::make_unique<PlaySettingsFakeDeviceType> (juce::Array<int> { 128, 256 }));
    ASSERT_EQ (openPlaySettingsDevice (adm, 128), "");
    // Read after the device has been opened at 128, so any later difference is a reopening caused
    // by the low-latency switch. 128 is already below the wanted 256 and needs no change.
    auto opens = PlaySettingsFakeDevice::numOpens;
    edit->getPlaySettings().setLowLatencyMonitoring (true, {}, &adm);
    EXPECT_EQ (adm.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 128);
    EXPECT_EQ (PlaySettingsFakeDevice::numOpens, opens);
    edit->getPlaySettings().setLowLatencyMonitoring (false, {}, &adm);
    // The normal size to return to is the 128 the device had all along, so nothing changes on the
    // way back either.
    EXPECT_EQ (adm.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 128);
}

TEST_F (PlaySettingsTest, LowLatencyWithoutAnOpenDeviceOnlySwitchesPlugins)
{
    openWith ("<MASTERFILTERS><FILTER type=\"volume\" id=\"0/13\"/></MASTERFILTERS>", 0);
    auto plugin = edit->getAllFilters (false).getFirst();
    ASSERT_NE (plugin, nullptr);

    // This manager is never initialised and so has no current device. The buffer part has nothing
    // to work on, but the plugin must still be switched off.
    juce::AudioDeviceManager closed;
    edit->getPlaySettings().setLowLatencyMonitoring (true, juce::Array<ProjectItemID> { plugin->getID() }, &closed);
    EXPECT_FALSE (plugin->isEnabled());

    // Switched off with no normal length known (never on with a device): nothing is applied.
    juce::AudioDeviceManager adm;
    adm.addAudioDeviceType (std::make_unique<PlaySettingsFakeDeviceType> (juce::Array<int> { 128, 256, 1024 }));
    ASSERT_EQ (openPlaySettingsDevice (adm, 1024), "");
    // The manager passed here has an open device, but no normal size was remembered while the
    // first one had none. The plugin comes back on and the 1024 frames are left as they are.
    edit->getPlaySettings().setLowLatencyMonitoring (false, {}, &adm);
    EXPECT_TRUE (plugin->isEnabled());
    EXPECT_EQ (adm.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 1024);

    // The Edit's own method takes no manager. There is no expectation after these two calls; they
    // only have to get through without a device.
    edit->setLowLatencyMonitoring (true, {});       // the engine's own manager, no device open
    edit->setLowLatencyMonitoring (false, {});
}

TEST_F (PlaySettingsTest, LowLatencyOnJackKeepsTheOneSizeTheServerOffers)
{
    // An empty variable means that no JACK server was prepared for this run, so the test is
    // skipped, not failed.
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    // A dummy server of the test's own at 1024 frames.
    OwnJackServer server ({ "-p", "1024" });
    ASSERT_TRUE (server.started);
    openWith ({}, 0);

    {
        // The inner block ends the JACK client while the server object outside it is still alive,
        // so the client is never left without its server.
        juce::AudioDeviceManager adm;
        adm.setCurrentAudioDeviceType ("JACK", true);

        // A loaded machine's first client can miss the fresh server's answer ("No JACK client
        // running"): the opening is tried a few times before it counts as failed.
        juce::String opened;

        // At most five tries with half a second after each failure. The last message is kept, so
        // the assertion below shows why the opening failed if none of them worked.
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            opened = adm.initialise (0, 2, nullptr, false);

            if (opened.isEmpty())
                break;

            juce::Thread::sleep (500);
        }

        ASSERT_EQ (opened, "");
        auto* device = adm.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        // Neither the rate nor the size was asked for in initialise: 48000 Hz and 1024 frames are
        // what the server runs at.
        EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
        ASSERT_EQ (device->getCurrentBufferSizeSamples(), 1024);
        EXPECT_EQ (device->getAvailableBufferSizes(), juce::Array<int> { 1024 });

        // 5.8 ms at 48000 Hz is 278 samples: JACK offers only its own size, which stays.
        edit->getPlaySettings().setLowLatencyMonitoring (true, {}, &adm);
        // The current device is asked for again instead of using the pointer from above, since
        // changing the setup may replace the device object.
        ASSERT_NE (adm.getCurrentAudioDevice(), nullptr);
        EXPECT_TRUE (adm.getCurrentAudioDevice()->isOpen());
        EXPECT_EQ (adm.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 1024);

        edit->getPlaySettings().setLowLatencyMonitoring (false, {}, &adm);
        ASSERT_NE (adm.getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (adm.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 1024);
        adm.closeAudioDevice();
    }
}

//==============================================================================
/** An Edit that is an item of a listed project. */
class PlaySettingsVideoTest  : public ProjectTest
{
protected:
    Project::Ptr project;
    std::unique_ptr<Edit> edit;

    void SetUp() override
    {
        ProjectTest::SetUp();
        SelectableUpdateTimer::getInstance();
        project = makeListedProject();
        ASSERT_NE (project, nullptr);
        auto editItem = project->createNewEdit();
        ASSERT_NE (editItem, nullptr);
        // The item's file needs its content before the Edit is opened on it. The Edit is then
        // created from the item's id, which is how it can find the project that will hold the
        // video.
        editItem->getSourceFile().replaceWithText ("<EDIT/>");
        edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, editItem->getID());
    }

    // The Edit goes first, while the project it belongs to is still held; the base class cleans up
    // last.
    void TearDown() override
    {
        edit.reset();
        project = nullptr;
        ProjectTest::TearDown();
    }
};

TEST_F (PlaySettingsVideoTest, TheVideoFileBecomesAVideoItemOfTheProject)
{
    auto film = makeFile (folder.getChildFile ("Opening Titles.mp4"));
    auto other = makeFile (folder.getChildFile ("other.mov"));
    // Taken before any video is set because the project already holds at least the Edit's item.
    // Only the growth from here is checked.
    auto numItems = project->getNumItems();

    edit->setVideoFile (film, "the titles");
    auto id = edit->videoFileId.get();
    ASSERT_TRUE (id.isValid());
    EXPECT_EQ (edit->getVideoFile(), film);
    EXPECT_EQ (project->getNumItems(), numItems + 1);

    auto item = project->getProjectItemForFile (film);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->getID(), id);
    EXPECT_EQ (item->getType(), "video");
    // The item is named after the file without its extension, while the description is the text
    // passed to setVideoFile.
    EXPECT_EQ (item->getName(), "Opening Titles");
    EXPECT_EQ (item->getItemDescription(), "the titles");
    EXPECT_EQ (item->getCategory(), 8);

    // The same file again changes nothing; another one and back reuses the first item.
    edit->setVideoFile (film, "again");
    EXPECT_EQ (edit->videoFileId.get(), id);
    edit->setVideoFile (other, {});
    EXPECT_NE (edit->videoFileId.get(), id);
    edit->setVideoFile (film, {});
    EXPECT_EQ (edit->videoFileId.get(), id);
    EXPECT_EQ (project->getNumItems(), numItems + 2);

    // A folder is no video: the choice is cleared and no item made.
    edit->setVideoFile (folder, {});
    EXPECT_FALSE (edit->videoFileId.get().isValid());
    EXPECT_EQ (edit->getVideoFile(), juce::File());
    // Clearing the choice only empties the Edit's id. The two items made for the film and the
    // other file stay in the project.
    EXPECT_EQ (project->getNumItems(), numItems + 2);
}

TEST_F (PlaySettingsTest, VideoFileNeedsAProjectAndAFile)
{
    openWith ({});
    auto video = appDataFolder.getChildFile ("clip.mp4");
    video.replaceWithText ("not really a film");

    // No project behind the Edit: nothing can hold the file.
    edit->setVideoFile (video, "a film");
    EXPECT_FALSE (edit->videoFileId.get().isValid());
    EXPECT_EQ (edit->getVideoFile(), juce::File());

    // A folder and an empty file are refused in the same way, with no id set.
    edit->setVideoFile (appDataFolder, {});
    edit->setVideoFile (juce::File(), {});
    EXPECT_FALSE (edit->videoFileId.get().isValid());

    // An id that names no item gives no file, and a new file clears it.
    edit->videoFileId = ProjectItemID (5, projectNumber);
    EXPECT_EQ (edit->getVideoFile(), juce::File());
    edit->setVideoFile (video, {});
    // The Edit held a valid id just before this call, so the check shows that the old id is really
    // cleared and not merely that no new one was set.
    EXPECT_FALSE (edit->videoFileId.get().isValid());
}

} // namespace fervaline_test
