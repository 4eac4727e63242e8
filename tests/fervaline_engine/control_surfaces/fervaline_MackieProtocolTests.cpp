/*
 * Checks the Mackie row from its bytes up: tables for MackieProtocol's static conversions come
 * first, then a MackieMCU with or without a MackieXT extender on loopback ports. Each unit has its
 * own ports, but input for any of them enters through the MCU's handleMessageFromUnit with a unit
 * index, and eight channels belong to each index. Output is read from the port of the unit that
 * should show it. Faders and lights are sent at once, LCD text on flushDisplays, and a cache holds
 * back what the unit already shows, so tests reset it to see a full picture.
 */
#include "fervaline_ControlSurfaceTestSupport.h"

#include "fervaline_engine/control_surfaces/types/fervaline_MackieMCU.h"
#include "fervaline_engine/control_surfaces/types/fervaline_MackieProtocol.h"
#include "fervaline_engine/control_surfaces/types/fervaline_MackieXT.h"
#include "fervaline_engine/control_surfaces/fervaline_SurfaceText.h"

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    juce::String hexOf (const std::vector<juce::uint8>& bytes)
    {
        return juce::String::toHexString (bytes.data(), (int) bytes.size());
    }

    juce::String hexOf (const juce::MidiMessage& m)
    {
        return juce::String::toHexString (m.getRawData(), m.getRawDataSize());
    }

    // The result has no space at either end, so a caller building a whole SysEx adds its own
    // before and after it.
    juce::String hexOfText (const juce::String& text)
    {
        return juce::String::toHexString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    }
}

//==============================================================================
TEST (MackieProtocolTest, IncomingFadersAndPotsReadAsTheTablesSay)
{
    struct Fader { int lsb, msb; float position; };
    // The two 7-bit halves make lsb + 128 x msb, and 16240 already counts as the top: 8120 is 56 +
    // 128 x 63 and reads as 0.5. The largest possible value, 16383, is held at 1.
    const Fader faders[] = {
        { 0, 0, 0.0f },
        { 8120 & 0x7f, 8120 >> 7, 0.5f },
        { 16240 & 0x7f, 16240 >> 7, 1.0f },
        { 16300 & 0x7f, 16300 >> 7, 1.0f },     // the top 143 steps all mean the top
        { 0x7f, 0x7f, 1.0f },
    };

    for (auto& f : faders)
        EXPECT_FLOAT_EQ (MackieProtocol::faderPositionOf (f.lsb, f.msb), f.position) << f.lsb + f.msb * 128;

    struct Pot { int value; float delta; };
    // A step is 0.02, the low four bits are the number of steps and 0x40 turns the direction: 0x4f
    // is -15 x 0.02 = -0.3. 0x30 has none of the low four bits set and moves nothing.
    const Pot pots[] = { { 0x01, 0.02f }, { 0x0f, 0.3f }, { 0x41, -0.02f }, { 0x4f, -0.3f }, { 0x30, 0.0f } };

    for (auto& p : pots)
        EXPECT_NEAR (MackieProtocol::potDeltaOf (p.value), p.delta, 1.0e-6f) << p.value;
}

TEST (MackieProtocolTest, OutgoingBytesFollowTheTables)
{
    struct Case { const char* what; std::vector<juce::uint8> bytes; const char* hex; };
    // Outgoing faders use the full 16383, unlike incoming ones: 0.5 is 8191.5, cut to 8191, which
    // is 7f 3f. Rings are 6 + 5 x value, held within 1 and 11. Timecode counts its controllers
    // down from 0x49 at the left to 0x40, and a character it cannot show becomes a blank. Letters
    // on the assignment display are sent as their capital less 0x40, so 'A' is 01 and 'u' is 0x15.
    const Case cases[] = {
        { "light on",       MackieProtocol::light (0x5e, true),                    "90 5e 7f" },
        { "light off",      MackieProtocol::light (0x08, false),                   "90 08 00" },
        { "fader top",      MackieProtocol::fader (0, MackieProtocol::toFaderValue (1.0f)),   "e0 7f 7f" },
        { "fader half",     MackieProtocol::fader (7, MackieProtocol::toFaderValue (0.5f)),   "e7 7f 3f" },
        { "master",         MackieProtocol::fader (8, MackieProtocol::toFaderValue (-3.0f)),  "e8 00 00" },
        { "ring left",      MackieProtocol::ring (0, MackieProtocol::toRingValue (-1.0f)),    "b0 30 01" },
        { "ring centre",    MackieProtocol::ring (3, MackieProtocol::toRingValue (0.0f)),     "b0 33 06" },
        { "ring right",     MackieProtocol::ring (7, MackieProtocol::toRingValue (4.0f)),     "b0 37 0b" },
        { "meter",          MackieProtocol::meter (5, 13),                         "d0 5d" },
        { "timecode",       MackieProtocol::timecodeCharacter (0, '7'),            "b0 49 37" },
        { "timecode blank", MackieProtocol::timecodeCharacter (9, ':'),            "b0 40 20" },
        { "assignment",     MackieProtocol::assignmentDisplay ('A', 'u'),          "b0 4b 01 b0 4a 15" },
        { "lcd",            MackieProtocol::lcdText (0x15, 57, "ab", 2),           "f0 00 00 66 15 12 39 61 62 f7" },
        { "meter mode",     MackieProtocol::stripMeterMode (0x14, 2, true),        "f0 00 00 66 14 20 02 03 f7" },
        { "offline",        MackieProtocol::offline (0x14),                        "f0 00 00 66 14 08 00 f7" },
    };

    for (auto& c : cases)
        EXPECT_EQ (hexOf (c.bytes), c.hex) << c.what;

    auto on = MackieProtocol::signalMeters (0x15, true);
    // Switching on takes three messages for each of the 8 strips, so the last three, from index 21
    // on, belong to strip 7. Switching off takes one per strip.
    ASSERT_EQ (on.size(), 24u);
    EXPECT_EQ (hexOf (on[21]), "f0 00 00 66 15 20 07 03 f7");
    EXPECT_EQ (hexOf (on[22]), "f0 00 00 66 15 21 00 f7");
    // Strip 7 in the high half and level 15 in the low one.
    EXPECT_EQ (hexOf (on[23]), "d0 7f");
    EXPECT_EQ (MackieProtocol::signalMeters (0x15, false).size(), 8u);
}

TEST (MackieProtocolTest, TimecodeAndLevelTexts)
{
    // The display has ten places. Bars and beats take three and two of them, then come two blanks
    // and three digits; the other forms take hours, minutes and seconds, and end in either a blank
    // with two digits or in three digits.
    EXPECT_EQ (MackieProtocol::formatTimecode (12, 3, 0, 0, true, false),   " 1203  000");
    EXPECT_EQ (MackieProtocol::formatTimecode (1, 2, 3, 4, false, true),    " 010203 04");
    EXPECT_EQ (MackieProtocol::formatTimecode (1, 2, 3, 45, false, false),  " 010203045");
    // A bar number too long for its places must not lengthen the text, since the characters are
    // sent to ten fixed controllers.
    EXPECT_EQ (MackieProtocol::formatTimecode (123456, 3, 0, 0, true, false).length(), 10);

    EXPECT_EQ (MackieProtocol::auxLevelText (1.0f), "+6.0 dB");
    EXPECT_EQ (MackieProtocol::auxLevelText (0.0f), "-INF dB");
    EXPECT_EQ (MackieProtocol::auxLevelText (-1000.0f), "-INF dB");
    // The texts fit 20 x ln (position) + 6: for 0.5 that is -13.86 + 6 = -7.86, rounded to -7.9,
    // and for 1 it is +6. A position of 0 or below has no logarithm and reads as -INF.
    EXPECT_EQ (MackieProtocol::auxLevelText (0.5f), "-7.9 dB");
}

//==============================================================================
/** The program's row of Mackie units on loopback ports: the MCU on "McuOut", its extender (when
    the test asks for one) on "XtOut", each with an input of its own, over an Edit of tracks. */
class MackieRowTest  : public ControlSurfaceTest
{
protected:
    void SetUp() override
    {
        ControlSurfaceTest::SetUp();
        // The types have to be in place before startRow initialises the manager, which makes its
        // controllers from them.
        manager->setMackieTypes (MackieMCU::createTypes (*manager));

        ports.addPort ("McuOut", false);
        ports.addPort ("XtOut", false);
        ports.addPort ("McuIn", true);
        ports.addPort ("XtIn", true);
        // Each port gets an enabled device of the same name, because the controllers choose their
        // ports by device name.
        devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("McuOut", 1, &ports))->setEnabled (true);
        devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("XtOut", 2, &ports))->setEnabled (true);
        devices->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> ("McuIn", 1, &ports))->setEnabled (true);
        devices->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> ("XtIn", 2, &ports))->setEnabled (true);
    }

    /** Starts the row and waits until the MCU has settled; the ports' messages are cleared. */
    void startRow (int xtCount, const juce::String& xtIndices, const juce::StringArray& trackNames = {})
    {
        // Both settings have to be written before initialise(), when the row's controllers are
        // made from them.
        GlobalFunctions::setSettingValue (SettingKeys::xtCount, xtCount);
        GlobalFunctions::setSettingValue (SettingKeys::xtIndices, xtIndices);
        manager->initialise();
        openSurfaceEdit (SurfaceTestEdit().withTracks (16).withNames (trackNames).toXml());

        // The MCU's controller comes first in the manager's list and the extender's after it,
        // whatever order the units stand in.
        auto* mcuController = manager->getControllers()[0];
        mcuController->setBackChannelDevice ("McuOut");
        mcuController->setMidiInputDevice ("McuIn");

        if (xtCount > 0)
        {
            manager->getControllers()[1]->setBackChannelDevice ("XtOut");
            manager->getControllers()[1]->setMidiInputDevice ("XtIn");
        }

        // The MCU is set up once its settling time is over. A test that began earlier would find
        // the set-up messages among its own.
        ASSERT_TRUE (pumpUntil ([this] { return ! mcu().isSettling(); }));
        pumpFor (50);
        // Sends the LCD text left over from the start, so that the clear below leaves a row with
        // nothing waiting.
        mcu().flushDisplays();
        ports.clearSentMessages();
    }

    MackieMCU& mcu() const      { return *dynamic_cast<MackieMCU*> (manager->getControllers()[0]->getSurface()); }

    // The position is the place in the manager's list, not the unit's index: with the indices "1
    // 0" the extender at position 1 is unit 0. Gives null when there is no such controller or it
    // is not an extender.
    MackieXT* extender (int position) const
    {
        auto* c = manager->getControllers()[position];
        return c != nullptr ? dynamic_cast<MackieXT*> (c->getSurface()) : nullptr;
    }

    juce::StringArray sentTo (const juce::String& port) const
    {
        juce::StringArray hex;

        for (auto& m : ports.getSentMessages (port))
            hex.add (hexOf (m));

        return hex;
    }

    static juce::MidiMessage bytes (std::initializer_list<juce::uint8> b)
    {
        std::vector<juce::uint8> v (b);
        return juce::MidiMessage (v.data(), (int) v.size());
    }

    float volumeOf (int track) const    { return audioTrack (track)->getVolumeAndPanFilter()->getVolume(); }

    /** What the unit's LCD shows after the LCD messages the port has had since the last clear
        (blanks where none wrote). */
    juce::String lcdOf (const juce::String& port) const
    {
        std::string lcd (112, ' ');

        for (auto& m : ports.getSentMessages (port))
        {
            const auto* d = m.getRawData();
            const int n = m.getRawDataSize();

            // The unit's model byte, d[4], is not looked at, since the port already tells which
            // unit it is. The loop leaves out the closing f7 and stops at the end of the LCD.
            if (n >= 8 && d[0] == 0xf0 && d[3] == 0x66 && d[5] == 0x12)
                for (int i = 7; i < n - 1 && d[6] + i - 7 < 112; ++i)
                    lcd[(size_t) (d[6] + i - 7)] = (char) d[i];
        }

        return juce::String (lcd);
    }
};

TEST_F (MackieRowTest, AFaderMoveIsEchoedAndMovesTheTrackAndSmallMovesBackAreNotSent)
{
    startRow (0, "0 1 2 3");

    // 8120 of 16240: half way.
    mcu().handleMessageFromUnit (0, bytes ({ 0xe0, 8120 & 0x7f, 8120 >> 7 }));
    // No messages are pumped before this line, so the track has to follow within the call itself.
    EXPECT_NEAR (volumeOf (0), 0.5f, 1.0e-4f);
    auto sent = sentTo ("McuOut");
    ASSERT_FALSE (sent.isEmpty());
    // The echo is the very bytes that came in, and it goes out ahead of anything the Edit's change
    // may cause.
    EXPECT_EQ (sent[0], "e0 38 3f");

    // The Edit's fader comes back to where the hand put it: the motor is left alone (the ring
    // of the strip's pan may be sent again, rings always are).
    ports.clearSentMessages();
    pumpFor (100);
    // Converting 0.5 again would give 8191, which is 71 steps from the 8120 the hand left. The
    // surface has to know that both mean the same position, or the motor would pull at the fader.
    mcu().moveFader (0, volumeOf (0));

    for (auto& m : sentTo ("McuOut"))
        EXPECT_FALSE (m.startsWith ("e0")) << m;

    // From the Edit: a move of fewer than 3 steps from what the unit shows is not sent.
    struct Case { float position; bool sent; };
    // Steps are counted from the last value sent, not the last one asked for: 4097 is 2 from 4095
    // and held back, 4098 is 3 from it and sent, and 4096 is then 2 from 4098. The added halves
    // keep the cut to a whole number away from its edge.
    const Case cases[] = {
        { 0.25f, true },                                // 4095
        { 4097.0f / 16383.0f, false },                  // 2 steps
        { 4098.5f / 16383.0f, true },                   // 3 steps
        { 4096.5f / 16383.0f, false },
    };

    for (auto& c : cases)
    {
        ports.clearSentMessages();
        mcu().moveFader (1, c.position);
        EXPECT_EQ (sentTo ("McuOut").size(), c.sent ? 1 : 0) << c.position;
    }

    // A burst of echoes: each goes back once, and the track ends where the last one put it.
    ports.clearSentMessages();

    // The low half changes with every message, so no two in a row are alike and none may be
    // dropped as a repeat. Nothing is pumped meanwhile, so the count below is that of the direct
    // answers.
    for (int v = 0; v < 500; ++v)
        mcu().handleMessageFromUnit (0, bytes ({ 0xe2, (juce::uint8) (v & 0x7f), (juce::uint8) (v * 16 >> 7) }));

    sent = sentTo ("McuOut");
    EXPECT_EQ (sent.size(), 500);
    // 499 gives 0x73 as its low half, and 499 x 16 / 128 gives 0x3e as its high one.
    EXPECT_EQ (sent[499], hexOf (bytes ({ 0xe2, 499 & 0x7f, 499 * 16 >> 7 })));
}

TEST_F (MackieRowTest, VPotsAndFlipTurnPanAndVolume)
{
    startRow (0, "0 1 2 3");

    // Controller 0x10 is the V-Pot of strip 0, and its turns add to the pan the track has at the
    // time: 0.3, then 0.28.
    mcu().handleMessageFromUnit (0, bytes ({ 0xb0, 0x10, 0x0f }));     // +0.3
    EXPECT_NEAR (audioTrack (0)->getVolumeAndPanFilter()->getPan(), 0.3f, 1.0e-4f);
    mcu().handleMessageFromUnit (0, bytes ({ 0xb0, 0x10, 0x41 }));     // -0.02
    EXPECT_NEAR (audioTrack (0)->getVolumeAndPanFilter()->getPan(), 0.28f, 1.0e-4f);

    // Pressing the V-Pot centres it.
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x20, 0x7f }));
    EXPECT_NEAR (audioTrack (0)->getVolumeAndPanFilter()->getPan(), 0.0f, 1.0e-4f);

    // Flipped, the ring shows the volume and the pot turns it: +0.3 of the ring's -1..1 is
    // +0.15 of the fader.
    const auto before = volumeOf (1);
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x32, 0x7f }));
    ASSERT_TRUE (mcu().isFlipped());
    EXPECT_TRUE (sentTo ("McuOut").contains ("90 32 7f"));
    mcu().handleMessageFromUnit (0, bytes ({ 0xb0, 0x11, 0x0f }));
    // The volume is compared with its value before the flip, which shows as well that flipping by
    // itself moves nothing.
    EXPECT_NEAR (volumeOf (1), before + 0.15f, 1.0e-4f);
}

TEST_F (MackieRowTest, RewindPressedTwiceWithin300msJumpsToTheSelectionStart)
{
    startRow (0, "0 1 2 3");
    juce::uint32 now = 10000;
    // The lambda holds a reference to now, so changing the variable moves the surface's clock and
    // the test need not wait.
    mcu().setClockForTesting ([&] { return now; });

    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x5b, 0x7f }));
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x5b, 0x00 }));
    EXPECT_EQ (sentTo ("McuOut").joinIntoString (","), "90 5b 7f,90 5b 00");

    ports.clearSentMessages();
    // The clock is at 10299, one millisecond inside the limit.
    now += 299;
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x5b, 0x7f }));
    EXPECT_TRUE (sentTo ("McuOut").isEmpty()) << "the second press jumps and does not light the button";

    // A press 300 ms after the last counted one rewinds again.
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x5b, 0x00 }));
    ports.clearSentMessages();
    // The clock is at 10600, 301 ms after the press at 10299 and so past the limit.
    now += 301;
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x5b, 0x7f }));
    EXPECT_EQ (sentTo ("McuOut").joinIntoString (","), "90 5b 7f");
}

TEST_F (MackieRowTest, AnExtenderLeftOfTheMcuShowsTheFirstEightChannels)
{
    // Entry n of the indices is the unit index of controller n: "1 0" puts the MCU at unit 1 and
    // the extender at unit 0, where the first eight channels are.
    startRow (1, "1 0", { "Kick", "Snare", "Hat", "Tom", "Ride", "Crash", "Bass", "Keys", "Vox" });
    ASSERT_EQ (extender (1)->getUnitIndex(), 0);
    ASSERT_EQ (mcu().getUnitIndex(), 1);
    EXPECT_EQ (mcu().numFaderChannels, 16);

    // Everything sent again: each unit gets its whole LCD, names centred per strip.
    mcu().resetCachedState();
    mcu().faderBankChanged (0, { "Kick", "Snare", "Hat", "Tom", "Ride", "Crash", "Bass", "Keys", "Vox" });
    mcu().flushDisplays();

    const juce::String blankLine = juce::String::repeatedString (" ", 56);
    const juce::String xtLine = " Kick  Snare   Hat    Tom    Ride  Crash   Bass   Keys  ";
    // Channel 8, "Vox", is the first strip of the MCU. The other strips have no name, and their
    // blanks are sent as well because the cache is empty.
    const juce::String mcuLine = juce::String (" Vox  ").paddedRight (' ', 56);
    auto xt = sentTo ("XtOut");
    auto own = sentTo ("McuOut");
    // 0x15 is the extender's model byte and 0x14 the MCU's. After the reset the whole LCD goes out
    // as one message of 112 characters from position 0.
    EXPECT_TRUE (xt.contains ("f0 00 00 66 15 12 00 " + hexOfText (xtLine + blankLine) + " f7")) << xt.joinIntoString ("\n");
    EXPECT_TRUE (own.contains ("f0 00 00 66 14 12 00 " + hexOfText (mcuLine + blankLine) + " f7")) << own.joinIntoString ("\n");

    ports.clearSentMessages();
    mcu().moveFader (0, 1.0f);
    mcu().moveFader (8, 1.0f);
    // Both ports get the same bytes because a fader message carries the strip within its unit:
    // channel 8 is 8 - 8 = strip 0 of the MCU.
    EXPECT_EQ (sentTo ("XtOut").joinIntoString (","), "e0 7f 7f");
    EXPECT_EQ (sentTo ("McuOut").joinIntoString (","), "e0 7f 7f");

    // What the extender's unit sends comes in on its own channels: its fader 1 is track 1.
    mcu().handleMessageFromUnit (0, bytes ({ 0xe0, 8120 & 0x7f, 8120 >> 7 }));
    EXPECT_NEAR (volumeOf (0), 0.5f, 1.0e-4f);
    EXPECT_TRUE (sentTo ("XtOut").contains ("e0 38 3f"));
    // The same fader number from unit 1 means channel 1 x 8 + 0 = 8.
    mcu().handleMessageFromUnit (1, bytes ({ 0xe0, 0, 0 }));
    EXPECT_NEAR (volumeOf (8), 0.0f, 1.0e-4f);
}

TEST_F (MackieRowTest, AuxModeStartsAtTheFirstSendOfEachTrack)
{
    startRow (0, "0 1 2 3");
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x29, 0x7f }));
    EXPECT_EQ (mcu().getAssignmentMode(), 2);
    // Bank -1 stands for the first send of each track in place of a bus with a fixed number.
    EXPECT_EQ (manager->getControllers()[0]->getAuxBank(), -1);

    auto sent = sentTo ("McuOut");
    EXPECT_TRUE (sent.contains ("b0 4b 01 b0 4a 15")) << sent.joinIntoString ("\n");     // "Au"
    EXPECT_TRUE (sent.contains ("90 29 7f"));
    EXPECT_TRUE (sent.contains ("90 28 00"));

    // Along the bank, then back into aux mode: "Au" again.
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x2d, 0x7f }));
    // One step along from -1 is bank 0.
    EXPECT_EQ (manager->getControllers()[0]->getAuxBank(), 0);
    // Aux mode has to be left and entered again, as it is the entering that sets the bank back to
    // -1. The messages are then cleared, so the "Au" found below is a new one.
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x28, 0x7f }));
    ports.clearSentMessages();
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x29, 0x7f }));
    EXPECT_EQ (manager->getControllers()[0]->getAuxBank(), -1);
    EXPECT_TRUE (sentTo ("McuOut").contains ("b0 4b 01 b0 4a 15"));
}

TEST_F (MackieRowTest, TheBankStartShowsAWhileAndAMovedSendShowsItsLevelUntilTheNamesComeBack)
{
    startRow (0, "0 1 2 3");

    // The bank one channel on: "02" on the assignment display, then "pn" again after 1.5 s.
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x31, 0x7f }));
    // The number counts from 1, so a start at channel 1 shows as "02". Digits go out as their
    // plain codes, 30 and 32, unlike letters.
    EXPECT_TRUE (sentTo ("McuOut").contains ("b0 4b 30 b0 4a 32")) << sentTo ("McuOut").joinIntoString ("\n");
    ports.clearSentMessages();
    // The wait ends as soon as "pn" is seen; the 5000 ms leave room for a slow machine over the
    // 1.5 s.
    ASSERT_TRUE (pumpUntil ([this] { return sentTo ("McuOut").contains ("b0 4b 10 b0 4a 0e"); }, 5000));
    // Goes back one channel, so that strip 2 is channel 2 again in the steps below.
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x30, 0x7f }));

    // Aux mode: a send's name on line 2; turned by hand, its level instead until restored.
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x29, 0x7f }));
    // With the cache emptied and the port cleared, the next flush sends all that the LCD should
    // hold, and lcdOf can rebuild it from nothing.
    mcu().resetCachedState();
    ports.clearSentMessages();
    mcu().moveAux (2, "Verb", 0.5f);
    mcu().flushDisplays();
    // Strip 2 starts at column 14, and six of its seven columns carry text.
    EXPECT_EQ (lcdOf ("McuOut").substring (56 + 14, 56 + 20), " Verb ");

    // The turn has to come before moveAux: it marks the send as moved by hand, and the same call
    // then shows a level where it showed the name before.
    mcu().handleMessageFromUnit (0, bytes ({ 0xb0, 0x12, 0x01 }));
    mcu().moveAux (2, "Verb", 0.6f);
    mcu().flushDisplays();
    // 0.6 reads as "-4.2 dB", seven characters, and the strip's six cut it to "-4.2 d".
    EXPECT_EQ (lcdOf ("McuOut").substring (56 + 14, 56 + 20), "-4.2 d");

    mcu().restoreAuxNames();
    mcu().flushDisplays();
    EXPECT_EQ (lcdOf ("McuOut").substring (56 + 14, 56 + 20), " Verb ");
}

TEST_F (MackieRowTest, HeldAndModeButtonsLightAndShowWhatTheyDo)
{
    startRow (0, "0 1 2 3");

    // While 0x34 is held the load shows (none here: "00"); released, the mode comes back.
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x34, 0x7f }));
    EXPECT_EQ (sentTo ("McuOut").joinIntoString (","), "b0 4b 30 b0 4a 30");
    ports.clearSentMessages();
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x34, 0x00 }));
    EXPECT_EQ (sentTo ("McuOut").joinIntoString (","), "b0 4b 10 b0 4a 0e");

    // Zoom and select exclude each other.
    ports.clearSentMessages();
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x64, 0x7f }));
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x33, 0x7f }));
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x64, 0x7f }));
    // Each press lights its own button first and then darkens the other. Pressing 0x64 again
    // brings it back, and no releases are needed in between.
    EXPECT_EQ (sentTo ("McuOut").joinIntoString (","), "90 64 7f,90 33 00,90 33 7f,90 64 00,90 64 7f,90 33 00");

    // Markers mode: a marker's number on line 1 and its label on line 2, the ring centred.
    mcu().handleMessageFromUnit (0, bytes ({ 0x90, 0x2b, 0x7f }));
    ASSERT_EQ (mcu().getAssignmentMode(), 3);
    mcu().resetCachedState();
    ports.clearSentMessages();
    MarkerSetting marker;
    marker.number = 12;
    // The 32 is the limit for the copy into the marker's fixed-size label.
    SurfaceText::copyLabel (marker.label, 32, "Chorus");
    mcu().markerChanged (1, marker);
    mcu().flushDisplays();
    // Marker texts start at the strip's left edge, where track and send names are centred. Strip 1
    // covers columns 7 to 12.
    EXPECT_EQ (lcdOf ("McuOut").substring (7, 13), "12    ");
    EXPECT_EQ (lcdOf ("McuOut").substring (56 + 7, 56 + 13), "Chorus");
    EXPECT_TRUE (sentTo ("McuOut").contains ("b0 31 06"));

    // Clearing has to write blanks over both lines; lcdOf still holds the earlier text, so
    // leftovers would show.
    mcu().clearMarker (1);
    mcu().flushDisplays();
    EXPECT_EQ (lcdOf ("McuOut").substring (7, 13), "      ");
    EXPECT_EQ (lcdOf ("McuOut").substring (56 + 7, 56 + 13), "      ");
}

TEST_F (MackieRowTest, OneChangedCharacterIsOneShortMessageAndNoByteLeavesSevenBits)
{
    startRow (0, "0 1 2 3", { juce::String::fromUTF8 ("\xc3\x84"), "B" });

    mcu().faderBankChanged (0, { juce::String::fromUTF8 ("\xc3\x84"), "B" });
    mcu().flushDisplays();
    ports.clearSentMessages();

    mcu().setDisplay (0, "X", 0);
    mcu().flushDisplays();
    // A single character, 58, at position 0: the rest of the strip is unchanged and stays out of
    // the message.
    EXPECT_EQ (sentTo ("McuOut").joinIntoString (","), "f0 00 00 66 14 12 00 58 f7");

    // Nothing changed: nothing sent.
    ports.clearSentMessages();
    mcu().setDisplay (0, "X", 0);
    mcu().flushDisplays();
    EXPECT_TRUE (sentTo ("McuOut").isEmpty());

    // A track named "Ä" everywhere it shows: no SysEx carries a byte of 0x80 or more inside.
    mcu().initialiseDevice (true);
    ASSERT_TRUE (pumpUntil ([this] { return ! mcu().isSettling(); }));
    mcu().faderBankChanged (0, { juce::String::fromUTF8 ("\xc3\x84"), "B" });
    // The letter takes two bytes in UTF-8 and the sign on the second line three, each of them 0x80
    // or above, so raw copying of either would be caught.
    mcu().setDisplay (0, juce::String::fromUTF8 ("\xc3\x84\xc3\x84\xc3\x84"), juce::String::fromUTF8 ("\xe2\x82\xac"));
    mcu().flushDisplays();
    int numSysEx = 0;

    for (auto& m : ports.getSentMessages ("McuOut"))
    {
        if (! m.isSysEx())
            continue;

        ++numSysEx;
        const auto* d = m.getRawData();

        // The first and last bytes are f0 and f7 themselves, the two that may be above 0x7f.
        for (int i = 1; i < m.getRawDataSize() - 1; ++i)
            ASSERT_LT (d[i], 0x80) << hexOf (m);
    }

    // Without this the test would pass if no SysEx had gone out at all.
    EXPECT_GT (numSysEx, 0);
}

TEST_F (MackieRowTest, TheOnlineReportNeverHoldsUpTheMessageThread)
{
    startRow (0, "0 1 2 3");
    double longest = 0.0;

    for (int i = 0; i < 20; ++i)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        mcu().handleMessageFromUnit (0, bytes ({ 0xf0, 0x00, 0x00, 0x66, 0x14, 0x01, 0x00, 0xf7 }));
        // The longest single call is kept, since one slow answer among quick ones would be lost in
        // an average.
        longest = juce::jmax (longest, juce::Time::getMillisecondCounterHiRes() - start);
        pumpFor (5);
    }

    EXPECT_LT (longest, 20.0);
    // startRow had waited for settling to end, so the reports have started it again. The set-up
    // waits for them to stop and does not run inside the call.
    ASSERT_TRUE (mcu().isSettling());

    // Once the reports stop, the unit is set up: the banner, then pan mode with its light.
    ports.clearSentMessages();
    ASSERT_TRUE (pumpUntil ([this] { return ! mcu().isSettling(); }));
    pumpFor (30);
    auto sent = sentTo ("McuOut");
    EXPECT_TRUE (sent.contains ("90 28 7f")) << sent.joinIntoString ("\n");
    EXPECT_TRUE (sent.contains ("b0 4b 10 b0 4a 0e"));     // "pn"
    EXPECT_TRUE (sent.contains ("f0 00 00 66 14 21 00 f7"));
}

TEST_F (MackieRowTest, TimecodeSendsOnlyTheCharactersThatChange)
{
    startRow (0, "0 1 2 3");
    mcu().resetCachedState();
    mcu().timecodeChanged (0, 0, 0, 0, false, false);
    // The second reset makes the surface forget the zeros just shown, so the next call has to send
    // all ten characters, including those that are zero in both.
    mcu().resetCachedState();
    ports.clearSentMessages();

    mcu().timecodeChanged (12, 3, 0, 0, true, false);
    auto sent = sentTo ("McuOut");
    // " 1203  000": the leftmost character on controller 0x49.
    EXPECT_EQ (sent.joinIntoString (","), "b0 49 20,b0 48 31,b0 47 32,b0 46 30,b0 45 33,b0 44 20,b0 43 20,b0 42 30,b0 41 30,b0 40 30,"
                                          "90 71 00,90 72 7f");

    ports.clearSentMessages();
    mcu().timecodeChanged (12, 4, 0, 0, true, false);
    // The beat's last digit is the fifth character, on controller 0x49 - 4 = 0x45. The two lights
    // of the time format have not changed and are held back as well.
    EXPECT_EQ (sentTo ("McuOut").joinIntoString (","), "b0 45 34");
}

TEST_F (MackieRowTest, BadInputIsDroppedAndTheRowStaysWithinItsCaches)
{
    startRow (0, "0 1 2 3");
    const auto before = volumeOf (0);

    // Faders come on pitch bend channels 1 to 9 (e0 to e8) and buttons and pots on channel 1, so
    // the first three rows look right but for their channel.
    const juce::MidiMessage bad[] = {
        bytes ({ 0xe9, 0x7f, 0x7f }),                   // pitch bend on channel 10
        bytes ({ 0x91, 0x5e, 0x7f }),                   // play on channel 2
        bytes ({ 0xb3, 0x10, 0x0f }),
        bytes ({ 0xf0, 0x00, 0x00, 0x66, 0xf7 }),       // SysEx shorter than its header
        bytes ({ 0xf0, 0xf7 }),
        juce::MidiMessage (0x7f, 0x7f, 0.0),             // running status: a data byte first
    };

    for (auto& m : bad)
        mcu().handleMessageFromUnit (0, m);

    // No unit at index 2 (nor 7 nor -1): dropped.
    mcu().handleMessageFromUnit (2, bytes ({ 0xe0, 0x7f, 0x7f }));
    mcu().handleMessageFromUnit (7, bytes ({ 0xe0, 0x7f, 0x7f }));
    // A negative index has to be caught too, as the channel is worked out as index x 8 + strip.
    mcu().handleMessageFromUnit (-1, bytes ({ 0xe0, 0x7f, 0x7f }));

    EXPECT_FLOAT_EQ (volumeOf (0), before);
    EXPECT_TRUE (sentTo ("McuOut").isEmpty()) << sentTo ("McuOut").joinIntoString ("\n");

    // Channels past the row's 32 reach no cache.
    ports.clearSentMessages();
    mcu().moveFader (40, 1.0f);
    mcu().channelLevelChanged (-1, 1.0f);
    // Channels run from 0 to 31 for four units of eight, so 32 is the first one outside.
    mcu().trackRecordEnabled (32, true);
    mcu().setDisplaySegment (5, 0, 0, "x");
    mcu().flushDisplays();
    EXPECT_TRUE (sentTo ("McuOut").isEmpty());
}

TEST_F (MackieRowTest, AHandEditedExtenderCountStopsAtThreeAndAnExtenderWithoutAPortGetsNothing)
{
    // startRow is not used here, as it would give the first extender a port.
    GlobalFunctions::setSettingValue (SettingKeys::xtCount, 5);
    manager->initialise();
    openSurfaceEdit (SurfaceTestEdit().withTracks (40).toXml());
    EXPECT_EQ (mcu().getExtenders().size(), 3);
    // Three extenders and the MCU make 4 x 8 = 32 channels. The Edit has 40 tracks, so each
    // channel has one to show.
    EXPECT_EQ (mcu().numFaderChannels, 32);

    manager->getControllers()[0]->setBackChannelDevice ("McuOut");
    manager->getControllers()[0]->setMidiInputDevice ("McuIn");
    ASSERT_TRUE (pumpUntil ([this] { return ! mcu().isSettling(); }));
    pumpFor (30);
    ports.clearSentMessages();

    // Units 1-3 have no ports: what they would show goes nowhere, and the MCU's unit keeps its own.
    for (int c = 0; c < 32; ++c)
        mcu().moveFader (c, 1.0f);

    mcu().flushDisplays();
    // Of the 32 faders just the MCU's own 8 reach its port. More would mean that the extenders'
    // messages had fallen through to it.
    EXPECT_EQ (sentTo ("McuOut").size(), 8);
    EXPECT_TRUE (sentTo ("XtOut").isEmpty());
}

} // namespace fervaline_test
