/*
 * Runs the program-name dialog against the process-wide program manager and checks that what is
 * done in the dialog reaches the manager, the rows on screen and the stored user setting. Each
 * test gets a newly named set and a dialog built on that set's index, and both go again
 * afterwards. Input arrives through dialog properties, directly performed options, the bank
 * chooser or a row's text editor. Where the dialog would ask the user something, the answer is
 * queued in the services object before the action that triggers the question. Results are then
 * read back from the manager, from the list rows, from the items the services recorded as shown,
 * or from the saved XML.
 */
#include "../support/WindowTest.h"
#include "ui/ColourScheme.h"
#include "ui/propertypanels/MidiProgramManagerDialog.h"
#include "ui/propertypanels/ProgramNameRows.h"
#include "ui/propertypanels/PropertyId.h"

#include <fervaline_engine/midi/fervaline_MidiProgramManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** The program-name dialog on a fresh set of the manager. */
class MidiProgramManagerDialogTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        static int counter = 0;
        // The counter keeps names apart when two tests start within the same millisecond.
        // Uniqueness matters because both the index lookup below and savedSet() find the set by
        // its name.
        setName = "Dialog set " + juce::String (juce::Time::currentTimeMillis()) + "-" + juce::String (++counter);
        programs().addNewProgramSet (setName);
        setIndex = programs().getProgramSetIndex (setName);
        // The set has to exist by now, since the dialog is bound to it by index.
        dialog = std::make_unique<MidiProgramManagerDialog> (setIndex);
        // Most tests never launch the dialog, so the list gets a size here. A ListBox makes
        // components just for rows in or near its visible area, and nameShownInRow() needs them.
        dialog->getProgramList()->setSize (300, 18 * 10);
    }

    void TearDown() override
    {
        // The dialog goes first, while the set its index refers to still exists.
        dialog = nullptr;
        programs().deleteProgramSet (setIndex);
        WindowTest::TearDown();
    }

    static MidiProgramManager& programs()           { return *MidiProgramManager::getInstance(); }

    /** The set as the user setting holds it now: what a crash would leave. */
    std::unique_ptr<juce::XmlElement> savedSet()
    {
        // Searches the stored setting, not the manager's memory, so a change that was never
        // written does not show up here. The result is a copy owned by the caller, or null when
        // the setting or the set is not there.
        if (auto node = services.getUserSettingNode (SettingKeys::midiProgramManager.name))
            for (auto* set : node->getChildIterator())
                if (set->getStringAttribute ("name") == setName)
                    return std::make_unique<juce::XmlElement> (*set);

        return {};
    }

    juce::String savedText()
    {
        auto set = savedSet();
        // A set that is not stored gives an empty text, for which any contains() check on a name
        // is false.
        return set != nullptr ? set->toString() : juce::String();
    }

    /** The "kind: title" of the last thing shown. */
    juce::String lastShown() const
    {
        const auto items = services.getShownItems();
        // Calling back() on an empty list is undefined, so nothing shown yet gives an empty
        // string, which matches no expected title.
        return items.empty() ? juce::String() : items.back().kind + ": " + items.back().title;
    }

    // Gives the row as "number:name", for example "1:Warm strings". It scrolls the list as a side
    // effect, so a check of the scroll position has to come before it.
    juce::String nameShownInRow (int row)
    {
        auto& list = dialog->getProgramList()->getListBox();
        list.scrollToEnsureRowIsOnscreen (row);

        // The cast also covers a null component, so a missing row and a row of another type both
        // end in "(no row)".
        if (auto* c = dynamic_cast<ProgramNameListBoxRowComponent*> (list.getComponentForRowNumber (row)))
            return c->getNumberText() + ":" + c->getLabel().getText();

        return "(no row)";
    }

    juce::String setName;
    int setIndex = 0;
    std::unique_ptr<MidiProgramManagerDialog> dialog;
};

TEST_F (MidiProgramManagerDialogTest, RowsSitOnAnEightByFifteenGrid)
{
    juce::StringArray rows;
    auto& set = dialog->getPropertySet();

    for (int i = 0; i < set.getNumComponents(); ++i)
    {
        auto row = set.getComponent (i);
        // Each row becomes "id@x,y,width,height" in grid cells. "Rename@5,0,3,1" starts at column
        // 5 and is 3 wide, which fills the 8 columns beside the 5 of Bank. Options at y 14 with
        // height 1 makes 15 rows.
        rows.add (row->getPropertyId().getText() + "@" + juce::String (row->gridX) + "," + juce::String (row->gridY)
                    + "," + juce::String (row->gridWidth) + "," + juce::String (row->gridHeight));
    }

    EXPECT_EQ (rows.joinIntoString (" "), "Bank@0,0,5,1 Rename@5,0,3,1 Program Names@0,2,8,8 MSB@0,11,5,1 LSB@0,12,5,1 Options<p>@0,14,3,1");
    EXPECT_EQ (dialog->getNumColumns(), 8);
    EXPECT_EQ (dialog->getNumRows(), 15);
    EXPECT_EQ (dialog->getName(), "MIDI program names");
    EXPECT_EQ (dialog->getButtonNames(), juce::StringArray ("Done"));
}

// Launched, the window on the screen has the size of its grid, centred, and keeps it.
TEST_F (MidiProgramManagerDialogTest, LaunchedItShowsAtTheSizeOfItsGrid)
{
    const auto* pane = dialog->getContentComponent();
    ASSERT_NE (pane, nullptr);
    // The content already has at least 8 x 50 = 400 by 15 x 24 = 360 pixels before the launch.
    EXPECT_GE (pane->getWidth(), 8 * 50);
    EXPECT_GE (pane->getHeight(), 15 * 24);

    dialog->launch();
    pumpFor (1000);
    auto* peer = dialog->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_GE (dialog->getWidth(), 8 * 50) << dialog->getBounds().toString();
    EXPECT_GE (dialog->getHeight(), 15 * 24) << dialog->getBounds().toString();
    // The peer is the native window. Comparing the widths shows that the window really took the
    // component's size.
    EXPECT_EQ (peer->getBounds().getWidth(), dialog->getWidth()) << peer->getBounds().toString();
    EXPECT_GT (dialog->getX(), 0) << "centred";
}

// Bank-select numbers are data bytes: what the row would let through above 127 is clamped.
TEST_F (MidiProgramManagerDialogTest, BankNumbersAreSevenBitDataBytesAndEachIsSavedAtOnce)
{
    // Kept for the last check, which shows that edits to bank 1 leave bank 2 alone.
    const auto secondBank = programs().getBankNumber (setIndex, 1);
    struct Case { const char* row; juce::var typed; int word; };
    // The cases build on each other, so their order matters: each expects the other byte as the
    // previous case left it, and the first needs a low byte of 0 in the new set. MSB sits in the
    // upper byte of the word. From 256 the word goes to 259, then 128 is clamped to 127 and gives
    // 127 * 256 + 3 = 32515. Text without a number converts to 0.
    const Case cases[] =
    {
        { "MSB", 1, 1 << 8 },            { "LSB", "3", (1 << 8) | 3 },
        { "MSB", 128, (127 << 8) | 3 },  { "LSB", 256, (127 << 8) | 127 },
        { "MSB", -1, 127 },              { "LSB", "-1", 0 },
        { "LSB", "no number", 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + " " + c.typed.toString());
        dialog->setProperty (c.row, c.typed);
        EXPECT_EQ (programs().getBankNumber (setIndex, 0), c.word);
        EXPECT_EQ ((int) dialog->getProperty ("MSB"), c.word >> 8);
        EXPECT_EQ ((int) dialog->getProperty ("LSB"), c.word & 255);
    }

    dialog->setProperty ("MSB", 2);
    dialog->setProperty ("LSB", 5);
    auto saved = savedSet();
    ASSERT_NE (saved, nullptr);
    // getChildByName() returns the first child with that name, which is bank index 0.
    auto* firstBank = saved->getChildByName ("bank");
    ASSERT_NE (firstBank, nullptr);
    EXPECT_EQ (firstBank->getIntAttribute ("high"), 2) << "saved before the dialog closes";
    EXPECT_EQ (firstBank->getIntAttribute ("low"), 5);
    EXPECT_EQ (programs().getBankNumber (setIndex, 1), secondBank) << "only the current bank";
}

TEST_F (MidiProgramManagerDialogTest, ChoosingABankShowsItsNamesAndNumbersFromTheTop)
{
    // The manager is changed directly, without telling the dialog, so the new values can appear
    // only if choosing the bank reads them again.
    programs().setProgramName (setIndex, 4, 0, "Fifth bank's first");
    programs().setBankNumber (setIndex, 4, (2 << 8) | 9);
    auto& list = dialog->getProgramList()->getListBox();
    list.scrollToEnsureRowIsOnscreen (120);
    list.selectRow (120);
    // Without a list that is really scrolled down, the later check for position 0 would prove
    // nothing.
    ASSERT_GT (list.getVerticalPosition(), 0.5);

    auto* box = dialog->getBankComboBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getSelectedId(), 1) << "opens on bank 1";
    // Chooser ids start at 1 because a ComboBox uses 0 for "nothing selected", so id 5 is bank
    // index 4. The synchronous notification runs the dialog's handler before this call returns.
    box->setSelectedId (5, juce::sendNotificationSync);

    EXPECT_EQ (dialog->getCurrentBank(), 4);
    // Checked before nameShownInRow (0), whose own scrolling would bring the list to the top
    // anyway.
    EXPECT_DOUBLE_EQ (list.getVerticalPosition(), 0.0);
    EXPECT_EQ (list.getNumSelectedRows(), 0);
    EXPECT_EQ (nameShownInRow (0), "1:Fifth bank's first");
    EXPECT_EQ ((int) dialog->getProperty ("MSB"), 2);
    EXPECT_EQ ((int) dialog->getProperty ("LSB"), 9);
}

TEST_F (MidiProgramManagerDialogTest, RenameNamesTheBankAndAnEmptyNameKeepsIt)
{
    auto* box = dialog->getBankComboBox();
    box->setSelectedId (3, juce::sendNotificationSync);

    // Queued first, because the question is asked during setProperty(). The surrounding spaces and
    // the line break must be trimmed off, leaving "Pads".
    services.addTextAnswer ("  Pads\n");
    dialog->setProperty ("Rename", "Rename");
    EXPECT_EQ (lastShown(), "textEntry: Rename Bank");
    EXPECT_TRUE (services.getShownItems().back().text.startsWith ("Please enter a new name for the bank:\nName Bank 3"));
    EXPECT_EQ (programs().getBankName (setIndex, 2), "Pads");
    EXPECT_EQ (box->getItemText (2), "Pads") << "the chooser is filled again";
    EXPECT_EQ (box->getNumItems(), 16);
    // The same bank must still be selected once the items have been replaced.
    EXPECT_EQ (box->getSelectedId(), 3);
    EXPECT_TRUE (savedText().contains ("Pads"));

    // Blank text trims down to nothing, so it has to act like an empty answer and leave the
    // earlier name in place.
    for (auto answer : { juce::String ("   "), juce::String() })
    {
        services.addTextAnswer (answer);
        dialog->setProperty ("Rename", "Rename");
        EXPECT_EQ (programs().getBankName (setIndex, 2), "Pads");
    }

    dialog->setProperty ("Rename", "Rename");   // no answer queued: cancelled
    EXPECT_EQ (programs().getBankName (setIndex, 2), "Pads");
}

TEST_F (MidiProgramManagerDialogTest, OptionsFillResetAndClearTheCurrentBankAndNumberFromZero)
{
    dialog->getBankComboBox()->setSelectedId (2, juce::sendNotificationSync);

    services.addAnswer (MidiProgramManagerDialog::generalMidiNames);
    // Setting the property acts as a press of the button and opens the menu, which takes the
    // queued option as its choice. The property is addressed by the display text of its id, not by
    // the raw "Options<p>".
    dialog->setProperty (PropertyId ("Options<p>").getDisplayText(), {});
    const auto menu = services.getLastMenu().describe();
    EXPECT_TRUE (menu.contains ("Use zero based numbering")) << menu;
    EXPECT_TRUE (menu.contains ("Export all banks...")) << menu;
    EXPECT_EQ (nameShownInRow (0), "1:Acoustic Grand Piano");
    EXPECT_EQ (programs().getProgramName (setIndex, 1, 127), "Gunshot");
    EXPECT_NE (programs().getProgramName (setIndex, 0, 0), "Acoustic Grand Piano") << "bank 1 untouched";
    EXPECT_TRUE (savedText().contains ("Gunshot"));

    // Runs the option without going through the menu. Clearing removes the names but keeps the row
    // numbers.
    dialog->performOption (MidiProgramManagerDialog::clearBank);
    EXPECT_EQ (nameShownInRow (0), "1:");
    EXPECT_EQ (nameShownInRow (127), "128:");
    EXPECT_EQ (programs().getProgramName (setIndex, 1, 64), "");

    // Follows the clearing on purpose: the row is known to be blank, so a default name in it must
    // come from the reset.
    dialog->performOption (MidiProgramManagerDialog::resetBank);
    EXPECT_EQ (nameShownInRow (0), "1:" + MidiProgramManager::getDefaultProgramName (0, false));

    dialog->performOption (MidiProgramManagerDialog::zeroBased);
    EXPECT_TRUE (programs().isZeroBased (setIndex));
    EXPECT_EQ (nameShownInRow (0).upToFirstOccurrenceOf (":", false, false), "0");
    // 0 is the result a JUCE menu gives when it is dismissed without a choice.
    services.addAnswer (0);
    dialog->setProperty (PropertyId ("Options<p>").getDisplayText(), {});
    EXPECT_TRUE (services.getLastMenu().describe().isNotEmpty());
    EXPECT_TRUE (programs().isZeroBased (setIndex)) << "a dismissed menu changes nothing";
}

TEST_F (MidiProgramManagerDialogTest, ExportPutsTheExtensionOnAndAsksBeforeOverwriting)
{
    programs().setProgramName (setIndex, 0, 3, "Exported name");
    // createTempFile() only picks an unused name and creates nothing, so the folder can be made
    // under it.
    const auto folder = juce::File::createTempFile ("exports");
    folder.createDirectory();
    const auto written = folder.getChildFile ("mine.fvlnmidi");

    // The chosen name has no extension, yet the file is expected as "mine.fvlnmidi".
    services.addFileAnswer (folder.getChildFile ("mine"));
    dialog->performOption (MidiProgramManagerDialog::exportSet);
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_TRUE (written.loadFileAsString().contains ("Exported name"));
    EXPECT_EQ (GlobalFunctions::getLastPath (MidiProgramManagerDialog::lastPathKind), folder);

    // Over the existing file: cancelled keeps it, Overwrite writes.
    written.replaceWithText ("old");

    // Cancelling has to come first, since the second pass replaces the "old" content that the
    // first one expects to find.
    for (auto overwrite : { 0, 1 })
    {
        SCOPED_TRACE (overwrite);
        services.addFileAnswer (written);
        services.addAnswer (overwrite);
        dialog->performOption (MidiProgramManagerDialog::exportSet);
        EXPECT_EQ (lastShown(), "okCancel: Save program names");
        // Compares two truth values: the content is still "old" exactly when the answer was 0.
        EXPECT_EQ (written.loadFileAsString() == "old", overwrite == 0);
    }

    // A folder that cannot be written says so.
    services.addFileAnswer (juce::File ("/proc/no-such-folder/set"));
    dialog->performOption (MidiProgramManagerDialog::exportSet);
    EXPECT_EQ (lastShown(), "warning: Export");

    folder.deleteRecursively();
}

TEST_F (MidiProgramManagerDialogTest, ImportReadsAMidiNameDocumentAndAMalformedFileChangesNothing)
{
    const auto folder = juce::File::createTempFile ("imports");
    folder.createDirectory();

    const auto midnam = folder.getChildFile ("synth.midnam");
    // The text starts directly after the opening bracket because an XML declaration must be the
    // very first thing in a document.
    midnam.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE MIDINameDocument PUBLIC "-//MIDI Manufacturers Association//DTD MIDINameDocument 1.0//EN" "http://www.midi.org/dtds/MIDINameDocument10.dtd">
<MIDINameDocument>
  <Author>test</Author>
  <MasterDeviceNames>
    <Manufacturer>Nobody</Manufacturer>
    <Model>Box</Model>
    <ChannelNameSet Name="All">
      <AvailableForChannels><AvailableChannel Channel="1" Available="true"/></AvailableForChannels>
      <PatchBank Name="Strings">
        <MIDICommands><ControlChange Control="0" Value="1"/><ControlChange Control="32" Value="2"/></MIDICommands>
        <PatchNameList Name="Strings list">
          <Patch Number="001" Name="Warm strings" ProgramChange="0"/>
          <Patch Number="002" Name="Cold strings" ProgramChange="1"/>
        </PatchNameList>
      </PatchBank>
    </ChannelNameSet>
  </MasterDeviceNames>
</MIDINameDocument>
)");

    services.addFileAnswer (midnam);
    dialog->performOption (MidiProgramManagerDialog::importSet);
    // "Cold strings" carries ProgramChange 1 and lands at program index 1, although its Number is
    // "002". The bank takes its name from the PatchBank, not from the "Strings list" inside it.
    EXPECT_EQ (programs().getProgramName (setIndex, 0, 1), "Cold strings");
    EXPECT_EQ (dialog->getBankComboBox()->getItemText (0), "Strings") << "the chooser shows the imported names";
    EXPECT_EQ (nameShownInRow (0), "1:Warm strings");
    EXPECT_EQ (programs().getProgramSetIndex (setName), setIndex) << "the set keeps its name";

    struct Case { const char* file; const char* text; };
    // The first two are cut off, one for each file format, and the third is well-formed XML with a
    // foreign root element. The second breaks after a bank name, so "Broken" must not reach the
    // set.
    const Case malformed[] =
    {
        { "cut.midnam", "<MIDINameDocument><MasterDeviceNames><PatchBank Name=\"x\"><PatchNameList>" },
        { "cut.fvlnmidi", "<MIDIPROGRAMSET name=\"x\"><bank name=\"Broken\"" },
        { "other.fvlnmidi", "<SOMETHINGELSE/>" },
    };

    for (auto& c : malformed)
    {
        SCOPED_TRACE (c.file);
        const auto file = folder.getChildFile (c.file);
        file.replaceWithText (c.text);
        services.addFileAnswer (file);
        dialog->performOption (MidiProgramManagerDialog::importSet);
        EXPECT_EQ (lastShown(), "warning: Import");
        // The expected names come from the successful import above, so that has to run before this
        // loop.
        EXPECT_EQ (programs().getProgramName (setIndex, 0, 1), "Cold strings");
        EXPECT_EQ (programs().getBankName (setIndex, 0), "Strings");
    }

    folder.deleteRecursively();
}

// A name typed into the list is saved with the sets at once, not only when the dialog closes.
TEST_F (MidiProgramManagerDialogTest, ANameTypedIntoTheListIsSavedBeforeTheDialogCloses)
{
    auto& list = dialog->getProgramList()->getListBox();
    list.scrollToEnsureRowIsOnscreen (0);
    // Fetched after the scrolling, because the list owns its row components and may reuse them for
    // other rows when it moves.
    auto* row = dynamic_cast<ProgramNameListBoxRowComponent*> (list.getComponentForRowNumber (0));
    ASSERT_NE (row, nullptr);

    row->getLabel().showEditor();
    ASSERT_NE (row->getLabel().getCurrentTextEditor(), nullptr);
    // Changes the text in the open editor and notifies its listeners, but does not finish the
    // edit. Saving is expected from commitEdit(), while the dialog is still open.
    row->getLabel().getCurrentTextEditor()->setText ("Typed name", true);
    EXPECT_FALSE (savedText().contains ("Typed name")) << "control: not yet committed";
    row->commitEdit();
    EXPECT_TRUE (savedText().contains ("Typed name"));
}

} // namespace fervaline_test
