#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "ui/ColourScheme.h"
#include "ui/propertypanels/MidiProgramManagerDialog.h"
#include "ui/propertypanels/ProgramNameRows.h"

#include <fervaline_engine/midi/fervaline_MidiProgramManager.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** The program-name rows of a dialog on a fresh set, laid out so that rows exist. */
class ProgramNameRowsTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        static int counter = 0;
        const auto name = "Rows set " + juce::String (juce::Time::currentTimeMillis()) + "-" + juce::String (++counter);
        programs().addNewProgramSet (name);
        setIndex = programs().getProgramSetIndex (name);
    }

    void TearDown() override
    {
        dialog = nullptr;
        programs().deleteProgramSet (setIndex);
        WindowTest::TearDown();
    }

    static MidiProgramManager& programs()           { return *MidiProgramManager::getInstance(); }

    ProgramNameListBox& openList()
    {
        dialog = std::make_unique<MidiProgramManagerDialog> (setIndex);
        // On the desktop, as launch() puts it: a label's editor keeps only a focus it can take.
        dialog->addToDesktop (0);
        auto* comp = dialog->getProgramList();

        if (comp == nullptr)
            throw std::runtime_error ("no program list");

        comp->setSize (300, 18 * 10);
        return comp->getListBox();
    }

    static ProgramNameListBoxRowComponent& rowOf (ProgramNameListBox& list, int row)
    {
        list.scrollToEnsureRowIsOnscreen (row);
        auto* c = dynamic_cast<ProgramNameListBoxRowComponent*> (list.getComponentForRowNumber (row));

        if (c == nullptr)
            throw std::runtime_error ("no row component");

        return *c;
    }

    /** Opens the row's editor and types the text into it. */
    static juce::TextEditor& typeInto (ProgramNameListBoxRowComponent& row, const juce::String& text)
    {
        row.getLabel().showEditor();
        auto* editor = row.getLabel().getCurrentTextEditor();

        if (editor == nullptr)
            throw std::runtime_error ("no editor");

        editor->setText (text, true);
        return *editor;
    }

    int setIndex = 0;
    std::unique_ptr<MidiProgramManagerDialog> dialog;
};

TEST_F (ProgramNameRowsTest, RowsAreNumberedFromOneOrFromZeroAsTheSetSays)
{
    struct Case { bool zeroBased; const char* first; const char* last; };

    for (auto& c : { Case { false, "1", "128" }, Case { true, "0", "127" } })
    {
        SCOPED_TRACE (c.zeroBased ? "from 0" : "from 1");
        programs().setZeroBased (setIndex, c.zeroBased);
        auto& list = openList();

        EXPECT_EQ (list.getNumRows(), 128);
        EXPECT_EQ (rowOf (list, 0).getNumberText(), c.first);
        EXPECT_EQ (rowOf (list, 127).getNumberText(), c.last);
        EXPECT_EQ (rowOf (list, 127).getProgramIndex(), 127);
    }
}

// The bank row lists the 16 banks ("Bank n" unnamed) and the list follows its choice.
TEST_F (ProgramNameRowsTest, TheBankRowChoosesTheBankTheListNames)
{
    programs().setBankName (setIndex, 2, "Pads");
    programs().setProgramName (setIndex, 2, 4, "Glass");
    auto& list = openList();

    BankNameComponent* bankRow = nullptr;

    for (int i = 0; i < dialog->getPropertySet().getNumComponents(); ++i)
        if (auto* b = dynamic_cast<BankNameComponent*> (dialog->getPropertySet().getComponent (i).get()))
            bankRow = b;

    ASSERT_NE (bankRow, nullptr);
    auto& box = bankRow->getComboBox();
    ASSERT_EQ (box.getNumItems(), 16);
    EXPECT_EQ (box.getItemText (0), "Bank 1");
    EXPECT_EQ (box.getItemText (2), "Pads");
    EXPECT_EQ (box.getSelectedId(), 1);

    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (dialog->getCurrentBank(), 2);
    EXPECT_EQ (rowOf (list, 4).getLabel().getText(), "Glass");

    // Typing now names bank 3's program, not bank 1's.
    typeInto (rowOf (list, 5), "Choir");
    rowOf (list, 5).commitEdit();
    EXPECT_EQ (programs().getProgramName (setIndex, 2, 5), "Choir");
    EXPECT_NE (programs().getProgramName (setIndex, 0, 5), "Choir");
}

// Tab stores the name and moves on, wrapping from the last row to the first and back.
TEST_F (ProgramNameRowsTest, TabAndShiftTabStoreTheNameAndWrapAroundTheList)
{
    auto& list = openList();

    list.selectRow (127);
    auto& editor = typeInto (rowOf (list, 127), "Last one");
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));

    EXPECT_EQ (programs().getProgramName (setIndex, 0, 127), "Last one");
    EXPECT_EQ (list.getSelectedRow (0), 0);
    EXPECT_NE (rowOf (list, 0).getLabel().getCurrentTextEditor(), nullptr) << "typing goes on in row 1";

    auto& first = typeInto (rowOf (list, 0), "First one");
    EXPECT_TRUE (first.keyPressed (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));

    EXPECT_EQ (programs().getProgramName (setIndex, 0, 0), "First one");
    EXPECT_EQ (list.getSelectedRow (0), 127);
}

// Leaving the editor (another row clicked) keeps and stores the typed name; a name left as
// it was is not written again over one stored meanwhile.
TEST_F (ProgramNameRowsTest, ANameTypedIsStoredOnFocusLossAndAnUnchangedOneIsNotStoredAgain)
{
    auto& list = openList();
    auto& row = rowOf (list, 3);

    auto& editor = typeInto (row, "Warm strings");
    editor.focusLost (juce::Component::focusChangedByMouseClick);
    ASSERT_TRUE (pumpUntil ([&] { return row.getLabel().getCurrentTextEditor() == nullptr; }, 10000));

    EXPECT_EQ (row.getLabel().getText(), "Warm strings");
    EXPECT_EQ (programs().getProgramName (setIndex, 0, 3), "Warm strings");

    programs().setProgramName (setIndex, 0, 3, "Set elsewhere");
    typeInto (row, "Warm strings");
    row.commitEdit();
    EXPECT_EQ (programs().getProgramName (setIndex, 0, 3), "Set elsewhere");
}

// One click opens the editor. A pasted name of 10 000 characters over several lines is kept
// whole, on one line (the menus that show it have one), and the row shows what was stored.
TEST_F (ProgramNameRowsTest, OneClickEditsAndAPastedLongNameIsStoredWholeOnOneLine)
{
    auto& list = openList();
    auto& row = rowOf (list, 2);
    auto& label = row.getLabel();

    MouseDriver mouse (label);
    mouse.click (label.getLocalBounds().getCentre().toFloat());
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr) << "a single click edits";

    EXPECT_EQ (list.getSelectedRow (0), 2) << "Tab goes on from the row clicked into";

    editor->selectAll();
    editor->insertTextAtCaret (juce::String::repeatedString ("Pad", 3333) + "\r\n" + "\t" + "Z");
    ASSERT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));

    const auto stored = programs().getProgramName (setIndex, 0, 2);
    EXPECT_EQ (stored.length(), 9999 + 4);
    EXPECT_TRUE (stored.endsWith ("Pad   Z"));
    EXPECT_FALSE (stored.containsAnyOf ("\r\n\t"));
    EXPECT_EQ (label.getText(), stored);
    EXPECT_EQ (list.getSelectedRow (0), 3);
}

// A set that went while its dialog was open (its index now names none): what is typed goes
// nowhere, and no other set is touched.
TEST_F (ProgramNameRowsTest, ASetThatIsGoneTakesNoNamesAndTouchesNoOtherSet)
{
    auto& list = openList();
    const auto setsBefore = programs().getProgramSetNames();
    programs().deleteProgramSet (setIndex);
    ASSERT_EQ (programs().getProgramSetNames().size(), setsBefore.size() - 1);

    auto& editor = typeInto (rowOf (list, 0), "Orphan");
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    dialog->getProgramList()->refreshList();

    EXPECT_NE (programs().getProgramName (setIndex, 0, 0), "Orphan");

    for (int i = 1; i < programs().getProgramSetNames().size(); ++i)
        EXPECT_NE (programs().getProgramName (i, 0, 0), "Orphan") << programs().getProgramSetNames()[i];

    dialog = nullptr;
    setIndex = 0;
}

} // namespace fervaline_test
