/*
 * Runs the key mapping editor on a small set of made-up commands and checks what its rows show,
 * which questions it asks and what its tree keeps. The fixture's command manager owns the mapping
 * set and the editor is built on that same set, so a test can change keys through one and look at
 * the result through the other. The mapping set announces its changes by message, so tests call
 * settle() before they look at row buttons. Answers to menus and questions are queued before the
 * action that asks for them. The last test uses the application's own command manager and editor
 * instead.
 */
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/macros/FervalineCommandManager.h"
#include "ui/settings/MacroKeyMappingEditorComponent.h"

#include <gtest/gtest.h>

namespace
{
    // Values start at 1 because JUCE uses command ID 0 for "no command". The order matters too:
    // getCommandInfo uses the value as an index into its names and puts everything up to redoID in
    // the first category.
    enum { undoID = 1, redoID, otherID, hiddenID, readOnlyID };

    /** Five commands in two categories: one hidden from key editors, one read-only. */
    struct Target  : public juce::ApplicationCommandTarget
    {
        // No further target is asked, and perform() does nothing but report success: these tests
        // are about keys, not about running commands.
        juce::ApplicationCommandTarget* getNextCommandTarget() override     { return nullptr; }
        bool perform (const InvocationInfo&) override                       { return true; }

        void getAllCommands (juce::Array<juce::CommandID>& ids) override
        {
            ids.addArray ({ undoID, redoID, otherID, hiddenID, readOnlyID });
        }

        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            // The empty string fills index 0, which no ID uses, so undoID (1) finds "Undo" and
            // readOnlyID (5) finds "Fixed". A new ID needs a name at the matching position.
            const char* names[] = { "", "Undo", "Redo", "Other", "Hidden", "Fixed" };
            // IDs 1 and 2 go to "Editing", 3 to 5 to "General". The selection test reaches these
            // categories by position, as sub-items 0 and 1 of the root.
            info.setInfo (names[id], {}, id <= redoID ? "Editing" : "General", 0);
            info.setActive (true);

            // The one default key in the set. The other commands start without keys, so a test
            // that adds some to "Other" counts from zero.
            if (id == undoID)
                info.addDefaultKeypress ('z', juce::ModifierKeys::ctrlModifier);

            // Added with |= after setInfo and setActive have written the flags, so that what they
            // set is kept.
            if (id == hiddenID)
                info.flags |= juce::ApplicationCommandInfo::hiddenFromKeyEditor;

            if (id == readOnlyID)
                info.flags |= juce::ApplicationCommandInfo::readOnlyInKeyEditor;
        }
    };

    class KeyMappingEditorTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            applyColourScheme (ColourScheme());
            commands.registerAllCommandsForTarget (&target);
            // Fills the set from the defaults that the registered commands declare, which here
            // means ctrl + Z for Undo and nothing else.
            commands.getKeyMappings()->resetToDefaultMappings();
            editor = std::make_unique<MacroKeyMappingEditorComponent> (*commands.getKeyMappings());
            // JUCE's TreeView makes components for the rows in view, so the editor needs a real
            // size before any row buttons can be found.
            editor->setBounds (0, 0, 600, 400);
            settle();
        }

        void TearDown() override
        {
            // The editor goes first, while what the base class has set up is still there.
            editor = nullptr;
            WindowTest::TearDown();
        }

        void settle()
        {
            // The order matters: the mapping set's change message has to reach the editor first,
            // then resized() lays out the tree as it is after that change.
            fervaline_test::deliverPendingMessages();
            editor->getTreeView().resized();
        }

        // The very set the editor was built on, so a key added here reaches the editor as a change
        // made elsewhere would.
        juce::KeyPressMappingSet& keys()    { return *commands.getKeyMappings(); }

        /** The buttons of a command's row as shown: its key buttons, then the add button when shown. */
        juce::Array<juce::Button*> getRowButtons (const juce::String& commandName)
        {
            juce::Array<juce::Button*> found;

            // A std::function, because the visitor has to call itself for the children.
            std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
            {
                // A row is found by its component name. Buttons are ruled out, so one that happens
                // to carry the command's name is not taken for the row.
                if (c.getName() == commandName && dynamic_cast<juce::Button*> (&c) == nullptr)
                {
                    // Child order is kept and the tests depend on it: index 0 is read as the first
                    // key button and the last entry as the rightmost button.
                    for (auto* child : c.getChildren())
                        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isVisible())
                            found.add (b);

                    // Ends this branch only. Siblings are still visited, so two rows of the same
                    // name would end up in one list.
                    return;
                }

                for (auto* child : c.getChildren())
                    visit (*child);
            };

            visit (editor->getTreeView());
            return found;
        }

        // The tooltip is the sole mark that tells the add button from a key button. If its text
        // changes, the add button is counted as a key.
        static bool isAddButton (juce::Button* b)   { return b->getTooltip() == "Adds a new key-mapping"; }

        // Destruction runs in reverse order, so the editor would go before the mapping set it
        // works on even without the reset in TearDown.
        juce::ApplicationCommandManager commands;
        Target target;
        std::unique_ptr<MacroKeyMappingEditorComponent> editor;
    };
}

//==============================================================================
TEST_F (KeyMappingEditorTest, ARowShowsUpToThreeKeysAndTheAddButtonWhileThereIsRoom)
{
    struct Case { int numKeys, keyButtons; bool addButton; };
    // No case expects more than three buttons. Two keys leave a place for the add button, three
    // fill the row so the add button goes, and with five keys two get no button.
    const Case cases[] = { { 0, 0, true }, { 2, 2, true }, { 3, 3, false }, { 5, 3, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.numKeys);
        // All cases share one editor, so the keys of the case before are removed first.
        keys().clearAllKeyPresses (otherID);

        // 'a' + i gives a different key each time. Adding the same key twice to a command would
        // leave just one mapping and spoil the count.
        for (int i = 0; i < c.numKeys; ++i)
            keys().addKeyPress (otherID, juce::KeyPress ('a' + i, juce::ModifierKeys::altModifier, 0));

        settle();
        auto buttons = getRowButtons ("Other");
        int numKey = 0, numAdd = 0;

        for (auto* b : buttons)
        {
            (isAddButton (b) ? numAdd : numKey)++;
            const int h = 18;
            EXPECT_EQ (b->getHeight(), h);

            if (isAddButton (b))
            {
                EXPECT_EQ (b->getWidth(), h);
            }
            else
            {
                // With h at 18 this accepts 72 to 144 pixels. The real width is printed when the
                // check fails.
                EXPECT_TRUE (b->getWidth() >= 4 * h && b->getWidth() <= 8 * h) << b->getWidth();
            }
        }

        EXPECT_EQ (numKey, c.keyButtons);
        EXPECT_EQ (numAdd, c.addButton ? 1 : 0);

        // Right to left, 5 pixels apart, the last 4 pixels in from the edge.
        if (! buttons.isEmpty())
        {
            // The guard is needed because getLast() returns a null pointer for an empty array.
            EXPECT_EQ (buttons.getLast()->getRight(), buttons.getLast()->getParentWidth() - 4);
        }

        for (int i = 1; i < buttons.size(); ++i)
            EXPECT_EQ (buttons[i]->getX() - buttons[i - 1]->getRight(), 5);
    }
}

TEST_F (KeyMappingEditorTest, HiddenCommandsHaveNoRowAndReadOnlyOnesDisabledButtons)
{
    auto* root = editor->getTreeView().getRootItem();
    EXPECT_EQ (MacroKeyMappingEditorComponent::findMappingItem (root, hiddenID), nullptr);
    // Shows that the search does find commands, so the null above means that the hidden one has no
    // row.
    EXPECT_NE (MacroKeyMappingEditorComponent::findMappingItem (root, otherID), nullptr);

    // Read-only limits the editor, not the mapping set, so the key can be added here and gives the
    // row a key button to examine.
    keys().addKeyPress (readOnlyID, juce::KeyPress ('q', juce::ModifierKeys::altModifier, 0));
    keys().addKeyPress (otherID, juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0));
    settle();

    auto fixed = getRowButtons ("Fixed"), other = getRowButtons ("Other");
    // One key button and the add button. ASSERT ends the test here on another count, because index
    // 0 is dereferenced below.
    ASSERT_EQ (fixed.size(), 2);
    ASSERT_EQ (other.size(), 2);

    for (auto* b : fixed)
        EXPECT_FALSE (b->isEnabled());

    for (auto* b : other)
        EXPECT_TRUE (b->isEnabled());

    // A disabled key button is drawn without its box; the enabled one (the control) has it.
    auto disabled = fervaline_test::paintToImage (*fixed[0]);
    auto enabled = fervaline_test::paintToImage (*other[0]);
    // The probe is one pixel in from the left edge at half height, where it should meet the box
    // and not the label.
    const int y = disabled.getHeight() / 2;
    EXPECT_EQ (disabled.getPixelAt (1, y).getAlpha(), 0);
    EXPECT_GT (enabled.getPixelAt (1, y).getAlpha(), 0);
}

TEST_F (KeyMappingEditorTest, AKeyButtonsLabelIsDrawnInTheEditorsTextColour)
{
    keys().addKeyPress (otherID, juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0));
    settle();

    // Under the program's own look, whose toolkit default for key buttons is black.
    DarkLookAndFeel look;
    // Set on the editor, not on the button, so the button has to pick up its colours through its
    // parents.
    editor->setLookAndFeel (&look);
    auto buttons = getRowButtons ("Other");
    ASSERT_FALSE (buttons.isEmpty());
    auto image = fervaline_test::paintToImage (*buttons[0]);
    // The look is a local that ends with this body while the editor lives until TearDown, so the
    // link is cut as soon as the image is drawn.
    editor->setLookAndFeel (nullptr);

    // The label's most opaque pixel carries the text colour (the box is a faint fill of it).
    juce::Colour label;

    // The search starts from a default colour with alpha 0, so any visible pixel beats it. Among
    // equally opaque pixels the first one found stays.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (auto c = image.getPixelAt (x, y); c.getAlpha() > label.getAlpha())
                label = c;

    // More than 200 of 255 means that a pixel of the text was found and not just the faint box.
    ASSERT_GT (label.getAlpha(), 200) << "no label was drawn";
    // Brightness is compared with some slack, since smoothed text edges need not hold the exact
    // colour.
    EXPECT_NEAR (label.getPerceivedBrightness(), textColour.getPerceivedBrightness(), 0.1f);
    // Control: the text colour reads on the editor's background.
    EXPECT_GT (std::abs (textColour.getPerceivedBrightness() - containerBackground.getPerceivedBrightness()), 0.3f);
}

TEST_F (KeyMappingEditorTest, TheKeyMenuRemovesAKeyAndAnInvalidKeyChangesNothing)
{
    keys().addKeyPress (otherID, juce::KeyPress ('x', juce::ModifierKeys::altModifier, 0));
    keys().addKeyPress (otherID, juce::KeyPress ('y', juce::ModifierKeys::altModifier, 0));
    settle();

    services.addAnswer (2);     // "Remove this key-mapping"
    // Button 0 belongs to the first key added, alt + X. Comparing the whole list shows that this
    // key went and alt + Y stayed.
    fervaline_test::MouseDriver (*getRowButtons ("Other")[0], &services).down ({ 3.0f, 3.0f });
    EXPECT_EQ (keys().getKeyPressesAssignedToCommand (otherID),
               juce::Array<juce::KeyPress> ({ juce::KeyPress ('y', juce::ModifierKeys::altModifier, 0) }));

    // Index -1 stands for a new key, not the replacement of an existing one. A default KeyPress is
    // invalid, so nothing may be added.
    editor->setNewKey (otherID, -1, juce::KeyPress());
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (keys().getKeyPressesAssignedToCommand (otherID).size(), 1);
}

TEST_F (KeyMappingEditorTest, TakingAnotherCommandsKeyAsksFirst)
{
    const juce::KeyPress undoKey ('z', juce::ModifierKeys::ctrlModifier, 0);
    EXPECT_EQ (editor->getKeyEntryMessage (redoID, undoKey), "Key: ctrl + Z\n\n(Currently assigned to \"Undo\")");
    // A key that the command itself already holds is no conflict, so no owner is named.
    EXPECT_EQ (editor->getKeyEntryMessage (undoID, undoKey), "Key: ctrl + Z");

    // Cancel: the key stays with Undo.
    services.addAnswer (0);
    editor->setNewKey (redoID, -1, undoKey);
    // The answer may come back through the message queue, so it is delivered before the keys are
    // read.
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (keys().findCommandForKeyPress (undoKey), (juce::CommandID) undoID);

    services.addAnswer (1);
    editor->setNewKey (redoID, -1, undoKey);
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (keys().findCommandForKeyPress (undoKey), (juce::CommandID) redoID);
    // The key moves and is not shared. It was Undo's only key, so Undo is left with none.
    EXPECT_TRUE (keys().getKeyPressesAssignedToCommand (undoID).isEmpty());

    juce::StringArray questions;

    for (auto& item : services.getShownItems())
        if (item.kind == "okCancel")
            questions.add (item.title + ": " + item.text);

    // One question for the refused attempt and one for the accepted one.
    ASSERT_EQ (questions.size(), 2);
    EXPECT_EQ (questions[0], "Change key-mapping: This key is already assigned to the command \"Undo\"\n\n"
                             "Do you want to re-assign it to this new command instead?");

    // A free key is taken at once, in the place of the button's key.
    const juce::KeyPress free ('k', juce::ModifierKeys::altModifier, 0);
    services.clearShownItems();
    // Index 0 is ctrl + Z, which Redo has just taken. It is replaced, so the list holds alt + K
    // alone and not both keys.
    editor->setNewKey (redoID, 0, free);
    EXPECT_EQ (keys().getKeyPressesAssignedToCommand (redoID), juce::Array<juce::KeyPress> ({ free }));
    EXPECT_TRUE (services.getShownItems().empty());
}

TEST_F (KeyMappingEditorTest, TheKeyEntryWindowNamesTheCommandThatHasTheKey)
{
    if (! fervaline_test::hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("the key entry window is a desktop window");

    settle();
    auto buttons = getRowButtons ("Redo");
    // Redo has no keys at this point, so its single button is the add button, and clicking it asks
    // for a new key.
    ASSERT_EQ (buttons.size(), 1);
    fervaline_test::MouseDriver (*buttons[0], &services).click ({ 3.0f, 3.0f });

    // The test holds no pointer to the window, so it is found as the current modal component.
    auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "New key-mapping");

    fervaline_test::pressKey (*window, juce::KeyPress ('j', juce::ModifierKeys::altModifier, 0));
    // Result 1 stands for agreeing. JUCE runs the modal callback later from the message loop, so
    // messages are delivered before the mapping is checked.
    window->exitModalState (1);
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (keys().findCommandForKeyPress (juce::KeyPress ('j', juce::ModifierKeys::altModifier, 0)), (juce::CommandID) redoID);
}

TEST_F (KeyMappingEditorTest, SelectionIsToldAndOpennessSurvivesARebuild)
{
    struct Listener  : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override     { ++count; }
        int count = 0;
    } listener;

    editor->addChangeListener (&listener);
    auto* root = editor->getTreeView().getRootItem();
    auto* redo = MacroKeyMappingEditorComponent::findMappingItem (root, redoID);
    ASSERT_NE (redo, nullptr);
    // The second argument deselects all other items, so there is a single selected row at any time
    // here.
    redo->setSelected (true, true);
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (editor->getSelectedCommandID(), redoID);
    // JUCE may merge several change messages into one callback, so the exact count is left open.
    EXPECT_GT (listener.count, 0);

    // A category row is no command.
    root->getSubItem (1)->setSelected (true, true);
    EXPECT_EQ (editor->getSelectedCommandID(), -1);

    // Closed stays closed across a key change.
    root->getSubItem (0)->setOpen (false);
    // The key goes to a command in the other category, so the closed one is affected by nothing
    // but the rebuild.
    keys().addKeyPress (otherID, juce::KeyPress ('w', juce::ModifierKeys::altModifier, 0));
    settle();
    // Fetched again, because items from before the rebuild, redo among them, may no longer exist.
    root = editor->getTreeView().getRootItem();
    EXPECT_FALSE (root->getSubItem (0)->isOpen());
    EXPECT_TRUE (root->getSubItem (1)->isOpen());
    // Redo still exists as a command, but the lookup finds no item for it while its category is
    // closed.
    EXPECT_EQ (MacroKeyMappingEditorComponent::findMappingItem (root, redoID), nullptr);

    // A row's drag carries its command.
    auto* other = MacroKeyMappingEditorComponent::findMappingItem (root, otherID);
    ASSERT_NE (other, nullptr);
    // Kept in a local because it holds a reference to the list; the raw pointer below stays valid
    // as long as this does.
    const auto description = other->getDragSourceDescription();
    auto* list = dynamic_cast<MacroKeyMappingEditorComponent::CommandIDDragList*> (description.getObject());
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->commandIDs, juce::Array<juce::CommandID> ({ otherID }));

    // The listener is a local and the editor outlives it, so it must be removed before the body
    // ends.
    editor->removeChangeListener (&listener);
}

//==============================================================================
TEST_F (KeyMappingEditorTest, TheApplicationsEditorHidesProtectsAndNamesSurfaceKeys)
{
    FervalineCommandManager appCommands;
    // Declared after appCommands so that it is destroyed first: it works on that manager's mapping
    // set.
    FervalineKeyMappingEditorComponent app (*appCommands.getKeyMappings());
    app.setBounds (0, 0, 600, 400);
    auto* root = app.getTreeView().getRootItem();

    for (auto hidden : { 0x62e72968u, 0x3c5aeb6au })
        EXPECT_EQ (MacroKeyMappingEditorComponent::findMappingItem (root, (juce::CommandID) hidden), nullptr);

    // The literals are unsigned and cast because CommandID is a signed int: 0x8268b050, for one,
    // is too large for a positive int and becomes a negative ID.
    for (auto fixed : { 0x18242u, 0x2eaf75u, 0x6581e93u, 0x8268b050u, 0xb06685abu })
        EXPECT_TRUE (app.isCommandReadOnly ((juce::CommandID) fixed));

    // Control: Undo is shown and may be changed.
    constexpr auto undo = (juce::CommandID) 0x36d8e4;
    EXPECT_FALSE (app.isCommandReadOnly (undo));

    struct Case { int code; const char* text; };
    // The numbering jumps from 0x123009 (F7) to 0x123010 (F8), so the codes 0x12300A to 0x12300F
    // in between are not in the table.
    const Case cases[] = {
        { 0x123001, "MCU User Switch A" }, { 0x123002, "MCU User Switch B" },
        { 0x123003, "AlphaTrack F1" },     { 0x123009, "AlphaTrack F7" },
        { 0x123010, "AlphaTrack F8" },     { 0x123011, "AlphaTrack Footswitch" },
    };

    for (auto& c : cases)
        EXPECT_EQ (app.getDescriptionForKeyPress (juce::KeyPress (c.code)), c.text) << c.code;

    // 0x12300A is the first code in that gap and 'A' an ordinary key. Both must fall back to
    // JUCE's own description.
    for (int code : { 0x12300A, (int) 'A' })
        EXPECT_EQ (app.getDescriptionForKeyPress (juce::KeyPress (code)), juce::KeyPress (code).getTextDescription()) << code;
}
