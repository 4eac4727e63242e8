/*
 * Drives a MIDI toolbar without opening its menus: the tests build each menu, read it as text or
 * by item id, and hand a result id straight to the matching apply method. Results are read back
 * from the MidiToolStatus singleton, from the notes of a fixture clip and from the buttons' own
 * text and highlight. Because that singleton and the bank setting outlive a test, the fixture sets
 * a known state before each one and puts some of it back afterwards. Button and swatch tests use
 * simulated mouse events instead, and the swatch test must also pump messages before the status
 * changes.
 */
#include "../edit/trackitems/TrackItemTestFixture.h"
#include "ui/ColourVariables.h"
#include "ui/edit/TrackComponent.h"
#include "ui/edit/trackitems/MidiStrip.h"
#include "ui/midi/MidiStripToolbar.h"
#include "ui/midi/MidiToolStatus.h"
#include "../support/ComponentTestHelpers.h"
#include "support/fervaline_TestSupport.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;
using fervaline_test::MouseDriver;

namespace
{
    /** The menu's items as "id*" (ticked) or "-" (separator), sub-menus in brackets. */
    juce::String describeMenu (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        // This iterator stays on one level, so sub-menus are reached by the recursion below and
        // keep their brackets. A recursive iterator would flatten them into the outer list.
        for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
        {
            auto& item = i.getItem();

            if (item.isSeparator)
                items.add ("-");
            else if (item.subMenu != nullptr)
                items.add ("[" + describeMenu (*item.subMenu) + "]");
            else
                items.add (juce::String (item.itemID) + (item.isTicked ? "*" : ""));
        }

        return items.joinIntoString (" ");
    }

    // Returns the first item with this id, or nullptr. The pointer refers to an item owned by the
    // menu, so it is valid only while that menu lives; a temporary menu lasts just to the end of
    // the full expression that uses it.
    const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int id)
    {
        // The true makes the iterator descend into sub-menus, so a controller type is found
        // whichever sub-menu holds it.
        for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
            if (i.getItem().itemID == id)
                return &i.getItem();

        return nullptr;
    }
}

//==============================================================================
class MidiStripToolbarTest  : public fervaline_test::TrackItemTest
{
protected:
    void SetUp() override
    {
        TrackItemTest::SetUp();
        // Two notes let the tests tell "all selected notes" from "the first one", and the single
        // event of controller 10 gives the controller type menu one used type to mark. Both notes
        // start with velocity 100, a value no velocity case expects, so a note left untouched
        // shows up as a failure.
        openRows (track ("t1", "<CLIP type=\"midi\" name=\"M\" start=\"1\" length=\"4\" mediaId=\"1234/77\"><MIDISEQUENCE>"
                               "<NOTE p=\"60\" b=\"0\" l=\"1\" v=\"100\" c=\"0\"/><NOTE p=\"64\" b=\"1\" l=\"1\" v=\"100\" c=\"0\"/>"
                               "<CONTROL type=\"10\" b=\"1\" val=\"500\"/></MIDISEQUENCE></CLIP>",
                         "height=\"300\""));
        // Each value here is a starting point some test relies on: type 7 is the ticked menu item,
        // colour 0 proves that a drag has not picked yet, and both panels start hidden so that the
        // first click turns one on.
        auto& status = MidiToolStatus::getInstance();
        status.setShowVelocities (false);
        status.setShowControllers (false);
        status.setControllerType (7);
        status.setProgramChangeBank (0);
        status.setTool (MidiToolStatus::pencilTool);
        status.setVelocity (*selection, 96);
        status.setNoteLength (*selection, 3840);
        status.setColour (*selection, 0);
        toolbar = std::make_unique<MidiStripToolbar> (nullptr, selection.get());
    }

    void TearDown() override
    {
        // One test raises this to 4, which turns the program change item into a sub-menu; it is
        // put back so that later tests see the plain item.
        GlobalFunctions::setSettingValue (SettingKeys::numberOfMidiBanks, 1);
        // The toolbar was given a plain pointer to the fixture's selection manager, so it goes
        // before the base class tears down.
        toolbar = nullptr;
        MidiToolStatus::getInstance().setShowControllers (false);
        TrackItemTest::TearDown();
    }

    MidiClip& clip() const          { return dynamic_cast<MidiClip&> (*clipNamed ("M")); }
    MidiList& notes() const         { return clip().getCurrentTakeList(); }

    /** Both notes selected in the strip's own event selection. */
    void selectBothNotes()
    {
        // The ASSERT macros return only from this helper, not from the calling test, which carries
        // on after a failure here.
        auto* strip = dynamic_cast<MidiStrip*> (componentOf (&clip()));
        ASSERT_NE (strip, nullptr);
        strip->selectNote (notes().getNotes()[0], false);
        // The second argument adds to the selection; with false this call would replace the first
        // note and the count would be 1.
        strip->selectNote (notes().getNotes()[1], true);
        ASSERT_EQ (strip->getNumSelectedNotes(), 2);
    }

    std::unique_ptr<MidiStripToolbar> toolbar;
};

TEST_F (MidiStripToolbarTest, ThePartsSitInARowThatEndsAt611)
{
    EXPECT_EQ (toolbar->getBounds(), juce::Rectangle<int> (0, 0, 640, 22));

    struct Case { const char* name; juce::Component* part; juce::Rectangle<int> bounds; };
    // Tool buttons are 20 pixels apart: 187 + 3 * 20 = 247 for index 3. The last part ends at 593
    // + 18 = 611, inside the 640 pixel width.
    const Case cases[] = {
        { "velocity panel",   &toolbar->getVelocityPanelButton(),   { 5, 2, 54, 18 } },
        { "controller type",  &toolbar->getControllerTypeButton(),  { 117, 2, 54, 18 } },
        { "select",           &toolbar->getToolButton (0),          { 187, 2, 18, 18 } },
        { "line",             &toolbar->getToolButton (3),          { 247, 2, 18, 18 } },
        { "colours",          &toolbar->getColourPicker(),          { 281, 2, 90, 18 } },
        { "length",           &toolbar->getLengthButton(),          { 469, 2, 80, 18 } },
        { "guide notes",      &toolbar->getGuideNotesButton(),      { 593, 2, 18, 18 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.part->getBounds(), c.bounds);
    }
}

TEST_F (MidiStripToolbarTest, NoteLengthsReadExactly)
{
    struct Case { int ticks; const char* text; };
    // A beat is 960 ticks. Lengths of 1/n beat read as a fraction (320 / 960 = 1/3), 720 reads as
    // the decimal 0.75, and 100, which is neither, stays in ticks. Zero gives an empty text.
    const Case cases[] = {
        { 0, "" }, { 1, "1 tick" }, { 100, "100 ticks" }, { 240, "1/4 beat" }, { 320, "1/3 beat" },
        { 720, "0.75 beats" }, { 960, "1 beat" }, { 1440, "1.5 beats" }, { 1920, "2 beats" }, { 3840, "4 beats" },
    };

    for (auto& c : cases)
        EXPECT_EQ (MidiStripToolbar::getNoteLengthText (c.ticks), c.text) << c.ticks;

    // The buttons follow the status by themselves: the toolbar is not told to refresh between the
    // setter and the check.
    MidiToolStatus::getInstance().setNoteLength (*selection, 1920);
    EXPECT_EQ (toolbar->getLengthButton().getButtonText(), "len: 2 beats");
    MidiToolStatus::getInstance().setVelocity (*selection, 77);
    EXPECT_EQ (toolbar->getVelocityButton().getButtonText(), "vel: 77");
}

TEST_F (MidiStripToolbarTest, TheVelocityAndLengthMenusSetNewAndSelectedNotes)
{
    EXPECT_EQ (describeMenu (toolbar->createVelocityMenu()), "16 32 48 64 80 96 112 128 - 1000");
    // Item ids are the lengths in ticks, in whole beats from 960 up to 12 * 960 = 11520. No item
    // is ticked, although 3840 is the current length.
    EXPECT_EQ (describeMenu (toolbar->createNoteLengthMenu()),
               "1 10 15 30 40 60 80 120 160 240 320 480 - 960 1920 2880 3840 4800 5760 6720 7680 8640 9600 10560 11520 - 999999");
    EXPECT_EQ (findItem (toolbar->createNoteLengthMenu(), 60)->text, "1/16 beat (60 ticks)");

    selectBothNotes();
    auto& status = MidiToolStatus::getInstance();

    struct Case { const char* name; bool isVelocity; int result; int expected; };
    // The cases run in order on shared state, so a row that changes nothing expects the value left
    // by the row before it. Velocity ids equal the velocity except 128, which gives 127; id 0 is
    // what a dismissed menu returns.
    const Case cases[] = {
        { "velocity 127 (id 128)",   true,  128,     127 },
        { "velocity 48",             true,  48,      48 },
        { "velocity menu dismissed", true,  0,       48 },
        { "velocity other...",       true,  1000,    48 },
        { "length 1/4 beat",         false, 240,     240 },
        { "length menu dismissed",   false, 0,       240 },
        { "length other...",         false, 999999,  240 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.isVelocity)
        {
            toolbar->applyVelocityMenuResult (c.result);
            EXPECT_EQ (status.getVelocity(), c.expected);
            EXPECT_EQ (notes().getNotes()[1]->getVelocity(), c.expected);
        }
        else
        {
            toolbar->applyNoteLengthMenuResult (c.result);
            EXPECT_EQ (status.getNoteLength(), c.expected);
            // Notes store beats, the status ticks: 240 / 960.0 = 0.25 beats.
            EXPECT_NEAR (notes().getNotes()[0]->getLengthBeats(), c.expected / 960.0, 1.0e-9);
        }
    }

    // What the "Other..." windows make of typed text.
    EXPECT_EQ (MidiStripToolbar::parseLengthText ("100000"), 96000);
    // Text that is no number counts as zero, and zero is raised to the shortest length, one tick.
    // Velocity has no such floor, so "loud" below gives 0.
    EXPECT_EQ (MidiStripToolbar::parseLengthText ("0"), 1);
    EXPECT_EQ (MidiStripToolbar::parseLengthText ("many"), 1);
    EXPECT_EQ (MidiStripToolbar::parseLengthText (" 480 "), 480);
    EXPECT_EQ (MidiStripToolbar::parseVelocityText ("300"), 127);
    EXPECT_EQ (MidiStripToolbar::parseVelocityText ("loud"), 0);
    EXPECT_EQ (MidiStripToolbar::parseVelocityText (" 64 "), 64);
}

TEST_F (MidiStripToolbarTest, TheControllerTypeMenuMarksUsedTypesAndOffersProgramBanks)
{
    auto& status = MidiToolStatus::getInstance();
    // The used types are looked up in the selected clip, so the selection has to be made before
    // the menu is built.
    selection->selectOnly (&clip());

    // Types are ids less 2; controller 10 has events in the selected clip, 7 is current.
    auto menu = toolbar->createControllerTypeMenu();
    EXPECT_TRUE (describeMenu (menu).endsWith ("] - 4099 4102 4105 4103 - 4104 -")) << describeMenu (menu);
    EXPECT_TRUE (findItem (menu, 9)->isTicked);
    EXPECT_EQ (findItem (menu, 12)->colour, green);
    EXPECT_EQ (findItem (menu, 9)->colour, textColour) << "the control: a type without events";
    EXPECT_TRUE (findItem (menu, 9)->text.startsWith ("7 - "));

    // Program change without banks: bank 0; picking a type shows the controllers.
    status.setProgramChangeBank (5);
    // Bank 5 and the velocity panel are set first so that the checks below can see both being
    // changed by the pick.
    status.setShowVelocities (true);
    toolbar->applyControllerTypeMenuResult (4099);
    EXPECT_EQ (status.getControllerType(), 4097);
    EXPECT_EQ (status.getProgramChangeBank(), 0);
    EXPECT_TRUE (status.getShowControllers());
    EXPECT_FALSE (status.getShowVelocities());

    // With four banks, a sub-menu; its fourth item picks bank 3.
    GlobalFunctions::setSettingValue (SettingKeys::numberOfMidiBanks, 4);
    const auto banks = describeMenu (toolbar->createControllerTypeMenu());
    // The upper 16 bits hold the bank plus one and the lower ones the plain item id: bank 3 is (4
    // << 16) + 4099 = 266243. A plain 4099 has zero there and selects bank 0.
    const int bank3 = (4 << 16) + 4099;
    EXPECT_TRUE (banks.contains ("[" + juce::String ((1 << 16) + 4099) + "* " + juce::String ((2 << 16) + 4099) + " "
                                   + juce::String ((3 << 16) + 4099) + " " + juce::String (bank3) + "]")) << banks;
    toolbar->applyControllerTypeMenuResult (bank3);
    EXPECT_EQ (status.getProgramChangeBank(), 3);

    toolbar->applyControllerTypeMenuResult (0);
    EXPECT_EQ (status.getControllerType(), 4097) << "a dismissed menu changes nothing";
    toolbar->applyControllerTypeMenuResult (4102 + 2);
    EXPECT_EQ (status.getControllerType(), 4102);
}

TEST_F (MidiStripToolbarTest, ButtonsSwitchTheStatusAndShowIt)
{
    auto& status = MidiToolStatus::getInstance();
    auto click = [&] (juce::Component& c)
    {
        MouseDriver mouse (c, &services);
        mouse.click (c.getLocalBounds().getCentre().toFloat());
    };

    click (toolbar->getVelocityPanelButton());
    EXPECT_TRUE (status.getShowVelocities());
    EXPECT_TRUE (toolbar->getVelocityPanelButton().isHighlighted());

    click (toolbar->getControllerPanelButton());
    EXPECT_TRUE (status.getShowControllers());
    EXPECT_FALSE (status.getShowVelocities()) << "the panels exclude each other";
    EXPECT_FALSE (toolbar->getVelocityPanelButton().isHighlighted());

    click (toolbar->getControllerPanelButton());
    EXPECT_FALSE (status.getShowControllers());
    EXPECT_FALSE (status.getShowVelocities()) << "turning one off leaves the other alone";

    for (int tool : { 0, 2, 3, 1 })
    {
        click (toolbar->getToolButton (tool));
        EXPECT_EQ (status.getTool(), tool);

        for (int other = 0; other < 4; ++other)
            EXPECT_EQ (toolbar->getToolButton (other).isHighlighted(), other == tool) << tool << " " << other;
    }

    // Step entry is not among the values SetUp resets, so the test compares with whatever it finds
    // and restores it at the end.
    const bool stepWas = status.getStepEntry();
    click (toolbar->getStepButton());
    EXPECT_NE (status.getStepEntry(), stepWas);
    EXPECT_EQ (toolbar->getStepButton().isHighlighted(), status.getStepEntry());
    status.setStepEntry (stepWas);
}

TEST_F (MidiStripToolbarTest, ASwatchIsPickedOnReleaseAndADragOutsideKeepsThePressedOne)
{
    selectBothNotes();
    auto& picker = toolbar->getColourPicker();
    auto& status = MidiToolStatus::getInstance();
    auto centreOf = [&] (int i) { return picker.getSwatchBounds (i).getCentre().toFloat(); };

    for (int i = 0; i < MidiStripToolbar::ColourPickerComp::numColours; ++i)
        EXPECT_NEAR (picker.getSwatchBounds (i).getWidth(), picker.getWidth() / 5.0, 1.0);

    MouseDriver mouse (picker, &services);
    mouse.down (centreOf (3));
    mouse.drag (centreOf (1));
    EXPECT_EQ (picker.getSelectedIndex(), 1) << "the swatch under the mouse while dragging";
    EXPECT_EQ (status.getColour(), 0) << "nothing picked before the release";
    // The picker is 18 pixels high, so y = 60 lies outside it while x is still in line with swatch
    // 1. That shows the height counts too, not just the column.
    mouse.drag ({ centreOf (1).x, 60.0f });
    mouse.up ({ centreOf (1).x, 60.0f });
    fervaline_test::deliverPendingMessages();   // the pick is an action message
    EXPECT_EQ (picker.getSelectedIndex(), 3) << "outside: the pressed swatch";
    EXPECT_EQ (status.getColour(), 3);
    EXPECT_EQ (notes().getNotes()[0]->getColour(), 3);
    EXPECT_EQ (notes().getNotes()[1]->getColour(), 3);

    mouse.click (centreOf (4));
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (status.getColour(), 4);

    // The selected swatch is drawn opaque and outlined in black; the others at 3/4.
    auto image = fervaline_test::paintToImage (picker);
    const auto middle = centreOf (4).roundToInt();
    const auto selectedMiddle = image.getPixelAt (middle.x, middle.y);
    // One pixel in from the swatch's left side falls on the outline, while the middle shows only
    // the fill.
    const auto edge = image.getPixelAt (picker.getSwatchBounds (4).getX() + 1, middle.y);
    EXPECT_LT (edge.getBrightness(), 0.2f) << edge.toDisplayString (true);

    picker.setSelectedIndex (2);
    auto unselected = fervaline_test::paintToImage (picker);
    // With an opaque selected swatch this is 255 * 0.75 = 191.25, so alphas from 190 to 193 pass;
    // the tolerance absorbs rounding.
    EXPECT_NEAR (unselected.getPixelAt (middle.x, middle.y).getAlpha(), selectedMiddle.getAlpha() * 0.75, 2.0);
    EXPECT_GT (unselected.getPixelAt (picker.getSwatchBounds (4).getX() + 1, middle.y).getBrightness(), 0.2f)
        << "the control: no outline once another swatch is selected";
}
