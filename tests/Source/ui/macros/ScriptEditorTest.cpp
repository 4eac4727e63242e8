/*
 * Drives a ScriptEditor, the key mapping tree it follows and the shared macro store together, and
 * checks what is stored, shown and painted. Selecting a row reaches the editor through later
 * messages, so the tests pump the message queue between an action and its check. Typing marks the
 * edit as pending at once; a test run then ends in a tick or a cross, and a script that fails it
 * is not stored. Changing the command or deleting the editor commits a pending edit without
 * waiting for that run.
 */
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/macros/FervalineCodeTokeniser.h"
#include "ui/macros/FervalineCommandManager.h"
#include "ui/macros/MacrosManager.h"
#include "ui/macros/ScriptEditor.h"
#include "ui/settings/MacroKeyMappingEditorComponent.h"

#include <gtest/gtest.h>

namespace
{
    // The value is above the largest int, so the cast is needed and the ID is negative. It belongs
    // to a built-in command, whose script can be shown but not edited.
    constexpr int startPlayingID = (int) 0xe273ae70;

    /** How many pixels of the image lie within a small distance of the colour. */
    int countPixelsNear (const juce::Image& image, juce::Colour colour)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                auto p = image.getPixelAt (x, y);

                // Adds up the three channel differences and ignores alpha. For the target (207,
                // 56, 165), a pixel of (200, 60, 160) differs by 7 + 4 + 5 = 16 and counts.
                // Smoothed edges that blend further into the background do not, so callers compare
                // with small minimums rather than exact areas.
                if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                      + std::abs (p.getBlue() - colour.getBlue()) < 24)
                    ++count;
            }

        return count;
    }

    class ScriptEditorTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            applyColourScheme (ColourScheme());
            commands = std::make_unique<FervalineCommandManager>();
            // The list refers to the manager's key mappings and the editor refers to the list,
            // which fixes the order of construction here and its reverse in TearDown.
            keys = std::make_unique<MacroKeyMappingEditorComponent> (*commands->getKeyMappings());
            keys->setBounds (0, 0, 400, 600);
            editor = std::make_unique<ScriptEditor> (*keys);
            editor->setBounds (0, 0, 500, 300);

            macro = macros->createNewMacro();
            macros->setScript (macro, "var a = 1;");
            // The macro was created after the list and the editor, so their change messages are
            // delivered now and don't arrive in the middle of a test.
            fervaline_test::deliverPendingMessages();
        }

        void TearDown() override
        {
            // Users go before what they refer to: editor, list, then manager. A test may already
            // have deleted the editor, in which case this line does nothing.
            editor = nullptr;
            keys = nullptr;
            commands = nullptr;
            WindowTest::TearDown();
        }

        /** Selects the command's row as a click would, and lets the editor follow. */
        void select (int id)
        {
            // A macro created just before has no row until the mappings' change message is
            // handled, so that message is sent now, ahead of the search.
            keys->getMappings().dispatchPendingMessages();
            auto* row = MacroKeyMappingEditorComponent::findMappingItem (keys->getTreeView().getRootItem(), id);
            // A failed ASSERT returns from this helper only; the calling test carries on after it.
            ASSERT_NE (row, nullptr);
            row->setSelected (true, true);
            // The editor learns of the new selection in a later message, so its command ID is
            // checked only after delivery.
            fervaline_test::deliverPendingMessages();
            ASSERT_EQ (editor->getCommandID(), id);
        }

        // Sends the text as typing rather than through the document, so a read-only editor can
        // refuse it.
        void typeAtEnd (const juce::String& text)
        {
            auto& code = editor->getCodeEditor();
            code.moveCaretToEnd (false);
            fervaline_test::typeText (code, text);
        }

        bool waitForResult()
        {
            // The condition already holds when nothing is pending, so call this only after an
            // edit. Otherwise it returns true at once and the indicator still shows an older
            // result.
            return fervaline_test::pumpUntil ([this] { return ! editor->getParseIndicator().isPending(); });
        }

        // Points to the one MacrosManager that all such pointers share, so scripts set here appear
        // in the editor, and scripts the editor stores can be read back.
        juce::SharedResourcePointer<MacrosManager> macros;
        std::unique_ptr<FervalineCommandManager> commands;
        std::unique_ptr<MacroKeyMappingEditorComponent> keys;
        std::unique_ptr<ScriptEditor> editor;
        // The command ID of the macro made in SetUp, whose script starts as "var a = 1;".
        int macro = 0;
    };
}

//==============================================================================
TEST_F (ScriptEditorTest, ButtonsAndEditingFollowWhetherTheCommandIsAMacro)
{
    struct Case { const char* what; int id; bool editable; juce::String script; };
    // The ID -1 is neither a macro nor a built-in command. The editor must then show an empty,
    // read-only document and still offer the add button.
    const Case cases[] = {
        { "a macro",        macro,          true,  "var a = 1;" },
        { "a built-in",     startPlayingID, false, "Fervaline.startPlayback();" },
        { "nothing",        -1,             false, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor->setCommandID (c.id);
        EXPECT_EQ (editor->getDeleteButton().isVisible(), c.editable);
        EXPECT_EQ (editor->getExportButton().isVisible(), c.editable);
        EXPECT_TRUE (editor->getAddButton().isVisible());
        EXPECT_EQ (editor->getCodeEditor().isReadOnly(), ! c.editable);
        EXPECT_EQ (editor->getNameLabel().isEditableOnDoubleClick(), c.editable);
        EXPECT_EQ (editor->getDocument().getAllContent(), c.script);

        // Typing changes only what may be edited.
        typeAtEnd ("x");
        // Compares two truths: the text is unchanged exactly when the command is not editable.
        // This one line therefore checks that typing works for the macro and is refused for the
        // others.
        EXPECT_EQ (editor->getDocument().getAllContent() == c.script, ! c.editable);
        editor->commitScript();
    }
}

TEST_F (ScriptEditorTest, AnEditIsTestRunAndOnlyAScriptThatRunsIsStored)
{
    select (macro);
    auto& indicator = editor->getParseIndicator();

    typeAtEnd (" a = a + 1;");
    EXPECT_TRUE (indicator.isPending());        // at once, before the test run
    // The store still holds the old script while the new one waits for its test run.
    EXPECT_EQ (macros->getScript (macro), "var a = 1;");
    ASSERT_TRUE (waitForResult());
    EXPECT_TRUE (indicator.isShowingTick());
    EXPECT_EQ (macros->getScript (macro), "var a = 1; a = a + 1;");

    // The bracket is closed by nothing, so the script can't be parsed. The store must keep the
    // text of the last successful run, not the text on screen.
    typeAtEnd (" a = (;");
    ASSERT_TRUE (waitForResult());
    EXPECT_TRUE (indicator.isShowingCross());
    EXPECT_FALSE (indicator.isShowingTick());
    EXPECT_EQ (macros->getScript (macro), "var a = 1; a = a + 1;");

    // The cross tells why when clicked; a tick has nothing to tell (the control).
    services.clearShownItems();
    fervaline_test::MouseDriver (indicator.getCrossButton()).click ({ 10.0f, 10.0f });
    // The bubble is shown on a later turn of the message loop, not within the click.
    fervaline_test::deliverPendingMessages();
    ASSERT_EQ (services.getShownItems().size(), 1u);
    EXPECT_EQ (services.getShownItems()[0].kind, "bubble");
    EXPECT_EQ (services.getShownItems()[0].text, indicator.getErrorText());
    EXPECT_TRUE (indicator.getErrorText().isNotEmpty());

    // Leaving and coming back shows the last script that ran.
    select (startPlayingID);
    // The broken text is not kept with the macro: coming back loads the document from the store
    // again, without " a = (;".
    select (macro);
    EXPECT_EQ (editor->getDocument().getAllContent(), "var a = 1; a = a + 1;");
}

TEST_F (ScriptEditorTest, AnEditIsCommittedWhenTheCommandChangesOrTheEditorGoes)
{
    select (macro);
    typeAtEnd (" var b = 2;");
    ASSERT_TRUE (editor->isEditPending());
    // No result is awaited first, so it is the change of command that has to store the edit.
    select (startPlayingID);
    EXPECT_FALSE (editor->isEditPending());
    EXPECT_EQ (macros->getScript (macro), "var a = 1; var b = 2;");

    select (macro);
    typeAtEnd (" var c = 3;");
    // Deleting the editor while an edit is pending must store it too; otherwise the last typed
    // text would be lost when the window closes.
    editor = nullptr;
    EXPECT_EQ (macros->getScript (macro), "var a = 1; var b = 2; var c = 3;");
}

TEST_F (ScriptEditorTest, AnEndlessLoopShowsTheCrossWithoutHoldingTheMessageThreadForAWholeRun)
{
    select (macro);
    typeAtEnd (" while (true) {}");
    // The clock starts after typing, so it measures the wait for the result and not the simulated
    // key presses.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (waitForResult());
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    EXPECT_TRUE (editor->getParseIndicator().isShowingCross());
    EXPECT_TRUE (editor->getParseIndicator().getErrorText().containsIgnoreCase ("timed"));
    EXPECT_LT (seconds, 4.0);       // a real run's limit is five seconds
    EXPECT_EQ (macros->getScript (macro), "var a = 1;");
    // The test run stops sooner than a real run may. Its shorter limit must not stay behind in the
    // shared manager, where it would cut real macros short.
    EXPECT_DOUBLE_EQ (macros->getMaximumExecutionTime().inSeconds(), MacrosManager::defaultMaximumExecutionSeconds);
}

TEST_F (ScriptEditorTest, AddingAMacroSelectsItsRowAndOpensItsName)
{
    fervaline_test::MouseDriver (editor->getAddButton()).click ({ 5.0f, 5.0f });
    // The name opens for editing only after the new row has been selected through messages, so a
    // check straight after the click would be too early.
    ASSERT_TRUE (fervaline_test::pumpUntil ([this] { return editor->getNameLabel().isBeingEdited(); }));

    const int added = keys->getSelectedCommandID();
    EXPECT_NE (added, macro);
    EXPECT_EQ (macros->getNameForCommandID (added), "Untitled Macro");
    EXPECT_EQ (editor->getCommandID(), added);

    // The name label writes the macro's name.
    if (auto* textEditor = editor->getNameLabel().getCurrentTextEditor())
        textEditor->setText ("Louder", juce::sendNotification);

    // False keeps the typed text, while true would discard it and leave "Untitled Macro" as the
    // name.
    editor->getNameLabel().hideEditor (false);
    EXPECT_EQ (macros->getNameForCommandID (added), "Louder");
}

TEST_F (ScriptEditorTest, ASelectionDueAfterTheEditorWentDoesNothing)
{
    const int before = keys->getSelectedCommandID();
    fervaline_test::MouseDriver (editor->getAddButton()).click ({ 5.0f, 5.0f });
    // The click has queued the selection of the new macro, and the editor is gone before that
    // message arrives. The queued work must notice this rather than use the deleted editor.
    editor = nullptr;
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (keys->getSelectedCommandID(), before);

    // Control: with the editor there, the new macro is selected.
    editor = std::make_unique<ScriptEditor> (*keys);
    fervaline_test::MouseDriver (editor->getAddButton()).click ({ 5.0f, 5.0f });
    fervaline_test::deliverPendingMessages();
    EXPECT_NE (keys->getSelectedCommandID(), before);
}

TEST_F (ScriptEditorTest, DeletingTheShownMacroWhileItsEditIsPendingShowsNothing)
{
    select (macro);
    typeAtEnd (" var b = 2;");
    // A pending edit is normally committed when the command changes. Here the macro no longer
    // exists, so the commit must neither bring it back nor leave an edit pending.
    fervaline_test::MouseDriver (editor->getDeleteButton()).click ({ 5.0f, 5.0f });

    EXPECT_FALSE (macros->isKnownCommand (macro));
    // ID 0 means that no command is shown. This must hold right after the click, before messages
    // are delivered.
    EXPECT_EQ (editor->getCommandID(), 0);
    EXPECT_FALSE (editor->isEditPending());
    EXPECT_FALSE (editor->getCodeEditor().isEnabled());

    // The tree drops the row only when the change message is handled, unlike the editor, which is
    // already empty.
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (MacroKeyMappingEditorComponent::findMappingItem (keys->getTreeView().getRootItem(), macro), nullptr);
}

TEST_F (ScriptEditorTest, HelpNamesTheSignatureOfTheCalledAction)
{
    struct Case { const char* text; const char* restOn; const char* help; };
    // Each case gives the text, the part the mouse rests on and the expected help. In the second,
    // the action's name is taken from the first argument of call, so the help describes
    // insertTrack. The fourth shows that an unfinished call is enough.
    const Case cases[] = {
        { "Fervaline.insertTrack ('audio');",          "insertT",  "var insertTrack (string trackType)" },
        { "Fervaline.call ('insertTrack', 'audio');",  "'aud",     "var insertTrack (string trackType)" },
        { "Fervaline.zoom (1.1, 0.0);",                "zo",       "void zoom (double xProportion, double yProportion)" },
        { "Fervaline.zoom(",                           "zo",       "void zoom (double xProportion, double yProportion)" },
        // Too few tokens, another object, a method without a snippet.
        { "Fervaline.",                                ".",        "" },
        { "Other.insertTrack ('audio');",              "insertT",  "" },
        { "Fervaline.startPlayback();",                "start",    "" },
    };

    editor->setCommandID (macro);
    auto& code = editor->getCodeEditor();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        editor->getDocument().replaceAllContent (c.text);
        const juce::String text (c.text);
        // The position lies just after the first match of restOn. In the first case "insertT"
        // starts at 10 and is 7 long, giving 17, which is inside the method name.
        const juce::CodeDocument::Position at (editor->getDocument(), text.indexOf (c.restOn) + (int) strlen (c.restOn));
        EXPECT_EQ (code.getHelpTextAt (at), c.help);
    }

    editor->commitScript();
}

TEST_F (ScriptEditorTest, TheMenuInsertsSnippetsAndReplacesTheArgumentAtTheCaret)
{
    select (macro);
    auto& code = editor->getCodeEditor();
    editor->getDocument().replaceAllContent ("Fervaline.insertTrack ('audio');");
    // The opening quote is character 23, so position 25 is between the "a" and the "u".
    code.moveCaretTo (juce::CodeDocument::Position (editor->getDocument(), 25), false);    // in "audio"

    juce::PopupMenu menu;
    code.addPopupMenuItems (menu, nullptr);

    juce::StringArray subMenus;

    // Only items with a submenu are collected, so other entries in the editor's menu don't affect
    // the comparison.
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (items.getItem().subMenu != nullptr)
            subMenus.add (items.getItem().text);

    EXPECT_EQ (subMenus, juce::StringArray ("Actions", "Arguments"));

    // An item's ID is the hash of its text, so a choice can be made here without opening the menu.
    // The quotes belong to that text, and the whole argument is replaced, including its own
    // quotes.
    code.performPopupMenuAction (juce::String ("'folder'").hashCode());
    EXPECT_EQ (editor->getDocument().getAllContent(), "Fervaline.insertTrack ('folder');");

    // A snippet's name inserts its script and a line break at the caret.
    code.moveCaretToEnd (false);
    code.performPopupMenuAction (juce::String ("Zoom").hashCode());
    EXPECT_EQ (editor->getDocument().getAllContent(), "Fervaline.insertTrack ('folder');Fervaline.zoom (1.1, 0.0);\n");

    // Control: no call at the caret, no "Arguments".
    editor->getDocument().replaceAllContent ("var a = 1;");
    juce::PopupMenu plain;
    code.addPopupMenuItems (plain, nullptr);
    int numArguments = 0;

    for (juce::PopupMenu::MenuItemIterator items (plain); items.next();)
        numArguments += items.getItem().text == "Arguments" ? 1 : 0;

    EXPECT_EQ (numArguments, 0);
    editor->commitScript();
}

//==============================================================================
TEST_F (ScriptEditorTest, KeywordsStringsAndCommentsTakeTheirColours)
{
    const juce::Colour keyword (0xffcf38a5), string (0xffff4647), comment (0xff4ad257);

    struct Case { const char* text; bool hasKeyword, hasString, hasComment; };
    // The row of H letters gives a string enough solid strokes to be counted. The last case
    // repeats the first behind "//" and expects the comment colour alone, so keywords and strings
    // inside a comment must not be coloured.
    const Case cases[] = {
        { "while (s) s = 'HHHHHHHH';",    true,  true,  false },
        { "while (s) s = 12;",            true,  false, false },
        { "s = 'HHHHHHHH';",              false, true,  false },
        { "// while (s) s = 'HHHHHHHH';", false, false, true },
    };

    editor->setCommandID (macro);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        editor->getDocument().replaceAllContent (c.text);
        fervaline_test::deliverPendingMessages();      // the editor re-tokenises on a later turn
        auto image = fervaline_test::paintToImage (editor->getCodeEditor());

        // Up to three matching pixels count as absent, which tolerates a stray blended pixel that
        // happens to come near the colour.
        EXPECT_EQ (countPixelsNear (image, keyword) > 3, c.hasKeyword);
        EXPECT_EQ (countPixelsNear (image, string) > 3, c.hasString);
        EXPECT_EQ (countPixelsNear (image, comment) > 3, c.hasComment);
    }

    editor->commitScript();
}

TEST_F (ScriptEditorTest, TheIndicatorDrawsATickOrACross)
{
    ScriptEditor::ParseIndicator indicator;
    indicator.setBounds (0, 0, 20, 20);

    indicator.setResult (juce::Result::ok());
    auto tick = fervaline_test::paintToImage (indicator);
    indicator.setResult (juce::Result::fail ("Unexpected token"));
    auto cross = fervaline_test::paintToImage (indicator);
    // Follows the failed result on the same indicator, so the pending state has to clear the cross
    // as well as draw neither sign.
    indicator.showPending();
    auto pending = fervaline_test::paintToImage (indicator);

    EXPECT_GT (countPixelsNear (tick, green), 5);
    // One indicator is reused throughout, and requiring exactly 0 pixels of the other colour shows
    // that each state replaces the one before it.
    EXPECT_EQ (countPixelsNear (tick, red), 0);
    EXPECT_GT (countPixelsNear (cross, red), 5);
    EXPECT_EQ (countPixelsNear (cross, green), 0);
    EXPECT_EQ (countPixelsNear (pending, red) + countPixelsNear (pending, green), 0);
}
