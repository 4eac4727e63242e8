/*
 * Checks how the manager's extender count shapes a Mackie setup, and what an extender sends to its
 * own unit. The fixture only installs the Mackie types; each test calls initialise() itself, so
 * settings can be written before any surface exists. The MCU is controller 0 and its extenders
 * follow it in the manager's list, an order the two accessors depend on. Sent MIDI is read back
 * from the recorded ports and compared as hex text.
 */
#include "fervaline_ControlSurfaceTestSupport.h"

#include "fervaline_engine/control_surfaces/types/fervaline_MackieMCU.h"
#include "fervaline_engine/control_surfaces/types/fervaline_MackieXT.h"

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** The controller manager with the Mackie types installed, as the program starts it. */
class MackieSurfaceTest  : public ControlSurfaceTest
{
protected:
    void SetUp() override
    {
        ControlSurfaceTest::SetUp();
        manager->setMackieTypes (MackieMCU::createTypes (*manager));
    }

    MackieMCU& mcu() const      { return *dynamic_cast<MackieMCU*> (manager->getControllers()[0]->getSurface()); }

    // The position counts in the manager's whole list: the first extender is at 1 while the MCU is
    // present and moves to 0 once the MCU is deleted. A surface of another type gives null.
    MackieXT* extender (int position) const
    {
        auto* c = manager->getControllers()[position];
        return c != nullptr ? dynamic_cast<MackieXT*> (c->getSurface()) : nullptr;
    }

    // Grouping is left at its default of one byte, so a note-on reads "90 00 00", with spaces.
    static juce::String hexOf (const juce::MidiMessage& m)
    {
        return juce::String::toHexString (m.getRawData(), m.getRawDataSize());
    }
};

//==============================================================================
TEST_F (MackieSurfaceTest, TheExtenderCountMakesExtendersThatWidenTheMcuBanks)
{
    GlobalFunctions::setSettingValue (SettingKeys::xtCount, 1);
    GlobalFunctions::setSettingValue (SettingKeys::xtIndices, "2 1 0 3");
    manager->initialise();

    ASSERT_EQ (manager->getAllControllerNames().joinIntoString (","), "Mackie Control Universal,Mackie Control Universal XT #1");
    ASSERT_NE (extender (1), nullptr);
    EXPECT_EQ (extender (1)->getMCU(), &mcu());
    EXPECT_TRUE (extender (1)->needsMidiInput && extender (1)->needsMidiBackChannel);
    EXPECT_EQ (extender (1)->numFaderChannels, 0);

    struct Case { int count; int channels; const char* units; };
    // Each unit brings 8 channels, the MCU included: 3 extenders give 8 * (3 + 1) = 32. The count
    // rises and then drops to 0, so extenders are both added and removed.
    const Case cases[] = {
        { 1, 16, "1 0" },           // "2 1 0 3" less the 2 and 3: the extender stands left of the MCU
        { 3, 32, "2 1 0 3" },
        { 0, 8,  "0" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.count);
        manager->setXTCount (c.count);
        EXPECT_EQ (manager->getXTCount(), c.count);
        EXPECT_EQ (mcu().getExtenders().size(), c.count);
        EXPECT_EQ (mcu().numFaderChannels, c.channels);
        EXPECT_EQ (mcu().numParameterControls, c.channels);
        EXPECT_EQ (mcu().numMarkerSlots, c.channels);

        // The MCU's index goes in first, then the extenders' in list order, so "1 0" puts the MCU
        // at 1 and its extender at 0.
        juce::StringArray units { juce::String (mcu().getUnitIndex()) };

        for (int i = 1; i <= c.count; ++i)
            units.add (juce::String (extender (i)->getUnitIndex()));

        EXPECT_EQ (units.joinIntoString (" "), c.units);
    }

    // The MCU may go first: its extender then stands alone and drops what its unit sends.
    manager->setXTCount (1);
    manager->deleteController (manager->getControllers()[0]);
    ASSERT_NE (extender (0), nullptr);
    EXPECT_EQ (extender (0)->getMCU(), nullptr);
    extender (0)->acceptMidiMessage (juce::MidiMessage::noteOn (1, 0x10, (juce::uint8) 127));
    manager->deleteController (manager->getControllers()[0]);
    EXPECT_TRUE (manager->getControllers().isEmpty());
}

TEST_F (MackieSurfaceTest, AnExtenderGreetsItsUnitAndSaysGoodbyeThroughItsOwnPort)
{
    manager->initialise();
    manager->setXTCount (1);
    auto* controller = manager->getControllers()[1];
    controller->setBackChannelDevice ("Lights");
    // Cleared once the back channel is set, so index 0 below is the first message caused by
    // assigning the input.
    ports.clearSentMessages();

    controller->setMidiInputDevice ("Keys");
    ASSERT_TRUE (controller->isEnabled());

    auto sent = ports.getSentMessages ("Lights");
    // 32 notes, one LCD message and 3 messages for each of 8 strips make 57. Strip s starts at 33
    // + 3 * s, so strip 7 takes 54 to 56.
    ASSERT_GE (sent.size(), 57u);

    for (int note = 0; note < 0x20; ++note)
        EXPECT_EQ (hexOf (sent[(size_t) note]), "90 " + juce::String::toHexString (note).paddedLeft ('0', 2) + " 00");

    const auto lcd = juce::String::repeatedString (" ", 12) + "- Mackie Control Universal XT - ";
    EXPECT_EQ (hexOf (sent[32]), "f0 00 00 66 15 12 00 "
                                   + juce::String::toHexString (lcd.paddedRight (' ', 112).toRawUTF8(), 112) + " f7");
    // Each strip's meter on, the unit's meter mode, the strip's meter cleared.
    EXPECT_EQ (hexOf (sent[33]), "f0 00 00 66 15 20 00 03 f7");
    EXPECT_EQ (hexOf (sent[34]), "f0 00 00 66 15 21 00 f7");
    EXPECT_EQ (hexOf (sent[35]), "d0 0f");
    EXPECT_EQ (hexOf (sent[54]), "f0 00 00 66 15 20 07 03 f7");
    EXPECT_EQ (hexOf (sent[56]), "d0 7f");

    ports.clearSentMessages();
    // Dropping the count to 0 removes the extender, which must send exactly one message while its
    // port is still usable.
    manager->setXTCount (0);
    sent = ports.getSentMessages ("Lights");
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (hexOf (sent[0]), "f0 00 00 66 15 08 00 f7");
}

} // namespace fervaline_test
