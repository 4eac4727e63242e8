/*
 * Sends MIDI messages through a controller parser, a retrospective buffer and MIDI input devices,
 * and checks what comes out at the far end. The parser and buffer tests stand alone; the device
 * tests share a fixture whose input "keys" gets messages either by a direct call or through a
 * loopback port that delivers on its own thread. What the device lets through is read back from
 * the recording instance as hex text, so recording has to begin before the messages are sent.
 * Callbacks that come by way of the message loop need that loop pumped before they can be checked.
 */
#include "fervaline_MidiInputTestSupport.h"
#include "fervaline_engine/playback/devices/fervaline_MidiControllerParser.h"
#include "fervaline_engine/playback/devices/fervaline_RetrospectiveMidiBuffer.h"
#include "fervaline_engine/playback/audionodes/fervaline_AudioNode.h"
#include "fervaline_engine/playback/devices/fervaline_VirtualMidiInputDevice.h"
#include "fervaline_engine/model/tempo/fervaline_QuantisationType.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    // Two lowercase digits per byte with no gaps, since the group size is 0: a note-on for key 60
    // at velocity 90 on channel 1 reads "903c5a".
    juce::String hexOf (const juce::MidiMessage& m)
    {
        return juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0);
    }

    // Messages are joined in sequence order and their times are left out, so a test that cares
    // about timing has to check the event times separately.
    juce::String hexOf (const juce::MidiMessageSequence& s)
    {
        juce::StringArray out;

        for (auto* e : s)
            out.add (hexOf (e->message));

        return out.joinIntoString (" ");
    }
}

//==============================================================================
TEST (MidiControllerParser, ControllersNrpnRpnAndPressureGetTheirIds)
{
    std::vector<MidiControllerParser::Change> changes;
    // The parser's callback writes into the vector by reference, so the vector is declared first
    // and outlives the parser.
    MidiControllerParser parser ([&changes] (const MidiControllerParser::Change& c) { changes.push_back (c); });

    // The channel is the 1-based one the JUCE factory methods take, and the value is the 7-bit
    // data byte divided by 127.
    struct Case { std::vector<juce::MidiMessage> messages; int id, channel; float value; };
    // The upper digits of the id give the kind of message and the rest its number. For the NRPN, 3
    // from controller 99 and 5 from controller 98 give 3 * 128 + 5 = 389, so the id is 0x20185.
    // One parser runs through all the cases, so number selections made in one case are still
    // behind it in the next; the cases that select a number use different channels.
    const Case cases[] =
    {
        { { juce::MidiMessage::controllerEvent (2, 7, 127) },                                   0x10007, 2, 1.0f },
        { { juce::MidiMessage::controllerEvent (1, 99, 3), juce::MidiMessage::controllerEvent (1, 98, 5),
            juce::MidiMessage::controllerEvent (1, 6, 64) },                                     0x20000 + 3 * 128 + 5, 1, 64.0f / 127.0f },
        // After an RPN the next data entry is an RPN again; its LSB (38) is not sent.
        { { juce::MidiMessage::controllerEvent (4, 101, 0), juce::MidiMessage::controllerEvent (4, 100, 2),
            juce::MidiMessage::controllerEvent (4, 38, 9), juce::MidiMessage::controllerEvent (4, 6, 12) },  0x30002, 4, 12.0f / 127.0f },
        { { juce::MidiMessage::channelPressureChange (16, 127) },                               0x40000, 16, 1.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.id).toStdString());
        changes.clear();

        for (auto& m : c.messages)
            parser.processMessage (m);

        // The changes are counted only after the flush, so the test does not depend on when the
        // parser would deliver them by itself.
        parser.flush();
        // Exactly one change is expected even where three or four messages went in: the messages
        // that only select a number report nothing themselves. It is an assertion because the next
        // lines index the first element.
        ASSERT_EQ (changes.size(), 1u);
        EXPECT_EQ (changes[0].id, c.id);
        EXPECT_EQ (changes[0].channel, c.channel);
        EXPECT_FLOAT_EQ (changes[0].value, c.value);
    }

    // Control: notes and clocks send nothing.
    changes.clear();
    parser.processMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 10));
    parser.processMessage (juce::MidiMessage::midiClock());
    parser.flush();
    EXPECT_TRUE (changes.empty());
}

TEST (RetrospectiveMidiBuffer, KeepsTheWindowAndGivesOnlyCompleteNotes)
{
    RetrospectiveMidiBuffer buffer (10.0);
    // The buffer sorts messages out by their time stamps, so each message gets an explicit one in
    // place of the factory methods' default of 0.
    auto at = [] (juce::MidiMessage m, double t) { return m.withTimeStamp (t); };

    // The second argument is the oldest time to keep. This note-on at 1.0 passes a cutoff of 0.0,
    // but falls out once later calls raise the cutoff to 5.0.
    buffer.addMessageWithCutoff (at (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90), 1.0), 0.0);     // its note-off falls out
    buffer.addMessageWithCutoff (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 12.0), 5.0);
    buffer.addMessageWithCutoff (at (juce::MidiMessage::noteOff (1, 40), 12.5), 5.0);                     // start lost: dropped
    buffer.addMessageWithCutoff (at (juce::MidiMessage::controllerEvent (1, 64, 127), 13.0), 5.0);        // stays
    buffer.addMessageWithCutoff (at (juce::MidiMessage::noteOff (1, 60), 14.0), 5.0);
    buffer.addMessageWithCutoff (at (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90), 15.0), 5.0);    // never ended: dropped
    // Its time of 4.0 is before the cutoff of 5.0 that comes with it, so it must not be kept
    // although it is added last.
    buffer.addMessageWithCutoff (at (juce::MidiMessage::noteOn (1, 63, (juce::uint8) 90), 4.0), 5.0);     // older than the window

    juce::MidiMessageSequence s;
    buffer.getMidiMessages (s);
    EXPECT_EQ (hexOf (s), "903c5a b0407f 803c00");
    // The times come out as they went in, not shifted to start at zero: the first message kept is
    // the note-on at 12.0.
    EXPECT_DOUBLE_EQ (s.getStartTime(), 12.0);

    buffer.clear();
    // The sequence still holds the three events of the first call, so finding none shows that the
    // call replaces the contents and does not append to them.
    buffer.getMidiMessages (s);
    EXPECT_EQ (s.getNumEvents(), 0);
}

//==============================================================================
class MidiInputDeviceTest  : public MidiInputRecordingTest {};

TEST_F (MidiInputDeviceTest, DisallowedChannelsAndActiveSensingAreDroppedSystemMessagesPass)
{
    keys->setChannelEnabled (10, false);
    ASSERT_TRUE (context().beginRecording (0.0, 0.0));

    // Of the five, the note and the controller on channel 10 fall to the channel filter and 0xfe
    // is active sensing. The start message 0xfa carries no channel, so the filter cannot apply to
    // it.
    for (auto& m : { juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), juce::MidiMessage (0xfe),
                     juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::midiStart(),
                     juce::MidiMessage::controllerEvent (10, 7, 1) })
        keys->handleIncomingMidiMessage (m);

    EXPECT_EQ (hexOf (instance().getRecordedSequence()), "903c64 fa");

    // The saved channel set is written in base 2 and read back.
    keys->loadProps();
    EXPECT_FALSE (keys->isChannelEnabled (10));
    EXPECT_TRUE (keys->isChannelEnabled (9));
    auto xml = GlobalFunctions::getXmlSettingValue (fervaline_engine::EngineSetting { "midiin_Keys" });
    ASSERT_NE (xml, nullptr);
    // Bit 0 stands for channel 1, so channel 10 is bit 9: a one followed by nine zeros.
    EXPECT_EQ (xml->getStringAttribute ("disallowedChannels"), "1000000000");
    context().recordingFinished ({ 0.0, 1.0 }, true);
}

TEST_F (MidiInputDeviceTest, MessagesFromThePortAreStampedInStreamTimeOnItsThread)
{
    ASSERT_TRUE (context().beginRecording (0.0, 0.0));
    // The device's clock reference and the play head get the same stream time before playback
    // starts. With different values the arrival time would map to the wrong place in the Edit.
    keys->masterTimeUpdate (500.0);
    context().getPlayHead().setCurrentStreamTime (500.0);
    context().getPlayHead().play (20.0, 1000.0, false);

    ports.sendToInput ("Keys", juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
    // The port delivers on another thread, so the recorded sequence is read only once the delivery
    // is over.
    ASSERT_TRUE (ports.waitForDelivery());

    auto recorded = instance().getRecordedSequence();
    ASSERT_EQ (recorded.getNumEvents(), 1);
    // Edit 20 s at stream 500 s: the note lands at 20 s plus the moments since the update.
    EXPECT_GT (recorded.getEventTime (0), 20.0);
    // The half second leaves room for a slow machine between the time update and the delivery.
    EXPECT_LT (recorded.getEventTime (0), 20.5);
    context().recordingFinished ({ 0.0, 1.0 }, true);
}

TEST_F (MidiInputDeviceTest, AnUnclaimedNoteOnCallsTheNoteCallbackOnceANoteOffNever)
{
    std::vector<juce::String> calls;
    devices->setMidiInputNoteCallback ([&calls] (MidiInputDevice& d) { calls.push_back (d.getName()); });

    // No recording and no live node: nobody takes them.
    keys->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    keys->handleIncomingMidiMessage (juce::MidiMessage::noteOff (1, 60));
    // A note-on with velocity 0 counts as a note-off in MIDI, so it must not reach the callback
    // either.
    keys->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 0));
    pumpUntil ([&] { return ! calls.empty(); }, 2000);
    // The wait above ends at the first call. Running the loop a little longer gives a wrongly sent
    // second call time to arrive and fail the check.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (calls, std::vector<juce::String> { "Keys" });

    // Control: while recording the instance takes it.
    calls.clear();
    ASSERT_TRUE (context().beginRecording (0.0, 0.0));
    keys->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time
    // before the list is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (calls.empty());
    context().recordingFinished ({ 0.0, 1.0 }, true);
    // The callback refers to the local vector, so it has to be removed before the test returns.
    devices->setMidiInputNoteCallback ({});
}

TEST_F (MidiInputDeviceTest, AFailingOpenLeavesTheDeviceDisabledAndThePedalClear)
{
    LoopbackMidiPortBackend failing ({ "Broken" }, {});
    failing.makeOpeningFail ("Broken");
    PhysicalMidiInputDevice broken ("Broken", 0, &failing);
    // Messages shown earlier are cleared so that the last one found below comes from this attempt
    // to open the port.
    services.clearShownItems();

    broken.setEnabled (true);

    EXPECT_FALSE (broken.isEnabled());
    EXPECT_FALSE (broken.isPortOpen());
    EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::deadMansPedal).toString(), "");
    auto shown = services.getShownItems();
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.back().text, "Couldn't open the MIDI port");

    auto xml = GlobalFunctions::getXmlSettingValue (fervaline_engine::EngineSetting { "midiin_Broken" });
    ASSERT_NE (xml, nullptr);
    // The default passed here is true, so a missing attribute fails the check: the disabled state
    // must really have been written.
    EXPECT_FALSE (xml->getBoolAttribute ("enabled", true));

    // The instance of a closed port refuses to record with the same text.
    auto refused = broken.createInstance (context());
    EXPECT_EQ (refused->prepareToRecord (0.0, 0.0, 44100.0, 512, false), "Couldn't open the MIDI port");
}

TEST_F (MidiInputDeviceTest, TheConfiguredProgramIsInjectedWhenTheSettingsLoad)
{
    keys->setChannelToUse (3);
    keys->setProgramToSelect (5);
    keys->setBankToSelect (0);
    // Recording starts before the settings load, because the injected messages are seen only
    // through the recording instance.
    ASSERT_TRUE (context().beginRecording (0.0, 0.0));

    keys->loadProps();

    // Channel 3 is status nibble 2. Bank 0 goes out as controllers 0 and 32, both with value 0,
    // and has to come before the program change that uses it. Programs are set counting from 1 but
    // sent counting from 0, so 5 becomes 04.
    EXPECT_EQ (hexOf (instance().getRecordedSequence()), "b20000 b22000 c204");
    context().recordingFinished ({ 0.0, 1.0 }, true);

    // Control: without a channel nothing is injected.
    keys->setChannelToUse (0);
    ASSERT_TRUE (context().beginRecording (0.0, 0.0));
    keys->loadProps();
    // A count of zero also requires that the three messages of the first recording are no longer
    // there.
    EXPECT_EQ (instance().getRecordedSequence().getNumEvents(), 0);
    context().recordingFinished ({ 0.0, 1.0 }, true);
}

TEST_F (MidiInputDeviceTest, SettingsRoundTripAndAPortForwardsToTheVirtualInputsThatMergeIt)
{
    keys->setMergingRecordings (false);
    keys->setQuantisationType ("1/16 beat");
    keys->setAdjustmentValue (-12.5);
    keys->setUseFullVelocity (true);

    // A second device with the same name reads the settings the first one stored, so each setter
    // must have saved its value without a separate call.
    PhysicalMidiInputDevice again ("Keys", 0, &ports);
    EXPECT_FALSE (again.isMergingRecordings());
    EXPECT_EQ (again.getQuantisation().getTypeName (false), "1/16 beat");
    EXPECT_DOUBLE_EQ (again.getAdjustmentValue(), -12.5);
    EXPECT_TRUE (again.isUsingFullVelocity());
    // This one was not changed above, so it shows that saving the others leaves it on.
    EXPECT_TRUE (again.isSendingControllerMessages());

    auto* merged = static_cast<VirtualMidiInputDevice*> (devices->addMidiInputDevice (std::make_unique<VirtualMidiInputDevice> ("Merged", InputDevice::virtualMidiDevice)));
    // The link is by name: the virtual input takes what arrives at the port called "Keys".
    merged->setInputDeviceNames ({ "Keys" });
    merged->setEnabled (true);
    context().addMidiInputInstance (merged->createInstance (context()));
    auto* mergedInstance = dynamic_cast<MidiInputDeviceInstanceBase*> (context().getInputFor (merged));
    ASSERT_NE (mergedInstance, nullptr);
    // The second instance records to a track of its own, so the two recorded sequences can be
    // compared for the same message.
    mergedInstance->setTargetTrack (track ("b"), 0);
    mergedInstance->setRecordingEnabled (true, false);
    ASSERT_TRUE (context().beginRecording (0.0, 0.0));

    keys->handleIncomingMidiMessage (juce::MidiMessage::noteOn (2, 50, (juce::uint8) 30));

    // Full velocity applies to the port's copy; the virtual input gets the message as received.
    EXPECT_EQ (hexOf (instance().getRecordedSequence()), "91327f");
    // Velocity 30 is 1e in hex and stays so here, while the port's own recording has 7f, which is
    // 127.
    EXPECT_EQ (hexOf (mergedInstance->getRecordedSequence()), "91321e");

    auto xml = GlobalFunctions::getXmlSettingValue (fervaline_engine::EngineSetting { "virtualmidiin_Merged" });
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("inputDevices"), "Keys");
    context().recordingFinished ({ 0.0, 1.0 }, true);
}

TEST_F (MidiInputDeviceTest, MalformedAndShortMessagesPassWithoutHarm)
{
    // Both readers are switched on so that the malformed messages below really pass through their
    // parsing code.
    keys->setReadingMidiTimecode (true);
    keys->setReadingMidiMachineControl (true);
    ASSERT_TRUE (context().beginRecording (0.0, 0.0));

    const juce::uint8 shortSysex[] = { 0xf0, 0x7f, 0xf7 };
    // It begins like a full-frame timecode message but ends after the hours byte. A whole one has
    // ten bytes, so a reader that goes by the header alone would read past the end.
    const juce::uint8 shortFullFrame[] = { 0xf0, 0x7f, 0x7f, 0x01, 0x01, 0x20, 0xf7 };
    keys->handleIncomingMidiMessage (juce::MidiMessage (shortSysex, 3));
    keys->handleIncomingMidiMessage (juce::MidiMessage (shortFullFrame, 7));
    // Quarter frames carry one piece of the time each, and 0x7f holds piece 7. With no pieces 0 to
    // 6 before it there is no complete time to use.
    keys->handleIncomingMidiMessage (juce::MidiMessage (0xf1, 0x7f));     // a lone last quarter frame

    // Active sensing is dropped, so even a thousand of these leave no trace in the sequence
    // expected below.
    for (int i = 0; i < 1000; ++i)
        keys->handleIncomingMidiMessage (juce::MidiMessage (0xfe));

    // Running status arrives from the port layer as whole messages: a note-on after another.
    keys->handleIncomingMidiMessage (juce::MidiMessage (0x90, 0x40, 0x40));
    keys->handleIncomingMidiMessage (juce::MidiMessage (0x90, 0x41, 0x40));

    // The short sysex messages go on as data; the quarter frame is taken by the reader.
    EXPECT_EQ (hexOf (instance().getRecordedSequence()), "f07ff7 f07f7f010120f7 904040 904140");
    context().recordingFinished ({ 0.0, 1.0 }, true);
}

TEST_F (MidiInputDeviceTest, PlayedKeysReachStepEntryAndTheOnScreenKeyboardPlaysLikeThePort)
{
    struct Keys  : public MidiInputDevice::MidiKeyChangeDispatcher::Listener
    {
        // The two arrays run in parallel: the velocity at an index belongs to the note at the same
        // index.
        void keysPressed (AudioTrack& t, const juce::Array<int>& notes, const juce::Array<int>& velocities) override
        {
            calls.add (t.getName() + ":" + juce::String (notes.size()));

            for (int i = 0; i < notes.size(); ++i)
                calls.add (juce::String (notes[i]) + "/" + juce::String (velocities[i]));
        }

        juce::StringArray calls;
    } listener;

    Edit* active = edit.get();
    // The finder is set for the whole class, not for one object, and refers to a local variable.
    // It is therefore reset at the end of the test.
    MidiControllerParser::setActiveEditFinder ([&active] { return active; });
    keys->addKeyChangeListener (&listener);

    keys->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 127));
    keys->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64));
    keys->handleIncomingMidiMessage (juce::MidiMessage::noteOff (1, 64));
    ASSERT_TRUE (pumpUntil ([&] { return ! listener.calls.isEmpty(); }, 2000));
    // Both keys come in one call, ordered by note number although 64 was played first. Releasing
    // 64 before the dispatch does not take it out of the list.
    EXPECT_EQ (listener.calls.joinIntoString (" "), "Piano:2 60/64 64/127");

    // The tables were emptied: nothing more comes.
    listener.calls.clear();
    // The dispatch is called directly, so a second report would show at once without waiting on
    // the message loop.
    keys->dispatchPressedKeysNow();
    EXPECT_TRUE (listener.calls.isEmpty());

    // A key of the keyboard state plays into the device on the device's channel; a port's note
    // shows on the keyboard without being played twice.
    keys->setChannelToUse (5);
    ASSERT_TRUE (context().beginRecording (0.0, 0.0));
    keys->getKeyboardState().noteOn (1, 70, 0.5f);
    keys->getKeyboardState().noteOff (1, 70, 0.0f);
    ports.sendToInput ("Keys", juce::MidiMessage::noteOn (2, 72, (juce::uint8) 100));
    ASSERT_TRUE (ports.waitForDelivery());
    EXPECT_TRUE (keys->getKeyboardState().isNoteOn (2, 72));
    // The keyboard's note 70 was played on channel 1 but is recorded on channel 5, hence 94 and
    // 84; velocity 0.5 becomes 64, or 40 in hex. The port's note keeps its channel 2 and appears
    // once.
    EXPECT_EQ (hexOf (instance().getRecordedSequence()), "944640 844600 914864");

    context().recordingFinished ({ 0.0, 1.0 }, true);
    // The listener lives on the stack, so it is taken off the device before the test ends.
    keys->removeKeyChangeListener (&listener);
    MidiControllerParser::setActiveEditFinder ({});
}

TEST_F (MidiInputDeviceTest, NotesPlayedInShowOnTheInputsMeter)
{
    LevelMeasurer::Client meter;
    keys->getLevelMeasurer().addClient (meter);

    // Control: a note-off and a controller show nothing.
    keys->handleIncomingMidiMessage (juce::MidiMessage::noteOff (1, 60));
    keys->handleIncomingMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 127));
    EXPECT_LT (meter.midiLevelDb.load(), -99.0f);

    keys->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 60, 0.5f));
    // The tolerance covers the rounding to seven bits: 0.5 is sent as 64 of 127, about -5.95 dB,
    // against -6.02 dB for an exact half.
    EXPECT_NEAR (meter.midiLevelDb.load(), juce::Decibels::gainToDecibels (0.5f), 0.1f);

    // With full velocity every note is at 0 dB.
    keys->setUseFullVelocity (true);
    // At its own velocity this note would read about -20 dB, so a reading of 0 dB can only come
    // from the full-velocity setting.
    keys->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 62, 0.1f));
    EXPECT_NEAR (meter.midiLevelDb.load(), 0.0f, 0.01f);

    // The meter is a local object, so the measurer must let go of it before it is destroyed.
    keys->getLevelMeasurer().removeClient (meter);
}

TEST_F (MidiInputDeviceTest, ATracksOwnMidiInputIsDescribedByItsTrack)
{
    auto& trackInput = track()->getMidiInputDevice();
    EXPECT_EQ (trackInput.getDescription(), trackInput.getName() + " (Piano)");

    track()->setName ("Lead");
    // The description follows a rename at once, so the track's name cannot be a copy taken when
    // the input was made.
    EXPECT_EQ (trackInput.getDescription(), trackInput.getName() + " (Lead)");

    // Other virtual inputs keep the input's own description.
    VirtualMidiInputDevice merged ("Merged", InputDevice::virtualMidiDevice);
    EXPECT_EQ (merged.getDescription(), "Merged (" + merged.getTypeName() + ")");
}

TEST_F (MidiInputDeviceTest, ATracksMidiIsPlayedIntoItsDeviceOneBlockAhead)
{
    /** One note at 1 ms into every block it renders; notes the stream start it was asked for. */
    struct NoteEveryBlock  : public AudioNode
    {
        void getNodeProperties (NodeProperties& p) override        { p.hasMidi = true; }
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override {}
        bool purgeSubNodes (bool, bool keepMidi) override           { return keepMidi; }
        void releaseResources() override                            {}
        void visitNodes (Visitor& v) override                       { v.visit (this); }
        bool isReadyToRender() override                             { return true; }
        void renderOver (const NodeRenderContext& rc) override      { renderOverUsingRenderAdding (rc); }

        void renderAdding (const NodeRenderContext& rc) override
        {
            // The start is added before the note is made, so the array's size numbers the notes:
            // the first block gives 61, the second 62.
            starts.add (rc.streamTime.getStart());
            rc.midiBuffer->add (juce::MidiMessage::noteOn (1, 60 + starts.size(), (juce::uint8) 100).withTimeStamp (0.001));
        }

        juce::Array<double> starts;
    };

    auto* trackDevice = static_cast<VirtualMidiInputDevice*> (devices->addMidiInputDevice (std::make_unique<VirtualMidiInputDevice> ("Track Out", InputDevice::virtualMidiDevice)));
    trackDevice->setEnabled (true);
    context().addMidiInputInstance (trackDevice->createInstance (context()));
    auto* trackInstance = dynamic_cast<MidiInputDeviceInstanceBase*> (context().getInputFor (trackDevice));
    ASSERT_NE (trackInstance, nullptr);
    trackInstance->setTargetTrack (track ("b"), 0);
    trackInstance->setRecordingEnabled (true, false);
    ASSERT_TRUE (context().beginRecording (0.0, 0.0));

    auto* source = new NoteEveryBlock();
    MidiInputDevice::MidiInputDeviceAudioNode node (*trackDevice, source);
    NodePrepareInfo info;
    info.sampleRate = 1000.0;
    // 10 samples at 1000 Hz make 10 ms, which has to agree with the stream times the loop sets
    // below.
    info.blockSizeSamples = 10;     // 10 ms blocks
    node.prepareAudioNodeToPlay (info);

    juce::Array<juce::MidiMessage> out;
    NodeRenderContext rc;
    rc.playHead = &context().getPlayHead();
    rc.midiBuffer = &out;
    // Notes are placed in the output shifted by this offset: the source's 0.001 comes out as
    // 0.003.
    rc.midiBufferOffset = 0.002;
    juce::StringArray heard;

    // Block 0 plays nothing and asks the source for the time from 0.01, getting note 61. Block 1
    // plays 61 and asks from 0.02, getting 62. Block 2 plays 62 and asks from 0.03, getting 63,
    // which is still waiting when the loop ends.
    for (int block = 0; block < 3; ++block)
    {
        // The buffer is emptied for each block, otherwise a note from an earlier block would be
        // listed again.
        out.clearQuick();
        rc.streamTime = { block * 0.01, (block + 1) * 0.01 };
        node.renderAdding (rc);

        for (auto& m : out)
            heard.add (juce::String (block) + ":" + juce::String (m.getNoteNumber()) + "@" + juce::String (m.getTimeStamp(), 3));
    }

    // Each block plays what the source made for it the block before, which was asked a block ahead.
    EXPECT_EQ (heard.joinIntoString (" "), "1:61@0.003 2:62@0.003");
    // The source is asked in every block, including the first, where nothing is heard yet.
    EXPECT_EQ (source->starts.size(), 3);
    EXPECT_NEAR (source->starts[0], 0.01, 1.0e-9);
    EXPECT_NEAR (source->starts[2], 0.03, 1.0e-9);
    // The device has received 61 and 62 only: a note reaches it in the block that plays it, not
    // when the source makes it.
    EXPECT_EQ (trackInstance->getRecordedSequence().getNumEvents(), 2);
    context().recordingFinished ({ 0.0, 1.0 }, true);
}

} // namespace fervaline_test
