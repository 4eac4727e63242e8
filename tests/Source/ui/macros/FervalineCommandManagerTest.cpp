#include "support/fervaline_ServicesTest.h"
#include "support/fervaline_LogCapture.h"

#include "misc/FervalineServices.h"
#include "misc/UserSettings.h"
#include "ui/macros/BuiltInCommandTable.h"
#include "ui/macros/FervalineCommandManager.h"

#include <BinaryData.h>

#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

namespace
{
    namespace ID = BuiltInCommandTable::IDs;
    const auto& keyMappingsDiff = fervaline_engine::SettingKeys::keyMappingsDiff;

    /** A fresh user-settings document and temporary folder for each test, and a command manager
        made over them. */
    class FervalineCommandManagerTest  : public fervaline_test::SettingsStoresTest
    {
    protected:
        void SetUp() override
        {
            SettingsStoresTest::SetUp();
            UserSettings::deleteInstance();
            fervaline_engine::TempFolderHolder::resetForTests();
        }

        void TearDown() override
        {
            manager = nullptr;
            UserSettings::deleteInstance();
            fervaline_engine::TempFolderHolder::resetForTests();
            SettingsStoresTest::TearDown();
        }

        FervalineCommandManager& makeManager()
        {
            manager = nullptr;
            manager = std::make_unique<FervalineCommandManager>();
            return *manager;
        }

        /** A new process: the settings are read again from the file, and a new manager made. */
        FervalineCommandManager& restart()
        {
            manager = nullptr;
            UserSettings::getInstance()->saveIfNeeded();
            UserSettings::deleteInstance();
            return makeManager();
        }

        static std::unique_ptr<juce::XmlElement> storedDiff()
        {
            if (auto* xml = UserSettings::getInstance()->getSettingXml (keyMappingsDiff))
                return std::make_unique<juce::XmlElement> (*xml);

            return {};
        }

        static juce::KeyPress key (const char* description)   { return juce::KeyPress::createFromDescription (description); }

        /** Runs a program over a file and gives its output and exit code. */
        static juce::String run (juce::StringArray arguments, int& exitCode)
        {
            return fervaline_test::runProgram (arguments, exitCode);
        }

        std::unique_ptr<FervalineCommandManager> manager;
    };
}

//==============================================================================
TEST_F (FervalineCommandManagerTest, TheTableGivesEachCommandItsKeysTextGroupAndFlags)
{
    auto& m = makeManager();

    EXPECT_EQ (BuiltInCommandTable::getCommands().size(), 144u);
    EXPECT_EQ (m.getNumCommands(), 144 + 1);     // and the fresh script library's "Untitled Macro"
    EXPECT_EQ (m.getDefaultKeyMappings().size(), 141);

    struct Case
    {
        juce::CommandID id;
        const char* name;
        const char* category;
        bool keyUpDown;
        const char* keys;
        const char* shortcut;
    };

    const Case cases[] =
    {
        { 0xdfa6e9d,                    "Start/stop playing", "Transport Controls", false,
          "spacebar, ctrl + spacebar, play, stop", "[spacebar, ctrl + spacebar, play, stop]" },
        { (juce::CommandID) 0xe273ae70, "Start playing", "Transport Controls", false, "", "" },
        { 0x5f548d2e,                   "Show Fervaline's help documentation", "Help", false, "F12", "[F12]" },
        { (juce::CommandID) 0xd7a392c5, "Forward", "Transport Controls", true, "cursor right", "[cursor right]" },
        { 0x7329f065,                   "MIDI selection tool", "MIDI Editor Controls", true, "S", "[Shortcut: 'S']" },
        { (juce::CommandID) 0xd487bbe3, "Save the current edit", "General", false, "ctrl + S", "[ctrl + S]" },
        { (juce::CommandID) 0xc8466c51, "Record", "Transport Controls", false, "R", "[Shortcut: 'R']" },
        { (juce::CommandID) 0xc43a10fc, "Stop safe recording", "Transport Controls", false, "ctrl + shift + alt + R", "[ctrl + shift + alt + R]" },
        { (juce::CommandID) 0xce3e7534, "Show or hide the inputs, filters and controls", "Moving/Zooming Controls", false, "ctrl + `", "[ctrl + `]" },
        { 0x414a86e7,                   "Reset all level meter overload indicators", "Editing Functions", false, "\\", "[Shortcut: '\\']" },
        { 0x62e72968,                   "Jump backwards to next cut point", "Markers", false, "page up, rewind", "[page up, rewind]" },
        { 0x18242,                      "Cut", "Editing Functions", false, "ctrl + X", "[ctrl + X]" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* info = m.getCommandForID (c.id);
        ASSERT_NE (info, nullptr);
        EXPECT_EQ (info->shortName, c.name);
        EXPECT_EQ (info->description, "");
        EXPECT_EQ (info->categoryName, c.category);
        EXPECT_EQ ((info->flags & juce::ApplicationCommandInfo::wantsKeyUpDownCallbacks) != 0, c.keyUpDown);
        EXPECT_EQ (m.getKeyPressDescriptions (c.id), c.keys);
        EXPECT_EQ (m.getShortcutText (c.id), c.shortcut);
        EXPECT_EQ (BuiltInCommandTable::getCommandDescriptionText (c.id), c.name);
    }

    // The description table knows exactly the 144; IDs are the table's, not hashes of the names.
    EXPECT_EQ (BuiltInCommandTable::getCommandDescription (0x1234), nullptr);
    EXPECT_EQ (BuiltInCommandTable::getCommandDescription (0), nullptr);
    EXPECT_NE ((juce::CommandID) juce::String ("show fervaline's help documentation").hashCode(), 0x5f548d2e);
    EXPECT_EQ (m.getShortcutText (0), "");
    EXPECT_EQ (m.getShortcutText (0x1234), "");

    // Seven groups, in the order the commands first name them, then the macros'.
    EXPECT_EQ (m.getCommandCategories().joinIntoString ("|"),
               "General|Help|Transport Controls|Moving/Zooming Controls|Editing Functions|Markers|MIDI Editor Controls|Macros");

    // Names for callers: the text, or the accelerator name of the action list.
    EXPECT_EQ (m.findCommandIDByName ("Stop safe recording"), ID::stopSafeRecord);
    EXPECT_EQ (m.findCommandIDByName ("stopSafeRecord"), ID::stopSafeRecord);
    EXPECT_EQ (m.findCommandIDByName ("stopsaferecord"), 0);
}

TEST_F (FervalineCommandManagerTest, EveryDefaultKeyParsesAndBelongsToATableCommand)
{
    auto& m = makeManager();
    int keyless = 0;

    for (auto* mapping : m.getDefaultKeyMappings())
    {
        SCOPED_TRACE (juce::String::toHexString ((int) mapping->commandID));
        EXPECT_TRUE (mapping->key.isValid());
        EXPECT_EQ (mapping->key.getTextCharacter(), 0);
        EXPECT_NE (BuiltInCommandTable::findCommand (mapping->commandID), nullptr);
        EXPECT_EQ (mapping->description, BuiltInCommandTable::getCommandDescriptionText (mapping->commandID));
    }

    for (auto& c : BuiltInCommandTable::getCommands())
        if (m.getKeyMappings()->getKeyPressesAssignedToCommand (c.commandID).isEmpty())
            ++keyless;

    EXPECT_EQ (keyless, 11);

    // The embedded text is a full set, readable by an outside checker.
    auto text = juce::String::fromUTF8 (BinaryData::defaultkeys_pc, BinaryData::defaultkeys_pcSize);
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("basedOnDefaults"), "0");

    // Control: a text that does not parse, or another root, gives no defaults and says so.
    for (auto* bad : { "<KEYMAPPINGS><MAPPING", "<KEYS><MAPPING commandId=\"d487bbe3\" key=\"ctrl + S\"/></KEYS>" })
    {
        SCOPED_TRACE (bad);
        fervaline_test::LogCapture log;
        juce::OwnedArray<FervalineCommandManager::DefaultKeyMapping> parsed;
        FervalineCommandManager::parseDefaultKeyMappings (bad, parsed);
        EXPECT_EQ (parsed.size(), 0);
        ASSERT_EQ (log.getLines().size(), 1);
        EXPECT_TRUE (log.getLines()[0].startsWith ("*** ERROR: "));
    }
}

TEST_F (FervalineCommandManagerTest, KeyChangesAreStoredAsDifferencesAndSurviveARestart)
{
    auto& m = makeManager();

    // No change: an empty difference set.
    m.saveKeyMappings();
    auto diff = storedDiff();
    ASSERT_NE (diff, nullptr);
    EXPECT_EQ (diff->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<KEYMAPPINGS basedOnDefaults=\"1\"/>");

    // A removed default and an added key.
    m.getKeyMappings()->removeKeyPress (key ("ctrl + S"));
    m.getKeyMappings()->addKeyPress (ID::panic, key ("ctrl + shift + P"));
    m.saveKeyMappings();

    auto& restarted = restart();
    EXPECT_EQ (restarted.getShortcutText (ID::saveEdit), "");
    EXPECT_EQ (restarted.getKeyPressDescriptions (ID::panic), "ctrl + shift + P");
    EXPECT_EQ (restarted.getKeyPressDescriptions (ID::record), "R");   // control: others keep theirs

    diff = storedDiff();
    ASSERT_NE (diff, nullptr);
    ASSERT_NE (diff->getChildByName ("UNMAPPING"), nullptr);
    EXPECT_EQ (diff->getChildByName ("UNMAPPING")->getStringAttribute ("commandId"), "d487bbe3");
    EXPECT_EQ (diff->getChildByName ("UNMAPPING")->getStringAttribute ("description"), "Save the current edit");

    // Restoring null reads the stored set again over the defaults.
    restarted.getKeyMappings()->resetToDefaultMappings();
    EXPECT_EQ (restarted.getShortcutText (ID::saveEdit), "[ctrl + S]");
    restarted.restoreKeyMappings (nullptr);
    EXPECT_EQ (restarted.getShortcutText (ID::saveEdit), "");
}

TEST_F (FervalineCommandManagerTest, PresetSetsAddToOrReplaceTheDefaults)
{
    auto& m = makeManager();

    struct Case { const char* xml; const char* saveKeys; const char* recordKeys; };
    const Case cases[] =
    {
        // No basedOnDefaults: a difference set, as the toolkit reads it.
        { "<KEYMAPPINGS><MAPPING commandId=\"d487bbe3\" key=\"F4\"/><UNMAPPING commandId=\"c8466c51\" key=\"R\"/></KEYMAPPINGS>",
          "ctrl + S, F4", "" },
        { "<KEYMAPPINGS basedOnDefaults=\"1\"><MAPPING commandId=\"d487bbe3\" key=\"F4\"/></KEYMAPPINGS>",
          "ctrl + S, F4", "R" },
        // A full set: every other key goes.
        { "<KEYMAPPINGS basedOnDefaults=\"0\"><MAPPING commandId=\"d487bbe3\" key=\"F4\"/></KEYMAPPINGS>",
          "F4", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        auto xml = juce::parseXML (c.xml);
        ASSERT_NE (xml, nullptr);
        m.restoreKeyMappings (xml.get());
        EXPECT_EQ (m.getKeyPressDescriptions (ID::saveEdit), c.saveKeys);
        EXPECT_EQ (m.getKeyPressDescriptions (ID::record), c.recordKeys);
    }
}

TEST_F (FervalineCommandManagerTest, UnknownCommandsAndKeysInStoredChangesAreLeftOutWithAnErrorLine)
{
    auto bad = juce::parseXML ("<KEYMAPPINGS basedOnDefaults=\"1\">"
                               "<MAPPING commandId=\"12345678\" key=\"F4\"/>"
                               "<MAPPING commandId=\"d487bbe3\" key=\"\"/>"
                               "<MAPPING commandId=\"zz\" key=\"F4\"/>"
                               "<MAPPING commandId=\"34de6055\" key=\"ctrl + shift + P\"/>"
                               "</KEYMAPPINGS>");
    ASSERT_NE (bad, nullptr);
    UserSettings::getInstance()->setSettingXml (keyMappingsDiff, *bad);

    fervaline_test::LogCapture log;
    auto& m = makeManager();

    int errors = 0;

    for (auto& line : log.getLines())
        if (line.startsWith ("*** ERROR: "))
            ++errors;

    EXPECT_EQ (errors, 3);
    EXPECT_EQ (m.getKeyPressDescriptions (ID::panic), "ctrl + shift + P");   // the good one is kept
    EXPECT_EQ (m.getKeyPressDescriptions (ID::saveEdit), "ctrl + S");
    EXPECT_EQ (m.getNumCommands(), 144 + 1);     // with the fresh library's macro
}

TEST_F (FervalineCommandManagerTest, AKeyFileWrittenAndReadTwiceIsByteEqualAndWellFormed)
{
    auto& m = makeManager();
    m.getKeyMappings()->removeKeyPress (key ("F12"));
    m.getKeyMappings()->addKeyPress (ID::zoomIn, key ("ctrl + alt + shift + F9"));
    m.getKeyMappings()->addKeyPress (ID::panic, key ("ctrl + `"));

    m.getKeyMappings()->removeKeyPress (key ("stop"));
    m.getKeyMappings()->addKeyPress (ID::record, key ("ctrl + rewind"));

    auto write = [&m]
    {
        return m.createKeyMappingsDiff()->toString();
    };

    auto first = write();
    m.restoreKeyMappings (juce::parseXML (first).get());
    auto second = write();
    m.restoreKeyMappings (juce::parseXML (second).get());
    EXPECT_EQ (second, first);
    EXPECT_EQ (write(), second);
    EXPECT_TRUE (first.contains ("<UNMAPPING commandId=\"dfa6e9d\" description=\"Start/stop playing\" key=\"stop\"/>"));
    EXPECT_TRUE (first.contains ("key=\"ctrl + rewind\""));
    EXPECT_EQ (m.getKeyPressDescriptions (ID::record), "R, ctrl + rewind");

    auto file = appDataFolder.getChildFile ("mine.fervalinekeys");
    ASSERT_TRUE (file.replaceWithText (first));
    int exitCode = -1;
    auto output = run ({ "xmllint", "--noout", file.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << output;
}

TEST_F (FervalineCommandManagerTest, TheShortcutListIsEscapedHtmlWithoutTheCutPointJumps)
{
    auto& m = makeManager();

    // A user macro as the macro manager registers it.
    juce::ApplicationCommandInfo macro (0x7001);
    macro.shortName = "<script>alert(\"x\")</script> & more";
    macro.categoryName = "Macros";
    m.registerCommand (macro);
    m.getKeyMappings()->addKeyPress (0x7001, key ("ctrl + alt + F2"));

    auto file = m.exportShortcutList();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "shortcutkeys.html");
    EXPECT_EQ (file.getParentDirectory(), fervaline_engine::getTempFolderHolder()->getTempFolder());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto text = bytes.toString();

    EXPECT_TRUE (text.startsWith ("<html><head><title>Fervaline Shortcut Keys</title></head><body>\r\n<h2>"));
    EXPECT_TRUE (text.endsWith ("</table>\r\n\r\n<p>&nbsp;</p></body></html>"));
    EXPECT_FALSE (text.contains ("next cut point"));
    EXPECT_TRUE (text.contains ("<td width=\"50%\">Start playing</td>\r\n    <td width=\"50%\">&nbsp;</td>"));
    EXPECT_TRUE (text.contains ("<td width=\"50%\">Save the current edit</td>\r\n    <td width=\"50%\">ctrl + S</td>"));
    EXPECT_FALSE (text.contains ("<script>"));
    EXPECT_TRUE (text.contains ("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; more"));

    // An outside HTML reader agrees: eight headings, one table each, every row two cells (the
    // 142 listed commands, the fresh library's "Untitled Macro" and the macro above), and the
    // macro's name is text, not a script element.
    const char* checker =
        "import sys, html.parser\n"
        "class P(html.parser.HTMLParser):\n"
        "    def __init__(self):\n"
        "        super().__init__(); self.tags = []; self.cells = []; self.cell = None\n"
        "    def handle_starttag(self, tag, attrs):\n"
        "        self.tags.append(tag)\n"
        "        if tag == 'td': self.cell = ''\n"
        "    def handle_endtag(self, tag):\n"
        "        if tag == 'td': self.cells.append(self.cell); self.cell = None\n"
        "    def handle_data(self, data):\n"
        "        if self.cell is not None: self.cell += data\n"
        "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
        "print(p.tags.count('h4'), p.tags.count('table'), p.tags.count('tr'), p.tags.count('script'), len(p.cells))\n"
        "print(p.cells[p.cells.index('<script>alert(\"x\")</script> & more') + 1])\n";

    auto script = appDataFolder.getChildFile ("check.py");
    ASSERT_TRUE (script.replaceWithText (checker));
    int exitCode = -1;
    auto output = run ({ "/usr/bin/python3", script.getFullPathName(), file.getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0) << output;
    EXPECT_EQ (output.trim(), "8 8 144 0 288\nctrl + alt + F2");

    output = run ({ "xmllint", "--html", "--noout", file.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << output;
}

TEST_F (FervalineCommandManagerTest, AShortcutListThatCannotBeWrittenWarnsAndStillNamesTheFile)
{
    auto& m = makeManager();

    // A folder in the file's place cannot be deleted (permissions would not stop root).
    auto target = fervaline_engine::getTempFolderHolder()->getTempFile ("shortcutkeys.html");
    ASSERT_TRUE (target.getChildFile ("inside").create().wasOk());

    fervaline_test::LogCapture log;
    EXPECT_EQ (m.exportShortcutList(), target);

    int warnings = 0;

    for (auto& item : services.getShownItems())
        if (item.kind == "warning" && item.title == "Key shortcuts" && item.text == "Couldn't write to the key mappings file")
            ++warnings;

    EXPECT_EQ (warnings, 1);

    // Control: once the place is free, it is written without a warning.
    ASSERT_TRUE (target.deleteRecursively());
    services.clearShownItems();
    EXPECT_EQ (m.exportShortcutList(), target);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_TRUE (services.getShownItems().empty());
}

TEST_F (FervalineCommandManagerTest, ImportedUserSettingsBringTheirKeyChanges)
{
    auto& m = makeManager();

    auto file = appDataFolder.getChildFile ("other.fvlnsettings");
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<USERSETTINGS>"
                                       "<SETTING name=\"keyMappingsDiff\"><KEYMAPPINGS basedOnDefaults=\"1\">"
                                       "<UNMAPPING commandId=\"c8466c51\" key=\"R\"/></KEYMAPPINGS></SETTING>"
                                       "</USERSETTINGS>\n"));

    EXPECT_EQ (m.getShortcutText (ID::record), "[Shortcut: 'R']");
    ASSERT_TRUE (UserSettings::getInstance()->importFrom (file));
    EXPECT_EQ (m.getShortcutText (ID::record), "");
}

// What a control surface's key press reaches: the command mapped to its code runs at once;
// an unmapped code and a key with nothing focused are refused, so the surface goes on.
TEST_F (FervalineCommandManagerTest, ASurfaceKeyRunsTheCommandMappedToItsCode)
{
    struct CountingTarget  : public juce::ApplicationCommandTarget
    {
        enum { id = 0x7e570001 };
        int runs = 0;

        juce::ApplicationCommandTarget* getNextCommandTarget() override                 { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override                { ids.add (id); }
        void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo& info) override  { info.setInfo ("Counted", {}, "Test", 0); }
        bool perform (const InvocationInfo& info) override                              { runs += info.commandID == id ? 1 : 0; return true; }
    };

    auto& m = makeManager();
    CountingTarget target;
    m.registerAllCommandsForTarget (&target);
    m.setFirstCommandTarget (&target);
    m.getKeyMappings()->addKeyPress (CountingTarget::id, juce::KeyPress (0x123003, juce::ModifierKeys(), 0));

    FervalineServices services;
    EXPECT_TRUE (services.invokeCommandForKeyPress (juce::KeyPress (0x123003, juce::ModifierKeys(), 0)));
    EXPECT_EQ (target.runs, 1);
    EXPECT_FALSE (services.invokeCommandForKeyPress (juce::KeyPress (0x123004, juce::ModifierKeys(), 0)));
    EXPECT_EQ (target.runs, 1);
    EXPECT_FALSE (services.sendKeyPressToFocusedComponent (juce::KeyPress (0x123011, juce::ModifierKeys(), 0)));
    m.setFirstCommandTarget (nullptr);
}

