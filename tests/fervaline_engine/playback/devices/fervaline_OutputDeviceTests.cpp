/*
 * Tests the MIDI and wave output devices and the MIDI output instance against loopback ports,
 * which keep what was sent so that it can be compared as hex text. Constructing a device loads its
 * stored settings and the setters save them, so several tests make a second device of the same
 * name to see what was kept. The fixture installs headless services that collect the messages
 * shown to the user. The MIDI ports named here start closed, and a test opens one with setEnabled
 * (true).
 */
#include "fervaline_DeviceTestSupport.h"
#include "support/fervaline_LogCapture.h"
#include "fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h"
#include "fervaline_engine/playback/devices/fervaline_MidiOutputDeviceInstance.h"
#include "fervaline_engine/utilities/fervaline_DeadMansPedal.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

using namespace fervaline_engine;
using namespace fervaline_test;

namespace
{
    // Bytes run together and messages are separated by a space, so note-off, channel 2, note 64
    // reads 814000.
    juce::String hexOfSent (const std::vector<juce::MidiMessage>& messages)
    {
        juce::StringArray parts;

        for (auto& m : messages)
            parts.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));

        return parts.joinIntoString (" ");
    }

    /** juce::String's 32-bit hash worked out on its own: 31 x h + each code point, wrapping. */
    juce::String expectedDeviceID (const juce::String& text)
    {
        // Unsigned arithmetic wraps at 32 bits by definition. For "ab" the steps give 97, then 31
        // x 97 + 98 = 3105, which is c21 in hex.
        juce::uint32 h = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            h = 31 * h + (juce::uint32) *p;

        juce::String hex;

        // Takes the eight hex digits from the top down, so 3105 first comes out as 00000c21.
        for (int shift = 28; shift >= 0; shift -= 4)
            hex << "0123456789abcdef"[(h >> shift) & 15];

        // Strips the leading zeros but keeps one digit, so a hash of 0 gives "0" and not an empty
        // text.
        while (hex.length() > 1 && hex[0] == '0')
            hex = hex.substring (1);

        return hex;
    }
}

//==============================================================================
class OutputDeviceTest  : public DeviceManagerTest
{
protected:
    void SetUp() override
    {
        DeviceManagerTest::SetUp();
        previousServices = ApplicationServices::setInstance (&services);
        settings();     // the settings file of this test
    }

    void TearDown() override
    {
        ApplicationServices::setInstance (previousServices);
        // This switch is static and shared by all MIDI outputs. A test below turns it off, so it
        // goes back on here for the tests that follow.
        MidiOutputDevice::setSendControllerOffMessages (true);
        DeviceManagerTest::TearDown();
    }

    HeadlessApplicationServices services;
    ApplicationServices* previousServices = nullptr;
    // No inputs, two outputs. The tests decide which of them is made to fail.
    LoopbackMidiPortBackend ports { {}, { "Synth", "Broken" } };
};

// Plays a few notes, asks the device to end them and compares the exact bytes and their order.
TEST_F (OutputDeviceTest, NoteOffsGoOutPerUsedChannelHighestFirst)
{
    struct Case
    {
        const char* what;
        bool controllerOffs;
        int sustain;
        const char* expected;
    };

    // Notes 60 and 64 are held, on channels 1 and 2. The flush ends both notes on both channels,
    // channel 2 before 1 and note 64 (40) before 60 (3c). Then controller 123 (7b) follows, and
    // 121 (79) if enabled. Note 67 does not appear because velocity 0 had already ended it. The
    // sustain value 100 (64 in hex) is set to 0 and back on both channels, although it was sent on
    // channel 1 alone.
    const Case cases[] = {
        { "with reset-all-controllers", true,  0,  "814000 813c00 b17b00 b17900 804000 803c00 b07b00 b07900" },
        { "without it",                 false, 0,  "814000 813c00 b17b00 804000 803c00 b07b00" },
        { "sustain is released and set back", false, 100,
          "814000 813c00 b14000 b14064 b17b00 804000 803c00 b04000 b04064 b07b00" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new device for each case, so that held notes, used channels and the sustain value do
        // not carry over.
        MidiOutputDevice out ("Synth", 0, &ports);
        out.setEnabled (true);
        ASSERT_TRUE (out.isPortOpen());
        MidiOutputDevice::setSendControllerOffMessages (c.controllerOffs);

        out.sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
        out.sendMessageNow (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90));
        out.sendMessageNow (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 90));
        out.sendMessageNow (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 0));      // velocity 0 ends it

        if (c.sustain > 0)
            out.sendMessageNow (juce::MidiMessage::controllerEvent (1, 64, c.sustain));

        // Drops the notes just played from the record, leaving the flush as the only thing
        // compared.
        ports.clearSentMessages();
        // The single byte 0xfd acts as the request to flush. It is not passed on, as the expected
        // texts show.
        out.sendMessageNow (juce::MidiMessage (0xfd));
        EXPECT_EQ (hexOfSent (ports.getSentMessages ("Synth")), c.expected);

        // The sets were emptied: a second flush only has nothing to end.
        ports.clearSentMessages();
        out.sendMessageNow (juce::MidiMessage (0xfd));
        EXPECT_EQ (hexOfSent (ports.getSentMessages ("Synth")), "");
        out.setEnabled (false);
    }
}

TEST_F (OutputDeviceTest, SendMessageNowDropsMetaEventsAndSendsTheRest)
{
    MidiOutputDevice out ("Synth", 0, &ports);
    out.sendMessageNow (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1));    // closed: nothing
    out.setEnabled (true);

    out.sendMessageNow (juce::MidiMessage::tempoMetaEvent (500000));
    out.sendMessageNow (juce::MidiMessage::programChange (3, 5));
    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 };
    out.sendMessageNow (juce::MidiMessage (sysex, (int) sizeof (sysex)));
    // The tempo event is gone and so is the note sent before the port was open. The program change
    // on channel 3 (c205) and the sysex come out unchanged and in order.
    EXPECT_EQ (hexOfSent (ports.getSentMessages ("Synth")), "c205 f07e7f0901f7");
}

TEST_F (OutputDeviceTest, EnablingAFailingPortLeavesItDisabledAndThePedalEmpty)
{
    ports.makeOpeningFail ("Broken");
    // Has to exist before setEnabled, whose log lines are checked below.
    LogCapture log;
    MidiOutputDevice out ("Broken", 1, &ports);
    out.setEnabled (true);

    EXPECT_FALSE (out.isEnabled());
    EXPECT_FALSE (out.isPortOpen());
    // The default "absent" tells a pedal that was written and then emptied from one that was never
    // written.
    EXPECT_EQ (settings().getValue ("deadMansPedal", "absent"), "");
    EXPECT_TRUE (log.contains ("*** ERROR: Failed to open MIDI output Broken")) << log.getLines().joinIntoString ("\n");

    auto shown = services.getShownItems();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].kind, "bubble");
    EXPECT_EQ (shown[0].text, "Couldn't open device");

    auto saved = settings().getXmlValue ("midiout_Broken");
    ASSERT_NE (saved, nullptr);
    // The failed attempt is saved as disabled. The default of -1 would show if the attribute had
    // not been written at all.
    EXPECT_EQ (saved->getIntAttribute ("enabled", -1), 0);

    // The working port: enabled, saved as such, and the pedal is empty again.
    MidiOutputDevice synth ("Synth", 0, &ports);
    synth.setEnabled (true);
    EXPECT_TRUE (synth.isEnabled());
    EXPECT_EQ (settings().getXmlValue ("midiout_Synth")->getIntAttribute ("enabled"), 1);
    EXPECT_EQ (settings().getValue ("deadMansPedal", "absent"), "");
    EXPECT_TRUE (log.contains ("opening MIDI out device:Synth"));
}

TEST_F (OutputDeviceTest, MidiSettingsRoundTripAndGarbageGivesDefaults)
{
    {
        // This device is destroyed at the end of its block, so the next one can get the values
        // from the settings alone.
        MidiOutputDevice out ("Synth", 0, &ports);
        out.setPreDelayMs (15);
        out.setSendingTimecode (true);
        out.setSendingMidiClock (true);
        out.setProgramNameSet ("My Set");
        out.setEnabled (true);
    }

    {
        MidiOutputDevice again ("Synth", 0, &ports);
        EXPECT_TRUE (again.isEnabled());
        EXPECT_EQ (again.getPreDelayMs(), 15);
        // The same delay in seconds: 15 ms is 0.015.
        EXPECT_DOUBLE_EQ (again.getDeviceDelay(), 0.015);
        EXPECT_TRUE (again.isSendingTimecode());
        EXPECT_TRUE (again.isSendingMidiClock());
        EXPECT_EQ (again.getProgramSetName(), "My Set");
    }

    for (auto* garbage : { "<SETTINGS enabled=", "not xml at all", "" })
    {
        SCOPED_TRACE (garbage);
        // Overwrites the stored settings with text that does not parse as XML. The device made
        // next must start from defaults and not keep values from an earlier round.
        settings().setValue ("midiout_Synth", garbage);
        MidiOutputDevice out ("Synth", 0, &ports);
        EXPECT_FALSE (out.isEnabled());
        EXPECT_EQ (out.getPreDelayMs(), 0);
        EXPECT_FALSE (out.isSendingTimecode());
        EXPECT_EQ (out.getProgramSetName(), MidiOutputDevice::getDefaultProgramSetName());
    }

    MidiOutputDevice gs ("Microsoft GS Wavetable SW Synth");
    EXPECT_EQ (gs.getProgramSetName(), "General MIDI");
}

TEST_F (OutputDeviceTest, ChoosingAnotherProgramSetRefreshesEverySelection)
{
    MidiOutputDevice out ("Synth", 0, &ports);
    SelectionManager panel, mixer;

    struct Case { const char* set; int refreshes; };
    // The order matters: the first case changes the set, the second chooses the same one again and
    // must cause no refresh, and the third changes it once more.
    const Case cases[] = { { "My Set", 1 }, { "My Set", 0 }, { "General MIDI", 1 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.set);
        // Counts are taken just before the call, so the comparison sees exactly the refreshes of
        // this one choice, in both managers.
        auto panelCount = panel.getChangeCount(), mixerCount = mixer.getChangeCount();
        out.setProgramNameSet (c.set);
        EXPECT_EQ (panel.getChangeCount(), panelCount + c.refreshes);
        EXPECT_EQ (mixer.getChangeCount(), mixerCount + c.refreshes);
    }
}

TEST_F (OutputDeviceTest, WaveSettingsRoundTripAndReset)
{
    {
        WaveOutputDevice out ("Output 1 + 2", "JACK", 0, 1);
        EXPECT_FALSE (out.isDitheringEnabled());
        out.setDitheringEnabled (true);
        out.setReversed (true);
    }

    WaveOutputDevice again ("Output 1 + 2", "JACK", 0, 1);
    EXPECT_TRUE (again.isDitheringEnabled());
    EXPECT_TRUE (again.isReversed());
    // The whole stored element is compared, so an added or renamed attribute would show here. The
    // key is waveout_ followed by the device name.
    EXPECT_EQ (settings().getXmlValue ("waveout_Output 1 + 2")->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<SETTINGS dithering=\"1\" reversed=\"1\"/>");

    again.resetToDefault();
    EXPECT_FALSE (again.isDitheringEnabled());
    EXPECT_FALSE (again.isReversed());

    // Text that is not XML leaves a wave output at its defaults too.
    settings().setValue ("waveout_Output 3", "<<<");
    WaveOutputDevice broken ("Output 3", "JACK", 2, -1);
    EXPECT_FALSE (broken.isDitheringEnabled());
}

TEST_F (OutputDeviceTest, AliasesUseTheUntranslatedKeyAndIdsAreThe32BitHash)
{
    // A translation must not move the alias key.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: Test\n\"MIDI Output\" = \"Sortie MIDI\"\n", false));

    // Made while the translation is active: the description follows it, the property name does
    // not.
    MidiOutputDevice out ("Synth");
    EXPECT_EQ (out.getAliasPropertyName().name, "MIDI Outputout_Synth_alias");
    EXPECT_EQ (out.getDescription(), "Synth (Sortie MIDI)");
    // The mappings are global, so they are removed before the remaining checks and later tests.
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    out.setAlias ("The synthesiser on the left shelf");
    // getAlias() shows the first 20 characters right after the alias is set, while the settings
    // hold the full text.
    EXPECT_EQ (out.getAlias(), "The synthesiser on t");
    EXPECT_EQ (settings().getValue ("MIDI Outputout_Synth_alias"), "The synthesiser on the left shelf");

    EXPECT_EQ (MidiOutputDevice ("Synth").getAlias(), "The synthesiser on the left shelf") << "read back whole";

    out.setAlias ("Synth");
    EXPECT_EQ (out.getAlias(), "Synth");
    // An alias equal to the device's own name is not stored; its key is removed.
    EXPECT_FALSE (settings().containsKey ("MIDI Outputout_Synth_alias"));

    out.setAlias ("   ");
    EXPECT_EQ (out.getAlias(), "Synth") << "a blank alias shows the name";

    WaveOutputDevice wave ("Output 1 + 2", "JACK", 0, 1);
    EXPECT_EQ (wave.getAliasPropertyName().name, "Wave Audio Outputout_Output 1 + 2_alias");

    // The hashed text is the device name followed directly by its type, with no separator: "Synth"
    // and "MIDI" give "SynthMIDI".
    for (auto [id, text] : { std::pair<juce::String, juce::String> { out.getDeviceID(), "SynthMIDI" },
                             { wave.getDeviceID(), "Output 1 + 2JACK" } })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (id, expectedDeviceID (text));
        EXPECT_EQ (id, id.toLowerCase());
        // 32 bits fill at most eight hex digits, and fewer when leading zeros are dropped.
        EXPECT_LE (id.length(), 8);
    }

    EXPECT_NE (MidiOutputDevice ("Synth").getDeviceID(), MidiOutputDevice ("Synth 2").getDeviceID());
}

TEST_F (OutputDeviceTest, InstancesStartWithTwoBlocksOfDelayOnlyOnAnOpenPort)
{
    MidiOutputDevice out ("Synth", 0, &ports);
    MidiOutputDeviceInstance instance (out, nullptr, nullptr);

    // The port is still closed, so start refuses and prepareToPlay answers with an error text.
    EXPECT_FALSE (instance.start (480, 48000.0));
    EXPECT_EQ (instance.prepareToPlay (false), "Couldn't open the MIDI port");

    out.setEnabled (true);
    struct Case { int blockSize; double rate; double expectedMs; };

    // 480 samples at 48000 Hz last 10 ms, so two blocks give 20. For 256 samples two blocks are
    // about 10.67 ms, expected as 11. A block size and rate of 0 still give 1 ms.
    for (auto c : { Case { 480, 48000.0, 20.0 }, Case { 256, 48000.0, 11.0 }, Case { 0, 0.0, 1.0 } })
    {
        SCOPED_TRACE (c.blockSize);
        EXPECT_TRUE (instance.start (c.blockSize, c.rate));
        EXPECT_EQ (instance.getDelayMs(), c.expectedMs);
    }

    // Note-offs are pending from start and go out once, at prepareToPlay.
    out.sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    // Removes the note-on from the record, so that the comparison below sees the note-offs alone.
    ports.clearSentMessages();
    EXPECT_EQ (instance.prepareToPlay (true), "");
    EXPECT_TRUE (instance.isActive());
    EXPECT_EQ (hexOfSent (ports.getSentMessages ("Synth")), "803c00 b07b00 b07900");
    ports.clearSentMessages();
    // prepareToPlay has used up the pending request, so asking again sends nothing.
    instance.sendPendingNoteOffs();
    EXPECT_EQ (hexOfSent (ports.getSentMessages ("Synth")), "");
}
