/*
 * Simulated clicks on a transport panel are checked against the state of the engine and the view.
 * Each test gets a fresh panel, built on the base fixture's view and transport and taken down
 * before they are. The click tests cover which buttons flip a flag, which reach the undo history
 * and which are ignored during MIDI learn. MIDI learn is a shared singleton, so it has to be
 * switched off again after use. The last two tests cover the command table with its keys, and the
 * icons, cells and colours of a separate button bar.
 */
#include "TransportTestFixture.h"
#include "../support/MouseDriver.h"
#include "ui/macros/BuiltInCommandTable.h"
#include "support/fervaline_LogCapture.h"
#include "ui/ColourVariables.h"
#include "ui/MidiLearnButton.h"
#include "ui/PredefinedGraphics.h"
#include "ui/edit/ModeButtons.h"
#include "ui/edit/TransportBarModeButtons.h"
#include "ui/edit/TransportButtons.h"
#include "ui/edit/TransportComponent.h"

#include <fervaline_engine/model/automation/fervaline_AutomationRecordManager.h>
#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

//==============================================================================
class ModeButtonsTest  : public TransportTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because the panel is constructed from its view and transport.
        TransportTest::SetUp();
        panel = std::make_unique<TransportComponent> (view(), transport());
        panel->setBounds (0, 0, 600, 200);
    }

    void TearDown() override
    {
        // The singleton outlives the fixture, so learn mode left on by a failed test would make
        // clicks in later tests do nothing.
        fe::MidiLearn::getInstance()->setActive (false);
        // Released by hand before the base teardown, since the panel was built on objects that the
        // base provides.
        panel = nullptr;
        TransportTest::TearDown();
    }

    ModeButtons& modes() const                  { return *panel->getModeButtons(); }
    TransportButtons& transportButtons() const  { return *panel->getTransportButtons(); }

    // The point is 3 pixels in from the button's top-left corner, so the button needs a real size;
    // that is why SetUp gives the panel bounds.
    static void click (juce::Button& b)         { MouseDriver (b).click ({ 3.0f, 3.0f }); }

    std::unique_ptr<TransportComponent> panel;
};

TEST_F (ModeButtonsTest, EachToggleFlipsItsFlagAndOnlyAutoLockEntersTheHistory)
{
    using MB = ModeButtons;
    struct Case { MB::ButtonType type; bool undoable; };
    const Case cases[] = { { MB::loopButton, false }, { MB::punchButton, false }, { MB::autoLockButton, true },
                           { MB::snapButton, false }, { MB::clickButton, false }, { MB::scrollButton, false },
                           { MB::mtcButton, false }, { MB::midiLearnButton, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE ((int) c.type);
        auto& undoManager = edit->getUndoManager();
        // Without a cleared history the undoable auto-lock row would leave canUndo() true, and the
        // snap row after it would fail.
        undoManager.clearUndoHistory();
        undoManager.beginNewTransaction();

        const bool before = modes().isFlagOn (c.type);
        click (modes().getButton (c.type));
        EXPECT_NE (modes().isFlagOn (c.type), before);
        EXPECT_EQ (undoManager.canUndo(), c.undoable);

        // The highlight is refreshed explicitly and must match the new flag, which is the opposite
        // of the value read before the click.
        modes().updateButtons();
        EXPECT_EQ (modes().getButton (c.type).isHighlighted(), ! before);

        // Learn mode blocks most of the other toggles, so it is ended here; otherwise any row
        // added after this one could have its click ignored.
        if (c.type == MB::midiLearnButton)
            fe::MidiLearn::getInstance()->setActive (false);
    }
}

TEST_F (ModeButtonsTest, WhileLearningOnlyAutoLockAndLearnItselfTakeClicks)
{
    using MB = ModeButtons;
    using Id = TransportButtons::Id;
    fe::MidiLearn::getInstance()->setActive (true);
    auto& automation = edit->getAutomationRecordManager();
    const bool readBefore = automation.isReadingAutomation();

    for (auto type : { MB::loopButton, MB::punchButton, MB::snapButton, MB::clickButton, MB::scrollButton, MB::mtcButton })
    {
        SCOPED_TRACE ((int) type);
        const bool before = modes().isFlagOn (type);
        click (modes().getButton (type));
        EXPECT_EQ (modes().isFlagOn (type), before);
    }

    // The read button belongs to the other button group, which shows that the block is not limited
    // to the mode buttons.
    click (transportButtons().getButton (Id::read));
    EXPECT_EQ (automation.isReadingAutomation(), readBefore);

    const bool lockedBefore = edit->automationLocked.get();
    click (modes().getButton (MB::autoLockButton));
    EXPECT_NE (edit->automationLocked.get(), lockedBefore);

    // The learn button still takes clicks while learning is on, and here it ends it.
    click (modes().getButton (MB::midiLearnButton));
    EXPECT_FALSE (fe::MidiLearn::getInstance()->isActive());

    // Learning over, the same click on read runs its command.
    click (transportButtons().getButton (Id::read));
    // readBefore is still the right reference, because the first click on read changed nothing.
    EXPECT_NE (automation.isReadingAutomation(), readBefore);
}

TEST_F (ModeButtonsTest, BackAndForwardHoldTheRepeatersAndRunNoCommand)
{
    using Id = TransportButtons::Id;

    for (auto which : { Id::back, Id::forward })
    {
        SCOPED_TRACE ((int) which);
        // The count is static and may not start at zero, so the checks are relative to it.
        const auto heldBefore = fe::TransportControl::getNumHeldRepeaterButtons();
        auto& b = transportButtons().getButton (which);

        // Setting the state directly gives a press and a release without a mouse: down adds one
        // held button, normal takes it away again.
        b.setState (juce::Button::buttonDown);
        EXPECT_EQ (fe::TransportControl::getNumHeldRepeaterButtons(), heldBefore + 1);
        b.setState (juce::Button::buttonNormal);
        EXPECT_EQ (fe::TransportControl::getNumHeldRepeaterButtons(), heldBefore);
    }
}

TEST_F (ModeButtonsTest, AnUnknownCommandLogsOneErrorAndTheBuiltInTableHasEveryTransportCommand)
{
    LogCapture log;
    EXPECT_FALSE (commands->invokeCommand (0x1234));
    EXPECT_EQ (log.getLines().size(), 1);
    EXPECT_TRUE (log.getLines()[0].startsWith ("*** ERROR: "));

    namespace ID = BuiltInCommandTable::IDs;
    struct Case { juce::CommandID id; const char* text; const char* key; };
    const Case cases[] = { { ID::startStopPlay, "Start/stop playing", "spacebar" },
                           { ID::record, "Record", "R" },
                           { ID::stopRecordingAndDiscard, "Abort current recording, and discard anything recorded", "ctrl + R" },
                           { ID::toStart, "Move cursor to start of marked clips or edit", "home" },
                           { ID::panic, "Panic reset the audio engine", "" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ASSERT_NE (commands->getCommandForID (c.id), nullptr);
        EXPECT_EQ (commands->findCommandIDByName (c.text), c.id);
        // Several keys may be listed with commas between them, and only the first is compared;
        // text without a comma is kept whole.
        EXPECT_EQ (commands->getKeyPressDescriptions (c.id).upToFirstOccurrenceOf (",", false, false), c.key);
    }

    // The keys run the command as the buttons do.
    const bool readBefore = edit->getAutomationRecordManager().isReadingAutomation();
    // The key mappings want a component that the key press came from, and a bare one is enough.
    juce::Component focused;
    EXPECT_TRUE (commands->getKeyMappings()->keyPressed (juce::KeyPress::createFromDescription ("H"), &focused));
    EXPECT_NE (edit->getAutomationRecordManager().isReadingAutomation(), readBefore);
}

TEST_F (ModeButtonsTest, TheBarsIconsAreTheIconFontsGlyphsAndItsLitButtonsGlow)
{
    for (auto glyph : { 0xf0e2, 0xf01e, 0xf0ad, 0xf021, 0xf023, 0xf076 })
        EXPECT_FALSE (PredefinedGraphics::getInstance().getIconPath ((juce::juce_wchar) glyph).isEmpty()) << glyph;

    using MB = ModeButtons;
    // MTC is the mode without an icon, so its path is empty. The loop icon is compared with its
    // glyph by bounds rather than point by point.
    EXPECT_TRUE (TransportBarModeButtons::getTransportBarModeButtonIcon (MB::mtcButton).isEmpty());
    EXPECT_EQ (TransportBarModeButtons::getTransportBarModeButtonIcon (MB::loopButton).getBounds(),
               PredefinedGraphics::getInstance().getIconPath (0xf021).getBounds());

    TransportBarModeButtons bar (view(), transport());
    bar.setBounds (0, 0, 120, 40);
    // The expected cells are 30 x 20, so a 120 x 40 bar holds four columns and two rows. Scroll
    // starts at x = 60, the third column of the top row; MTC at (90, 20) is the fourth column of
    // the second row.
    EXPECT_EQ (bar.getButton (MB::scrollButton).getBounds(), juce::Rectangle<int> (60, 0, 30, 20));
    EXPECT_EQ (bar.getButton (MB::mtcButton).getBounds(), juce::Rectangle<int> (90, 20, 30, 20));

    // The flags are set on the view without a click, so updateButtons() is called to bring the
    // colours into line before they are read.
    view().snapToTimecode = true;
    view().loopPlayback = false;
    bar.updateButtons();
    // The lit colour replaces the alpha of glow with 0.8, while the unlit one scales whatever
    // alpha textColour already has by 0.6.
    EXPECT_EQ (*bar.getButton (MB::snapButton).textColourOverride, glow.withAlpha (0.8f));
    EXPECT_EQ (*bar.getButton (MB::loopButton).textColourOverride, ::textColour.withMultipliedAlpha (0.6f));
}

} // namespace fervaline_test
