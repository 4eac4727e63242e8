/*
 * Takes the keyboard settings page through saving and loading key files, the built-in layouts, the
 * reset menu, the arrangement of its panes, the custom menu tree and the storing of keys when the
 * settings screen closes. Each test gets a new command manager with default keys, and the text of
 * those defaults is kept for comparison. Whole key sets are compared as the sorted lines from
 * describeKeys(), so a change to the wrong command shows as well. File choices and answers to
 * questions are queued before the call that asks for them.
 */
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/macros/FervalineCommandManager.h"
#include "ui/macros/MacrosManager.h"
#include "ui/macros/ScriptEditor.h"
#include "ui/macros/ScriptTreeItem.h"
#include "ui/settings/ArrangeableTreeView.h"
#include "ui/settings/KeyMappingFiles.h"
#include "ui/settings/KeySettingsPanel.h"
#include "ui/settings/MacroKeyMappingEditorComponent.h"
#include "ui/settings/SettingsPanel.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

#include <gtest/gtest.h>

namespace
{
    namespace GF = fervaline_engine::GlobalFunctions;

    /** Every key of the set as "commandId key", sorted: two sets are equal when these are. */
    juce::StringArray describeKeys (juce::ApplicationCommandManager& commands)
    {
        // A command without keys adds no line, so an empty result means that no command has any
        // key.
        juce::StringArray lines;

        for (int i = 0; i < commands.getNumCommands(); ++i)
        {
            auto id = commands.getCommandForIndex (i)->commandID;

            // The ID is written in the hexadecimal form that key files use, giving lines such as
            // "d487bbe3 ctrl + S".
            for (auto& key : commands.getKeyMappings()->getKeyPressesAssignedToCommand (id))
                lines.add (juce::String::toHexString ((int) id) + " " + FervalineCommandManager::describeKey (key));
        }

        // Sorting removes the influence of the order in which commands were registered and keys
        // were added.
        lines.sort (false);
        return lines;
    }

    bool xmllintAccepts (const juce::File& file, bool html = false)
    {
        // Starts as a failure, so the file counts as accepted only if the program reports 0.
        int exitCode = -1;
        // With --noout xmllint just parses the file and does not print it back; --html makes it
        // use its HTML parser instead of the XML one.
        juce::StringArray args { "xmllint", "--noout" };

        if (html)
            args.add ("--html");

        args.add (file.getFullPathName());
        fervaline_test::runProgram (args, exitCode);
        return exitCode == 0;
    }

    // The page is not made in SetUp but by makePage(), so a test can store settings first or open
    // the whole settings screen instead.
    class KeySettingsPanelTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            fervaline_engine::TempFolderHolder::resetForTests();
            applyColourScheme (ColourScheme());
            commands = std::make_unique<FervalineCommandManager>();
            commands->getKeyMappings()->resetToDefaultMappings();
            // Taken straight after the reset, before any test can change a key. This is the state
            // that restoring the defaults has to bring back.
            defaults = describeKeys (*commands);
            folder = juce::File::createTempFile ("keys");
            // createTempFile() only picks an unused name, so the folder itself still has to be
            // made.
            folder.createDirectory();
        }

        void TearDown() override
        {
            // The page works on the command manager and has to go before it.
            page = nullptr;
            commands = nullptr;
            folder.deleteRecursively();
            fervaline_engine::TempFolderHolder::resetForTests();
            WindowTest::TearDown();
        }

        KeySettingsPanel& makePage()
        {
            // The new page replaces any earlier one and shares the fixture's command manager, so
            // keys changed through keys() are those the page sees.
            page = std::make_unique<KeySettingsPanel> (*commands);
            // The layout test calculates its expected positions from this size.
            page->setBounds (0, 0, 1600, 900);
            fervaline_test::deliverPendingMessages();
            return *page;
        }

        juce::KeyPressMappingSet& keys()                    { return *commands->getKeyMappings(); }
        juce::CommandID idOf (const char* accelerator)      { return commands->findCommandIDByName (accelerator); }

        bool hasKey (const char* accelerator, const char* key)
        {
            // Compares parsed keys and not text, so the order of the modifiers in the description
            // does not matter.
            return keys().containsMapping (idOf (accelerator), juce::KeyPress::createFromDescription (key));
        }

        /** A user change that must survive anything that fails. */
        void makeUserChange()
        {
            // When written out again this key reads "ctrl + shift + alt + F7", and that is the
            // form the tests look for in files and key lists.
            keys().addKeyPress (idOf ("saveEdit"), juce::KeyPress::createFromDescription ("ctrl + alt + shift + F7"));
            // Makes sure the set really differs from the defaults; otherwise a load that wrongly
            // went back to them would pass for one that changed nothing.
            ASSERT_NE (describeKeys (*commands), defaults);
        }

        // Holds a reference to the shared macros manager. Being declared first it is released
        // last, after the page and the commands.
        juce::SharedResourcePointer<MacrosManager> macros;
        std::unique_ptr<FervalineCommandManager> commands;
        std::unique_ptr<KeySettingsPanel> page;
        juce::StringArray defaults;
        juce::File folder;
    };
}

//==============================================================================
TEST_F (KeySettingsPanelTest, SavedFilesHoldTheDifferencesOrEveryKeyAndReadBack)
{
    auto& p = makePage();
    auto file = folder.getChildFile ("mine.fervalinekeys");

    // No change from the defaults: an empty differences document.
    services.addFileAnswer (folder.getChildFile ("mine"));
    // The chosen name has no extension while the file is expected as mine.fervalinekeys, so saving
    // must add it. The argument false asks for the differences only.
    p.saveKeyMappings (false);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (xmllintAccepts (file));
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "KEYMAPPINGS");
    // "1" marks the rows as changes to the defaults, so a document without rows stands for exactly
    // the defaults.
    EXPECT_EQ (xml->getStringAttribute ("basedOnDefaults"), "1");
    EXPECT_EQ (xml->getNumChildElements(), 0);
    // The file used is remembered under "keymap" as the last path.
    EXPECT_EQ (GF::getLastPath ("keymap"), file);

    // Every key (Shift held), answering the overwrite question.
    makeUserChange();
    auto changed = describeKeys (*commands);
    services.addFileAnswer (file);
    // Queued because the file now exists, so saving asks before it overwrites.
    services.addAnswer (1);
    p.saveKeyMappings (true);
    xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("basedOnDefaults"), "0");
    // One element for each key, just as describeKeys() gives one line for each key.
    EXPECT_EQ (xml->getNumChildElements(), changed.size());

    // IDs must be plain lower-case hexadecimal without prefix or minus sign, also for those that
    // are negative as an int.
    for (auto* row : xml->getChildIterator())
        EXPECT_TRUE (row->getStringAttribute ("commandId").containsOnly ("0123456789abcdef")) << row->toString();

    // A full file read back gives the same set, from whatever the keys were.
    keys().clearAllKeyPresses();
    services.addFileAnswer (file);
    p.loadKeyMappings();
    // The set was empty before loading, so every line here came from the file, the user's own key
    // included.
    EXPECT_EQ (describeKeys (*commands), changed);
}

TEST_F (KeySettingsPanelTest, ADifferencesFileFromElsewhereLoadsOnTopOfTheDefaults)
{
    // Written by an independent writer, with rows this program must skip.
    auto file = folder.getChildFile ("other.fervalinekeys");
    auto script = folder.getChildFile ("write.py");
    // The rows are, in order, an added key, a removed key, a key for an ID that no command has,
    // and a mapping with an empty key. Just the first two may have an effect. The ID d487bbe3 is
    // that of saveEdit, as the checks below show.
    script.replaceWithText (
        "import sys, xml.etree.ElementTree as ET\n"
        "root = ET.Element('KEYMAPPINGS', basedOnDefaults='1')\n"
        "ET.SubElement(root, 'MAPPING', commandId='d487bbe3', description='save', key='ctrl + alt + shift + F7')\n"
        "ET.SubElement(root, 'UNMAPPING', commandId='d487bbe3', description='save', key='ctrl + S')\n"
        "ET.SubElement(root, 'MAPPING', commandId='deadbeef', description='unknown', key='shift + F7')\n"
        "ET.SubElement(root, 'MAPPING', commandId='5f82198f', description='no key', key='')\n"
        "ET.ElementTree(root).write(sys.argv[1], encoding='UTF-8', xml_declaration=True)\n");
    int exitCode = -1;
    fervaline_test::runProgram ({ "python3", script.getFullPathName(), file.getFullPathName() }, exitCode);
    // Without the written file the rest would test nothing, so the test ends here if the script
    // fails.
    ASSERT_EQ (exitCode, 0);

    auto& p = makePage();
    keys().clearAllKeyPresses();    // the defaults come back first
    // Made before the load so that the lines logged during it are caught.
    fervaline_test::LogCapture log;
    services.addFileAnswer (file);
    p.loadKeyMappings();

    EXPECT_TRUE (hasKey ("saveEdit", "ctrl + alt + shift + F7"));
    EXPECT_FALSE (hasKey ("saveEdit", "ctrl + S"));
    // 0 is JUCE's answer when no command has the key, so the unknown row left nothing behind.
    EXPECT_EQ (keys().findCommandForKeyPress (juce::KeyPress::createFromDescription ("shift + F7")), 0);

    auto expected = defaults;
    expected.removeString ("d487bbe3 ctrl + S");
    // Written the way describeKeys() prints it, with shift before alt, unlike the file. It is
    // added at the end, so the list has to be sorted again.
    expected.add ("d487bbe3 ctrl + shift + alt + F7");
    expected.sort (false);
    EXPECT_EQ (describeKeys (*commands), expected);
    EXPECT_TRUE (log.contains ("*** ERROR: Ignoring the key mapping \"shift + F7\" of the command \"deadbeef\""));

    // Skipped rows are reported in the log alone. The load as a whole succeeded, so the user must
    // not see a warning.
    for (auto& shown : services.getShownItems())
        EXPECT_NE (shown.kind, "warning") << shown.text;
}

TEST_F (KeySettingsPanelTest, BadKeyFilesChangeNothingAndSaySo)
{
    // Each case brings its own way to spoil the file, since some are written as text, one as a
    // stream and one by deleting it.
    struct Case { const char* name; std::function<void (const juce::File&)> write; };

    const Case cases[] = {
        { "not XML",        [] (const juce::File& f) { f.replaceWithText ("this is not a key file"); } },
        { "empty",          [] (const juce::File& f) { f.replaceWithText (""); } },
        { "another root",   [] (const juce::File& f) { f.replaceWithText ("<MACROS><MAPPING commandId=\"d487bbe3\" key=\"F7\"/></MACROS>"); } },
        { "20000 deep",     [] (const juce::File& f)
                            {
                                // Elements nested 20000 deep: a reader that calls itself for each
                                // level could run out of stack here.
                                juce::String text ("<KEYMAPPINGS basedOnDefaults=\"0\">");
                                text << juce::String::repeatedString ("<a>", 20000) << juce::String::repeatedString ("</a>", 20000) << "</KEYMAPPINGS>";
                                f.replaceWithText (text);
                            } },
        { "50 MB",          [] (const juce::File& f)
                            {
                                juce::FileOutputStream out (f);
                                out.writeText ("<KEYMAPPINGS basedOnDefaults=\"0\">", false, false, nullptr);
                                juce::String row ("<MAPPING commandId=\"d487bbe3\" description=\"x\" key=\"F7\"/>\n");

                                // The count is in characters, which equals bytes because the row
                                // is plain ASCII. Writing row by row avoids building the whole
                                // text in memory.
                                for (juce::int64 written = 0; written < 50 * 1024 * 1024; written += row.length())
                                    out.writeText (row, false, false, nullptr);

                                out.writeText ("</KEYMAPPINGS>", false, false, nullptr);
                            } },
        { "missing",        [] (const juce::File& f) { f.deleteFile(); } },
    };

    auto& p = makePage();
    makeUserChange();
    // Taken after the user change, so both losing that change and falling back to the defaults
    // would be noticed.
    const auto before = describeKeys (*commands);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto file = folder.getChildFile ("bad.fervalinekeys");
        c.write (file);

        fervaline_test::LogCapture log;
        // Emptied for each case, so that the last item shown further down belongs to this load and
        // not to the one before.
        services.clearShownItems();
        services.addFileAnswer (file);
        p.loadKeyMappings();

        EXPECT_EQ (describeKeys (*commands), before);
        // Only the start of the line is checked, as the reason after the colon can differ from
        // case to case.
        EXPECT_TRUE (log.contains ("*** ERROR: Couldn't load key mappings: "));
        auto shown = services.getShownItems();
        // Must be an ASSERT: calling back() on an empty list is undefined.
        ASSERT_FALSE (shown.empty());
        EXPECT_EQ (shown.back().kind, "warning");
        EXPECT_EQ (shown.back().title, "Key Mappings");
        EXPECT_EQ (shown.back().text, "There was an error trying to load this file..");
    }

    // Control: a good file in the same place does change the keys.
    auto file = folder.getChildFile ("bad.fervalinekeys");
    // A differences document without rows means the plain defaults, so the user's key has to
    // disappear. This proves that loading from this path can change the keys.
    file.replaceWithText ("<KEYMAPPINGS basedOnDefaults=\"1\"/>");
    services.addFileAnswer (file);
    p.loadKeyMappings();
    EXPECT_EQ (describeKeys (*commands), defaults);
}

TEST_F (KeySettingsPanelTest, OverwritingAsksFirstAndAReadOnlyFileIsKept)
{
    auto& p = makePage();
    makeUserChange();
    auto file = folder.getChildFile ("old.fervalinekeys");
    file.replaceWithText ("old");

    // Cancel leaves the file.
    services.addFileAnswer (file);
    // 0 refuses the overwrite question, 1 further down agrees to it.
    services.addAnswer (0);
    p.saveKeyMappings (false);
    EXPECT_EQ (file.loadFileAsString(), "old");
    auto shown = services.getShownItems();
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.back().kind, "okCancel");
    EXPECT_EQ (shown.back().text, "The file you've chosen already exists - are you sure you want to overwrite it?");

    // A read-only file: a warning, and the file as it was.
    ASSERT_TRUE (file.setReadOnly (true));
    // Removes the question shown above, so that the last item is the outcome of the second
    // attempt.
    services.clearShownItems();
    services.addFileAnswer (file);
    // The user agrees to overwrite, so the refusal has to come from the file itself.
    services.addAnswer (1);
    fervaline_test::LogCapture log;
    p.saveKeyMappings (false);
    // Lifted before the checks, so that the control below can write the file and TearDown can
    // delete it even if a check ends the test early.
    file.setReadOnly (false);
    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_TRUE (log.contains ("*** ERROR: Couldn't write the key mappings to " + file.getFullPathName()));
    shown = services.getShownItems();
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.back().kind, "warning");
    EXPECT_EQ (shown.back().text, "There was an error trying to write to this file..");

    // Control: agreeing on a writable file replaces it.
    services.addFileAnswer (file);
    services.addAnswer (1);
    p.saveKeyMappings (false);
    // The user's key in the file shows that the new contents were written and "old" was replaced.
    EXPECT_TRUE (file.loadFileAsString().contains ("ctrl + shift + alt + F7"));
}

TEST_F (KeySettingsPanelTest, EachLayoutChangesTheDefaultsAsItSaysAndRestoringUndoesIt)
{
    auto& p = makePage();

    for (int layout = 1; layout <= KeyMappingFiles::numLayouts; ++layout)
    {
        SCOPED_TRACE (layout);
        juce::String error;
        // The built-in layouts go through the same kind of XML as key files, so the test can read
        // the rows itself and compare them with the result.
        auto xml = KeyMappingFiles::parse (KeyMappingFiles::getLayoutText (layout), error);
        ASSERT_NE (xml, nullptr) << error;
        EXPECT_FALSE (xml->hasAttribute ("basedOnDefaults"));
        // A lower bound, so that a layout that came out nearly empty cannot pass the row checks
        // below for lack of rows.
        EXPECT_GT (xml->getNumChildElements(), 40);

        fervaline_test::LogCapture log;
        services.addAnswer (1);
        // Layout 1 gives useLayout1, layout 2 the value after it and so on, so the layout choices
        // must stay consecutive and in order.
        ASSERT_TRUE (p.resetKeys ((KeySettingsPanel::ResetChoice) (KeySettingsPanel::useLayout1 + layout - 1)));
        EXPECT_FALSE (log.hasError()) << log.getLines().joinIntoString ("\n");

        // Every addition is there and every removal gone, whatever the order of the modifiers.
        for (auto* row : xml->getChildIterator())
        {
            // getHexValue32() gives a signed 32-bit number, as CommandID is, so IDs with the top
            // bit set such as d487bbe3 come out as the right negative value.
            auto id = (juce::CommandID) row->getStringAttribute ("commandId").getHexValue32();
            auto key = juce::KeyPress::createFromDescription (row->getStringAttribute ("key"));
            // One check for both kinds of row: a MAPPING must be in the set, any other row must
            // not be.
            EXPECT_EQ (keys().containsMapping (id, key), row->hasTagName ("MAPPING")) << row->toString();
        }

        // Going back to the defaults also makes the next layout start from them and not from the
        // result of this one.
        services.addAnswer (1);
        ASSERT_TRUE (p.resetKeys (KeySettingsPanel::restoreDefaults));
        EXPECT_EQ (describeKeys (*commands), defaults);
    }

    // The second layout's moved keys.
    services.addAnswer (1);
    p.resetKeys (KeySettingsPanel::useLayout2);
    // Asks from the key's side which command answers to it. The hasKey() check at the end asks
    // from the command's side, to show that delWithSource does not hold ctrl + M as well.
    auto commandFor = [this] (const char* key) { return keys().findCommandForKeyPress (juce::KeyPress::createFromDescription (key)); };
    EXPECT_EQ (commandFor ("ctrl + shift + M"), idOf ("insertMidiClip"));
    EXPECT_EQ (commandFor ("ctrl + M"), idOf ("midiControllerMappingWindow"));
    EXPECT_FALSE (hasKey ("delWithSource", "ctrl + M"));
}

TEST_F (KeySettingsPanelTest, TheResetMenuAsksBeforeItChangesAnything)
{
    auto& p = makePage();
    makeUserChange();
    const auto before = describeKeys (*commands);

    // Cancelled at the question.
    services.addAnswer (KeySettingsPanel::clearAll);
    services.addAnswer (0);
    p.showResetMenu();
    EXPECT_EQ (describeKeys (*commands), before);
    juce::StringArray items;
    auto menu = KeySettingsPanel::createResetMenu();

    // The ID is put beside each text because it is the value the menu returns. It has to agree
    // with ResetChoice, where clearAll is what the test queues as its menu answer.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().text + " [" + juce::String (it.getItem().itemID) + "]");

    EXPECT_EQ (items.joinIntoString ("\n"),
               "Restore default Fervaline key mappings [1]\nClear all mappings [2]\nUse alternative Fervaline key-mappings [3]\n"
               "Alternative layout 2 [4]\nAlternative layout 3 [5]");
    auto shown = services.getShownItems();
    ASSERT_FALSE (shown.empty());
    // The last item shown is the question and not the menu, so the title proves that it was asked.
    EXPECT_EQ (shown.back().title, "Set All Key Mappings");

    // Agreed.
    services.addAnswer (KeySettingsPanel::clearAll);
    services.addAnswer (1);
    p.showResetMenu();
    // No lines at all means that every command lost its keys, the user's change included.
    EXPECT_TRUE (describeKeys (*commands).isEmpty());
}

TEST_F (KeySettingsPanelTest, TheLayoutFollowsTheShownPanes)
{
    // Stored before the page is made, and above the largest share allowed, so the limit is tested
    // when the script editor is first shown.
    GF::setUserSetting (KeySettingsPanel::scriptEditorHeight, 0.95);
    auto& p = makePage();
    EXPECT_FALSE (p.isScriptEditorShown());
    EXPECT_FALSE (p.getTreeFrame().isVisible());
    // With both panes hidden the key editor is 800 pixels wide, starting after the margin of 6.
    EXPECT_EQ (p.getKeyEditor().getRight(), 6 + 800);

    // The toggles flip the panes and their settings.
    p.getButton (KeySettingsPanel::treeEditorButtonIndex).triggerClick();
    p.getButton (KeySettingsPanel::scriptEditorButtonIndex).triggerClick();
    // triggerClick() acts through a posted message, so neither pane changes until messages are
    // delivered.
    fervaline_test::deliverPendingMessages();
    EXPECT_TRUE ((bool) GF::getUserSetting (KeySettingsPanel::scriptTreeEditorVisible));
    EXPECT_TRUE ((bool) GF::getUserSetting (KeySettingsPanel::scriptEditorVisible));
    EXPECT_TRUE (p.getButton (KeySettingsPanel::treeEditorButtonIndex).getToggleState());
    // The content is now 1100 wide and the tree takes the last 300 of it, less a gap of 4: x is 6
    // + 1100 - 300 + 4 = 810 and the right edge 1106. The height is 900 - 12 - 34 = 854.
    EXPECT_EQ (p.getTreeFrame().getBounds(), juce::Rectangle<int> (6 + 1100 - 300 + 4, 6, 296, 900 - 12 - 34));

    // 0.95 is used as 0.8 of the height above the buttons.
    const int contentHeight = 900 - 12 - 34;
    EXPECT_EQ (p.getScriptEditor().getBottom(), 6 + contentHeight);
    // 0.8 of 854 is 683.2, rounded to 683, and less 4 this gives a height of 679. With its bottom
    // at 860 the script editor starts at 181.
    EXPECT_EQ (p.getScriptEditor().getHeight(), juce::roundToInt (0.8f * (float) contentHeight) - 4);
    // The next two checks show that key editor, divider and script editor follow each other from
    // top to bottom without a gap.
    EXPECT_EQ (p.getDivider().getBottom(), p.getScriptEditor().getY());
    EXPECT_EQ (p.getKeyEditor().getBottom(), p.getDivider().getY());
    EXPECT_EQ (p.getKeyEditor().getRight(), 6 + 1100 - 300);

    // Buttons: min (150, 800 / 6) wide, left to right.
    EXPECT_EQ (p.getButton (KeySettingsPanel::resetButtonIndex).getBounds(), juce::Rectangle<int> (6, 900 - 6 - 26, 133, 22));
    // Five buttons stand before this one, so it starts at 6 + 665 = 671.
    EXPECT_EQ (p.getButton (KeySettingsPanel::treeEditorButtonIndex).getX(), 6 + 5 * 133);

    p.getButton (KeySettingsPanel::treeEditorButtonIndex).triggerClick();
    fervaline_test::deliverPendingMessages();
    EXPECT_FALSE (p.getTreeFrame().isVisible());
    // Hiding the tree brings back the width of 800, although the script editor is still shown.
    EXPECT_EQ (p.getKeyEditor().getRight(), 6 + 800);

    // The divider follows a drag, and the share it stores stays within 0.1 .. 0.8.
    struct Drag { int dy; float expected; };
    // An expected value of 0 means that no limit is reached, so the divider must follow the mouse.
    // Any other value is the limit that the stored share must stop at.
    const Drag drags[] = { { 200, 0.0f }, { -100, 0.0f }, { -2000, 0.8f }, { 2000, 0.1f } };

    for (auto& d : drags)
    {
        SCOPED_TRACE (d.dy);
        // Read again for each drag, because each one starts where the one before left the divider.
        const int startY = p.getDivider().getY();
        fervaline_test::MouseDriver mouse (p.getDivider());
        // Pressed and dragged at the same x, so the mouse moves by exactly dy vertically.
        mouse.down ({ 10.0f, 2.0f });
        mouse.drag ({ 10.0f, 2.0f + (float) d.dy });
        mouse.up ({ 10.0f, 2.0f + (float) d.dy });

        const auto stored = (float) (double) GF::getUserSetting (KeySettingsPanel::scriptEditorHeight);

        if (d.expected > 0.0f)
        {
            EXPECT_FLOAT_EQ (stored, d.expected);
        }
        else
        {
            // One pixel of slack, since the position is worked out again from a share of the
            // height and rounded.
            EXPECT_NEAR (p.getDivider().getY(), startY + d.dy, 1);
            // The share is measured from the divider's top down to 6 + 854 - 1 = 859. A divider at
            // 377 would give 482 / 854, about 0.564. The tolerance of 0.002 is a little under two
            // pixels.
            EXPECT_NEAR (stored, (float) (6 + contentHeight - 1 - p.getDivider().getY()) / (float) contentHeight, 0.002f);
        }
    }
}

TEST_F (KeySettingsPanelTest, TheCustomMenuTreeTakesCommandsAndLosesDeletedMacros)
{
    auto& p = makePage();
    auto& view = p.getTreeView();
    auto state = view.getStateTree();
    // ValueTree's == asks whether both refer to the same data, not whether the contents match. The
    // view therefore edits the macros manager's own tree and no copy.
    EXPECT_EQ (macros->getCustomMenuTree(), state);
    EXPECT_TRUE (view.getMessageLabel().isVisible());
    EXPECT_EQ (view.getMessageLabel().getText(), "Script List Empty\r\nDrag scripts here to begin...");

    auto macro = macros->createNewMacro();
    view.getRootItem()->addNewGroup();
    // The new group appears both as data and as a tree item, each at index 0. The test drops onto
    // the item and reads the result from the data.
    auto group = state.getChild (0);
    auto* groupItem = dynamic_cast<ArrangeableTreeItem*> (view.getRootItem()->getSubItem (0));
    ASSERT_NE (groupItem, nullptr);

    // Three commands dragged from the key editor land in the group, in order.
    juce::ReferenceCountedObjectPtr<MacroKeyMappingEditorComponent::CommandIDDragList> list (new MacroKeyMappingEditorComponent::CommandIDDragList());
    // An existing command, the new macro, and an ID that no command has, which must be accepted
    // too.
    list->commandIDs = { idOf ("saveEdit"), macro, 0x7ffe };
    // Imitates a drop with the key editor's tree as its source, inserting at position 0. The list
    // must keep its order and not come out reversed by repeated inserts at 0.
    groupItem->itemDropped ({ juce::var (list.get()), &p.getKeyEditor().getTreeView(), {} }, 0);
    ASSERT_EQ (group.getNumChildren(), 3);
    EXPECT_FALSE (view.getMessageLabel().isVisible());

    // Returns "(none)" for a missing or different kind of item, so the comparison fails with a
    // readable text.
    auto nameOf = [&] (int index)
    {
        auto* item = dynamic_cast<ScriptTreeItem*> (groupItem->getSubItem (index));
        return item != nullptr ? item->getDisplayName() : juce::String ("(none)");
    };

    EXPECT_EQ (view.getRootItem()->getSubItem (0)->getOwnerView(), &view.getTreeView());
    EXPECT_EQ (dynamic_cast<ScriptTreeItem*> (view.getRootItem())->getDisplayName(), "Custom Macro Menu");
    EXPECT_EQ (nameOf (0), "Save the current edit");
    EXPECT_EQ (nameOf (1), "Untitled Macro");
    EXPECT_EQ (nameOf (2), juce::String (0x7ffe));   // no such command: its number

    // The script menu offers the known ones under "Custom Menu".
    juce::PopupMenu menu;
    macros->fillMacroMenu (menu);
    juce::String custom;

    // The inner iterator is recursive, so it also enters the group's own submenu and gives the
    // group's name first, then its entries. The unknown 0x7ffe has a place in the tree but must
    // not be offered in the menu.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "Custom Menu" && it.getItem().subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu, true); sub.next();)
                custom << sub.getItem().text << ";";

    EXPECT_EQ (custom, "New Group;Save the current edit;Untitled Macro;");

    // Deleting the macro takes its entry away, also from a closed group.
    groupItem->setOpen (false);
    ASSERT_TRUE (macros->deleteMacro (macro).wasOk());
    EXPECT_EQ (group.getNumChildren(), 2);
    // The other two entries stay in their order. The unknown ID is kept as well, so only the
    // deleted macro's entry is taken away.
    EXPECT_EQ ((int) group.getChild (0)[ScriptTreeItem::commandIDProperty], idOf ("saveEdit"));
    EXPECT_EQ ((int) group.getChild (1)[ScriptTreeItem::commandIDProperty], 0x7ffe);
}

TEST_F (KeySettingsPanelTest, TheSettingsScreenHasThePageAndClosingStoresTheKeys)
{
    {
        // The inner block sets the moment of closing: the screen is destroyed at its end, before
        // the stored keys are read below.
        SettingsPanel screen;
        auto* found = dynamic_cast<KeySettingsPanel*> (screen.findPage ("keyboard shortcuts"));
        ASSERT_NE (found, nullptr);
        EXPECT_EQ (found->getHelpText(), "Keyboard Shortcuts:\r\n\r\nThis page lets you view and edit the shortcut key-mappings.");
        // Changed while the screen is open, so what is found in the settings afterwards includes a
        // key added after the screen was built.
        makeUserChange();
    }

    // The stored document holds the differences from the defaults, so the key that was added must
    // be in it.
    auto stored = UserSettings::getInstance()->getSettingXml (fervaline_engine::SettingKeys::keyMappingsDiff);
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->toString().contains ("ctrl + shift + alt + F7"));

    auto html = commands->exportShortcutList();
    // Checked by the HTML parser, since the exported list is a web page and need not be
    // well-formed XML.
    EXPECT_TRUE (xmllintAccepts (html, true));
}
