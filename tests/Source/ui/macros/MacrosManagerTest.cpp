/*
 * Exercises the macro library: its action list, ID handling, storage, import and export, menus,
 * script runs and command registration. The tests reach the manager through
 * juce::SharedResourcePointer, which builds the shared object with its first holder and destroys
 * it with its last, so the end of a block plays the program's exit and the next pointer its next
 * start. Library edits go through a juce::ValueTree, a handle to the manager's own data, so they
 * take effect without being handed back. Outcomes are read from the items the fixture's services
 * recorded, from the log and from the library file.
 */
#include "../support/WindowTest.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_TestSupport.h"
#include "support/fervaline_UnwritableFolder.h"

#include "ui/macros/BuiltInCommandTable.h"
#include "ui/macros/FervalineCommandManager.h"
#include "ui/macros/MacroClass.h"
#include "ui/macros/MacrosManager.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
    // A user setting that a script can toggle, which lets the tests see from outside whether a
    // script really acted.
    const auto& safeRecord = fervaline_engine::SettingKeys::safeRecord;

    bool isSafeRecordOn()       { return fervaline_engine::GlobalFunctions::getUserSetting (safeRecord); }

    /** What a well-formed action list must hold; every fault found, as a line of text. */
    juce::StringArray findFaultsInActionList (const juce::ValueTree& root, const MacrosManager::MacroClass& object)
    {
        // The recursive visit below captures these by reference, so one walk from the root adds up
        // the whole tree. Only the faults leave the function; the counters are compared with fixed
        // totals at the end.
        juce::StringArray faults;
        int numGroups = 0, numLeaves = 0, numKeyUpDown = 0, numSignatures = 0, numNegative = 0;
        std::set<int> ids;

        // A std::function rather than auto, because the lambda has to call itself by name.
        std::function<void (const juce::ValueTree&, int)> visit = [&] (const juce::ValueTree& node, int depth)
        {
            for (auto child : node)
            {
                // Having children is what makes a node a group, so a group that lost its last
                // entry would be counted as a leaf and shift both totals.
                if (child.getNumChildren() > 0)
                {
                    // The groups directly under the root are checked through the root's own child
                    // count, so only deeper ones are counted here.
                    if (depth > 0)
                        ++numGroups;

                    visit (child, depth + 1);
                    continue;
                }

                ++numLeaves;
                // A leaf without the property yields an empty text, which simply does not count.
                numKeyUpDown += child["wantsKeyUpDownCallbacks"].toString() == "1" ? 1 : 0;
                numSignatures += child.hasProperty ("signature") ? 1 : 0;

                // An ID is optional: of the 285 leaves expected below, 144 carry one.
                if (child.hasProperty ("commandID"))
                {
                    // IDs are signed here, so a hash with its top bit set, such as 0xd7a392c5,
                    // comes out negative. The separate count of negatives would show one that lost
                    // its sign on the way.
                    auto id = (int) child["commandID"];
                    numNegative += id < 0 ? 1 : 0;

                    // The set refuses a value it already holds, so a repeated ID is reported and
                    // leaves the count of distinct IDs one short.
                    if (! ids.insert (id).second)
                        faults.add ("ID used twice: " + juce::String::toHexString (id));

                    // This range belongs to the user's macros. A built-in ID inside it could meet
                    // one that createNewMacro hands out, and the two commands could not be told
                    // apart.
                    if (id >= MacrosManager::firstMacroID && id <= MacrosManager::lastMacroID)
                        faults.add ("ID in the macro range: " + juce::String::toHexString (id));
                }

                // Every call on the object names one of its methods.
                auto script = child["script"].toString();

                // Searching on from i + 1 finds the next call in the same script, and the -1 after
                // the last one ends the loop.
                for (int i = script.indexOf ("Fervaline."); i >= 0; i = script.indexOf (i + 1, "Fervaline."))
                {
                    // 10 is the length of "Fervaline." with its dot. From
                    // "Fervaline.startStopPlayback();" this takes "startStopPlayback", stopping at
                    // the bracket.
                    auto name = script.substring (i + 10).initialSectionContainingOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

                    // Properties count as well, since a script may read a value of the object
                    // without calling it.
                    if (! object.hasMethod (name) && ! object.hasProperty (name))
                        faults.add ("Unknown name in \"" + child["name"].toString() + "\": " + name);
                }
            }
        };

        visit (root, 0);

        auto expect = [&faults] (const char* what, int actual, int expected)
        {
            if (actual != expected)
                faults.add (juce::String (what) + " " + juce::String (actual) + ", not " + juce::String (expected));
        };

        // These totals are pinned on purpose: adding or removing a built-in action means changing
        // them here, and a command also changes the 144 and 145 expected in the tests below.
        expect ("top groups", root.getNumChildren(), 3);
        expect ("groups", numGroups, 17);
        expect ("leaves", numLeaves, 285);
        expect ("command IDs", (int) ids.size(), 144);
        expect ("negative IDs", numNegative, 75);
        expect ("key up/down leaves", numKeyUpDown, 6);
        expect ("signatures", numSignatures, 51);
        return faults;
    }

    // Adds to the window test what the macro tests share: an optional command manager, the
    // recorded messages by kind, and helpers that write files and fill the library.
    class MacroLibraryTest  : public fervaline_test::WindowTest
    {
    protected:
        void TearDown() override
        {
            // As a member it would otherwise live until the fixture's destructor, which runs after
            // the base class has torn down.
            commands = nullptr;
            WindowTest::TearDown();
        }

        // Gives the recorded items of one kind in the order they were shown. A title is put before
        // the text, as in "Unable to Import Script: The file didn't contain a valid script";
        // without one the text stands alone.
        juce::StringArray getShown (const char* kind) const
        {
            juce::StringArray texts;

            for (auto& item : services.getShownItems())
                if (item.kind == kind)
                    texts.add (item.title.isNotEmpty() ? item.title + ": " + item.text : item.text);

            return texts;
        }

        juce::File writeFile (const juce::String& name, const juce::String& text)
        {
            auto file = appDataFolder.getChildFile (name);
            file.replaceWithText (text);
            return file;
        }

        /** A library with the macros of these IDs only. */
        static void setLibrary (MacrosManager& macros, std::initializer_list<int> ids)
        {
            // The local tree refers to the manager's data, so clearing and filling it changes the
            // live library. The null arguments mean that no undo history is kept.
            auto library = macros.getScriptLibrary();
            library.removeAllChildren (nullptr);

            // The name is built from the decimal ID: 0x4000 becomes "m16384".
            for (auto id : ids)
                library.appendChild (juce::ValueTree ("MACRO", { { "commandID", id }, { "name", "m" + juce::String (id) } }), nullptr);
        }

        // Null unless a test needs commands or key mappings and makes one.
        std::unique_ptr<FervalineCommandManager> commands;
    };
}

//==============================================================================
TEST_F (MacroLibraryTest, TheActionListHoldsEveryGroupLeafAndFixedID)
{
    juce::SharedResourcePointer<MacrosManager> macros;
    auto& object = macros->getMacroObject();

    // Compared with an empty list rather than by size, so that the comparison is about the faults
    // themselves.
    EXPECT_EQ (findFaultsInActionList (macros->getActionTree(), object), juce::StringArray());
    EXPECT_EQ (macros->getNamedActionCommandIDs(), BuiltInCommandTable::getAllCommandIDs());

    // The named-action list holds "Advanced Actions" but no snippet there is a command.
    EXPECT_EQ (macros->getNamedActionCommandIDs().size(), 144);

    // Control: the same checks over a copy with a twin ID, an ID in the macro range and a
    // misspelt call.
    auto broken = macros->getActionTree().createCopy();
    // The first group inside the first top group. The edits below depend on the order of its first
    // four leaves: the expected texts name the ID of leaf 0 and the title of leaf 3, so reordering
    // them breaks this control.
    auto general = broken.getChild (0).getChild (0);
    general.getChild (1).setProperty ("commandID", general.getChild (0)["commandID"], nullptr);
    general.getChild (2).setProperty ("commandID", 0x4001, nullptr);
    // One letter short of a real method, "showSettingScreen" for the plural, while the leaf keeps
    // its name, which the fault then quotes.
    general.getChild (3).setProperty ("script", "Fervaline.showSettingScreen();", nullptr);

    auto faults = findFaultsInActionList (broken, object);
    // Each line is looked for on its own, because the same edits can also shift the totals and add
    // faults of their own.
    EXPECT_TRUE (faults.contains ("ID used twice: 6dbd1d66")) << faults.joinIntoString ("\n");
    EXPECT_TRUE (faults.contains ("ID in the macro range: 4001"));
    EXPECT_TRUE (faults.contains ("Unknown name in \"Go to settings screen\": showSettingScreen"));
}

TEST_F (MacroLibraryTest, QueriesAnswerForActionsMacrosAndUnknownIDs)
{
    juce::SharedResourcePointer<MacrosManager> macros;
    setLibrary (*macros, { 0x4000 });
    auto library = macros->getScriptLibrary();
    // An empty name, so that the lookup has to fall back on "Untitled Macro" instead of the
    // "m16384" that setLibrary gave.
    library.getChild (0).setProperty ("name", "", nullptr);

    // One row per kind of ID: two built-in actions, one of them wanting key up and down, a macro
    // in the library, an ID in the macro range that no macro holds, and 0.
    struct Case { juce::CommandID id; bool known, builtIn, keyUpDown; const char* name; const char* category; };
    const Case cases[] =
    {
        { 0xdfa6e9d,                    true,  true,  false, "Start/stop playing",  "Transport Controls" },
        { (juce::CommandID) 0xd7a392c5, true,  true,  true,  "Forward",             "Transport Controls" },
        { 0x4000,                       true,  false, false, "Untitled Macro",      "Macros" },
        { 0x4001,                       false, false, false, "",                    "" },
        { 0,                            false, false, false, "",                    "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.id));
        EXPECT_EQ (macros->isKnownCommand (c.id), c.known);
        EXPECT_EQ (macros->isBuiltIn (c.id), c.builtIn);
        EXPECT_EQ (macros->wantsKeyUpDownCallbacks (c.id), c.keyUpDown);
        EXPECT_EQ (macros->getNameForCommandID (c.id), juce::String (c.name));
        EXPECT_EQ (macros->getCategoryForCommandID (c.id), juce::String (c.category));
    }

    // 144 built-in commands and the one macro make 145, with the macro after the built-in ones.
    auto all = macros->getAllCommandIDs();
    EXPECT_EQ (all.size(), 145);
    EXPECT_EQ (all.getLast(), 0x4000);

    // Built-in actions cannot be deleted or rewritten; macros can.
    EXPECT_EQ (macros->deleteMacro (0xdfa6e9d).getErrorMessage(), "Unable to delete built in shortcuts");
    // A built-in action gets the same refusal as an ID that does not exist, yet its script can
    // still be read, as the getScript check shows.
    EXPECT_EQ (macros->setScript (0xdfa6e9d, "x").getErrorMessage(), "Invalid macro");
    EXPECT_EQ (macros->setScript (0x4001, "x").getErrorMessage(), "Invalid macro");
    EXPECT_EQ (macros->getScript (0xdfa6e9d), "Fervaline.startStopPlayback();");
    EXPECT_TRUE (macros->setScript (0x4000, "Fervaline.showMessage ('m');").wasOk());
    EXPECT_EQ (macros->getScript (0x4000), "Fervaline.showMessage ('m');");
    EXPECT_TRUE (macros->deleteMacro (0x4000).wasOk());
    EXPECT_FALSE (macros->isKnownCommand (0x4000));
}

TEST_F (MacroLibraryTest, NewMacrosTakeTheLowestFreeID)
{
    juce::SharedResourcePointer<MacrosManager> macros;

    // A first start without a library file.
    ASSERT_EQ (macros->getScriptLibrary().getNumChildren(), 1);
    // Without a file the library starts with one macro, not empty, and that macro holds the first
    // ID of the range.
    EXPECT_EQ (macros->getNameForCommandID (0x4000), "Untitled Macro");

    // Both ends are included, so this fills the whole range and leaves no ID to hand out.
    std::vector<int> everyID;

    for (int id = MacrosManager::firstMacroID; id <= MacrosManager::lastMacroID; ++id)
        everyID.push_back (id);

    // An expected 0 means that no ID was free. In "a gap", 0x4000 and 0x4002 are taken, so the
    // answer is 0x4001 and not the 0x4003 that follows the highest.
    struct Case { const char* name; std::vector<int> present; int expected; };
    const Case cases[] =
    {
        { "empty",     {},                         0x4000 },
        { "a gap",     { 0x4000, 0x4002 },         0x4001 },
        { "in order",  { 0x4000, 0x4001 },         0x4002 },
        { "all taken", everyID,                    0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto library = macros->getScriptLibrary();
        // Clears what the row before left, including the macro that its own createNewMacro call
        // added.
        library.removeAllChildren (nullptr);

        for (auto id : c.present)
            library.appendChild (juce::ValueTree ("MACRO", { { "commandID", id } }), nullptr);

        // The search gets one second, so that a full range, where it has to look furthest, does
        // not hold up the program.
        auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (macros->createNewMacro(), c.expected);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
        // The handle taken before the call sees the new entry: two macros with a gap become three,
        // while a full library keeps its size.
        EXPECT_EQ (library.getNumChildren(), (int) c.present.size() + (c.expected != 0 ? 1 : 0));

        // Importing needs a free ID too, so it meets the same limit, but reports it as an error
        // text instead of 0.
        if (c.expected == 0)
            EXPECT_EQ (macros->importMacro (juce::ValueTree ("MACRO")).getErrorMessage(),
                       "You have reached the maximum number of macros currently supported");
    }
}

//==============================================================================
TEST_F (MacroLibraryTest, TheLibraryIsSavedToItsFileAndSettingAndReadAtTheNextStart)
{
    auto file = MacrosManager::getScriptLibraryFile();
    ASSERT_FALSE (file.exists());

    {
        // The block bounds the manager's life: its closing brace lets go of the last pointer and
        // so brings on the save at exit.
        juce::SharedResourcePointer<MacrosManager> macros;
        ASSERT_TRUE (macros->setScript (0x4000, "Fervaline.showMessage ('saved');").wasOk());

        // A script change is saved soon after, not only at the end.
        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return file.existsAsFile(); }));
        // Changed after the file appeared and without waiting again, so the name has to reach the
        // disk through the manager's end.
        macros->getScriptLibrary().getChild (0).setProperty ("name", "Kept", nullptr);
    }

    // Starts as a failure, so that a code left unset does not pass for success. The check uses
    // xmllint so that a parser other than JUCE's own judges the file.
    int exitCode = -1;
    fervaline_test::runProgram ({ "xmllint", "--noout", file.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0);

    // The library is kept in a user setting as well as in the file, and both must hold the last
    // change.
    auto stored = fervaline_engine::GlobalFunctions::getUserSettingNode (fervaline_engine::SettingKeys::userMacros);
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->toString().contains ("Kept"));

    // No other holder is left, so this builds a new manager that has to read what the first one
    // stored. A count of one shows that no fresh macro was added beside the one read.
    juce::SharedResourcePointer<MacrosManager> again;
    EXPECT_EQ (again->getNameForCommandID (0x4000), "Kept");
    EXPECT_EQ (again->getScript (0x4000), "Fervaline.showMessage ('saved');");
    EXPECT_EQ (again->getScriptLibrary().getNumChildren(), 1);
}

TEST_F (MacroLibraryTest, ABadLibraryFileGivesAFreshLibraryAndAFailedSaveIsLogged)
{
    auto file = MacrosManager::getScriptLibraryFile();
    juce::String deep;

    // 20000 tags opened and none closed: a reader that calls itself for each level would go that
    // deep before it noticed the missing ends.
    for (int i = 0; i < 20000; ++i)
        deep << "<MACROS>";

    struct Case { const char* name; juce::String text; };
    // The IDs tell the outcomes apart: 16385 is 0x4001 and 16390 is 0x4006, while a fresh library
    // holds 0x4000. Were the wrong root accepted, its macro would turn up at 0x4001 and the lookup
    // of 0x4000 would fail.
    const Case cases[] =
    {
        { "not XML",     "this is no XML" },
        { "wrong root",  "<PRESETS><MACRO commandID=\"16385\" name=\"x\"/></PRESETS>" },
        { "too deep",    deep },
        { "good",        "<MACROS><MACRO commandID=\"16390\" name=\"Mine\" script=\"\"/></MACROS>" },   // control
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Written before the manager exists, since the file is read when the manager starts.
        file.replaceWithText (c.text);
        // Declared before the manager, so it is already listening while the file is read.
        fervaline_test::LogCapture log;
        juce::SharedResourcePointer<MacrosManager> macros;
        auto library = macros->getScriptLibrary();
        // A fresh library and the good file both give one macro, so only the ID and name checked
        // next tell them apart.
        ASSERT_EQ (library.getNumChildren(), 1);

        const bool good = juce::String (c.name) == "good";
        EXPECT_EQ (macros->getNameForCommandID (good ? 0x4006 : 0x4000), good ? "Mine" : "Untitled Macro");
        EXPECT_EQ (log.contains ("*** ERROR: "), ! good);
    }

    // The file's place taken by a folder: nothing is read and the save fails with an error line.
    file.deleteFile();
    ASSERT_TRUE (file.createDirectory());
    // Stands outside the block so that it is still listening when the manager saves at the block's
    // end, and it starts empty, without the error lines of the rows above.
    fervaline_test::LogCapture log;

    {
        juce::SharedResourcePointer<MacrosManager> macros;
        EXPECT_EQ (macros->getScriptLibrary().getNumChildren(), 1);
    }

    EXPECT_TRUE (log.contains ("*** ERROR: The script library could not be saved")) << log.getLines().joinIntoString ("\n");
    file.deleteRecursively();
}

//==============================================================================
TEST_F (MacroLibraryTest, ImportedFilesBecomeMacrosAndTheirKeysAreBoundOnlyWhenConfirmed)
{
    // The key mappings belong to the command manager, so an import can only look up and bind keys
    // once there is one.
    commands = std::make_unique<FervalineCommandManager>();
    juce::SharedResourcePointer<MacrosManager> macros;
    auto* keys = commands->getKeyMappings();
    const auto freeKey = juce::KeyPress::createFromDescription ("ctrl + shift + F9");
    const auto usedKey = keys->getKeyPressesAssignedToCommand (0xdfa6e9d).getFirst();     // space
    // A command without a key would give a default key press, which is not valid, and the rows
    // about a used key would then test nothing.
    ASSERT_TRUE (usedKey.isValid());
    ASSERT_EQ (keys->findCommandForKeyPress (freeKey), 0);

    auto makeFile = [this] (const juce::String& name, const juce::String& xml) { return writeFile (name + ".fervalinescript", xml); };
    const juce::String script = "Fervaline.showMessage ('imported');";
    // The "|" separates the keys: the first one is free, the second already starts and stops
    // playback.
    const juce::String withKeys = "<MACRO name=\"Mine\" script=\"" + script + "\" key=\"ctrl + shift + F9|spacebar\"/>";

    // One import call and what must follow from it. A null bubble or warning means that none may
    // be shown; asked tells whether the question about the keys must come at all.
    struct Case
    {
        const char* name;
        juce::Array<juce::File> files;
        int answer;                 // to the key question: 1 assign, 0 not
        int newMacros;
        bool keyBound, asked;
        const char* bubble;
        const char* warning;
    };

    // Refusing the keys still imports the script, and a key already in use is dropped without a
    // question. In the last row "no xml" and the file of 52,428,800 characters are the two bad
    // ones; its one good macro is added although only the warning is shown.
    const Case cases[] =
    {
        { "keys confirmed",  { makeFile ("a", withKeys) },                        1, 1, true,  true,  "Imported script", nullptr },
        { "keys refused",    { makeFile ("b", withKeys) },                        0, 1, false, true,  "Imported script", nullptr },
        { "only a used key", { makeFile ("c", "<MACRO name=\"C\" script=\"\" key=\"spacebar\"/>") },
                                                                                   1, 1, false, false, "Imported script", nullptr },
        { "wrong root",      { makeFile ("d", "<MACROS/>") },                     1, 0, false, false, nullptr,
                                                                                   "Unable to Import Script: The file didn't contain a valid script" },
        { "3 files, 2 bad",  { makeFile ("e", "<MACRO name=\"E\" script=\"\"/>"), makeFile ("f", "no xml"),
                               writeFile ("big.fervalinescript", juce::String::repeatedString ("x", 50 * 1024 * 1024)),
                               writeFile ("other.txt", "<MACRO name=\"T\"/>") },   // not counted
                                                                                   1, 1, false, false, nullptr,
                                                                                   "Unable to Import 2 Scripts: The file didn't contain a valid script" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        services.clearShownItems();

        // Only a row that expects the question is given an answer to it. A question that comes
        // uncalled for is caught by the count below.
        if (c.asked)
            services.addAnswer (c.answer);
        // The rows add to one library, so each is judged by the difference and not by the total.
        auto before = macros->getScriptLibrary().getNumChildren();

        macros->importScriptFiles (c.files);

        auto library = macros->getScriptLibrary();
        EXPECT_EQ (library.getNumChildren() - before, c.newMacros);
        // New macros go to the end, so the last child is this row's. When a row adds nothing it is
        // an earlier macro, which does not hold the free key, and the comparison below still comes
        // out false as expected.
        auto newID = MacrosManager::getCommandID (library.getChild (library.getNumChildren() - 1));

        EXPECT_EQ (keys->findCommandForKeyPress (freeKey) == newID, c.keyBound);
        EXPECT_EQ (keys->findCommandForKeyPress (usedKey), 0xdfa6e9d);      // never taken over

        auto questions = getShown ("okCancel");
        EXPECT_EQ (questions.size(), c.asked ? 1 : 0);

        if (c.asked && questions.size() == 1)
        {
            // The question shows the free key and the script, not the used one.
            EXPECT_TRUE (questions[0].contains (freeKey.getTextDescription()));
            EXPECT_TRUE (questions[0].contains (script));
            EXPECT_FALSE (questions[0].contains ("spacebar"));
        }

        // Comparing whole lists also rules out a second message beside the expected one.
        EXPECT_EQ (getShown ("bubble"), c.bubble != nullptr ? juce::StringArray (c.bubble) : juce::StringArray());
        EXPECT_EQ (getShown ("warning"), c.warning != nullptr ? juce::StringArray (c.warning) : juce::StringArray());

        if (auto* bound = commands->getCommandForID (newID); c.newMacros > 0)
        {
            ASSERT_NE (bound, nullptr);
            EXPECT_EQ (bound->categoryName, "Macros");
        }

        // Frees the key for the next row. Left bound, it would count as used in "keys refused",
        // and the question that row expects would not be asked.
        if (c.keyBound)
            keys->removeKeyPress (freeKey);
    }
}

TEST_F (MacroLibraryTest, AnExportedMacroCarriesNameScriptAndKeysAndAFailedWriteSaysSo)
{
    commands = std::make_unique<FervalineCommandManager>();
    juce::SharedResourcePointer<MacrosManager> macros;
    ASSERT_TRUE (macros->setScript (0x4000, "Fervaline.showMessage ('out');").wasOk());
    const auto key = juce::KeyPress::createFromDescription ("ctrl + shift + F8");
    commands->getKeyMappings()->addKeyPress (0x4000, key);

    // Not a macro: nothing is asked.
    EXPECT_FALSE (macros->exportMacro (0xdfa6e9d));
    // A built-in ID is turned away before the file chooser, so the hint is the only thing shown.
    EXPECT_EQ (getShown ("bubble"), juce::StringArray ("Select a macro from the table to export it"));
    EXPECT_TRUE (getShown ("file").isEmpty());

    // Chosen with the wrong extension on purpose: the export has to write out.fervalinescript
    // instead.
    auto target = appDataFolder.getChildFile ("out.xml");
    services.addFileAnswer (target);
    ASSERT_TRUE (macros->exportMacro (0x4000));

    auto written = appDataFolder.getChildFile ("out.fervalinescript");
    auto xml = juce::parseXML (written);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "MACRO");
    EXPECT_EQ (xml->getStringAttribute ("name"), "Untitled Macro");
    EXPECT_EQ (xml->getStringAttribute ("script"), "Fervaline.showMessage ('out');");
    EXPECT_EQ (xml->getStringAttribute ("key"), key.getTextDescription());
    // The ID means something only inside one library; leaving it out lets the import below pick a
    // free one, 0x4001, as the original still holds 0x4000.
    EXPECT_FALSE (xml->hasAttribute ("commandID"));

    // The file comes back as a macro of its own under a new ID.
    macros->importScriptFiles ({ written }, nullptr);
    EXPECT_EQ (macros->getScript (0x4001), "Fervaline.showMessage ('out');");

    // A folder the user may not write to.
    auto locked = appDataFolder.getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory());
    ASSERT_TRUE (locked.setReadOnly (true));
    services.clearShownItems();
    services.addFileAnswer (locked.getChildFile ("m.fervalinescript"));
    fervaline_test::LogCapture log;
    EXPECT_FALSE (macros->exportMacro (0x4000));
    // Writable again before the checks, whatever they find.
    locked.setReadOnly (false);

    EXPECT_EQ (getShown ("warning").size(), 1);
    // Only the start of the text is fixed, which leaves room for details after it.
    EXPECT_TRUE (getShown ("warning")[0].startsWith ("Couldn't Save Script: There was an error saving the script"));
    EXPECT_TRUE (log.contains ("*** ERROR: "));

    // Cancelled: nothing written, nothing shown.
    services.clearShownItems();
    // No file answer was queued this time, which stands for a user who closes the chooser.
    EXPECT_FALSE (macros->exportMacro (0x4000));
    EXPECT_TRUE (getShown ("warning").isEmpty());
}

//==============================================================================
TEST_F (MacroLibraryTest, TheScriptMenuRunsTheEntryOfTheChosenName)
{
    juce::SharedResourcePointer<MacrosManager> macros;
    auto library = macros->getScriptLibrary();
    // The three macros cover a name shared with a built-in snippet, a plain one, and a script that
    // breaks off inside a call and cannot be parsed.
    library.removeAllChildren (nullptr);
    library.appendChild (juce::ValueTree ("MACRO", { { "commandID", 0x4000 }, { "name", "Toggle safe record" },
                                                     { "script", "Fervaline.showMessage ('user');" } }), nullptr);
    library.appendChild (juce::ValueTree ("MACRO", { { "commandID", 0x4001 }, { "name", "Mine" },
                                                     { "script", "Fervaline.showMessage ('mine');" } }), nullptr);
    library.appendChild (juce::ValueTree ("MACRO", { { "commandID", 0x4002 }, { "name", "Broken" },
                                                     { "script", "Fervaline.showMessage (" } }), nullptr);

    // The entry without a name takes "Mine" from macro 0x4001, and the folder without entries is
    // left out, so one item is expected in the submenu.
    juce::ValueTree custom ("FOLDER");
    custom.appendChild (juce::ValueTree ("MACRO", { { "commandID", 0x4001 } }), nullptr);                // no name
    custom.appendChild (juce::ValueTree ("FOLDER", { { "name", "Empty" } }), nullptr);
    macros->setCustomMenuTree (custom);

    juce::PopupMenu menu;
    macros->fillMacroMenu (menu);

    juce::StringArray top;
    juce::PopupMenu::MenuItemIterator it (menu);

    while (it.next())
        top.add (it.getItem().isSeparator ? "-" : it.getItem().text);

    // The end-to-end tests reach "User Macros" by pressing Down four times, the separator not
    // counting as a stop. A new or moved entry before it breaks them too.
    EXPECT_EQ (top, juce::StringArray ({ "Standard Shortcuts", "Basic Actions", "Advanced Actions", "-", "User Macros", "Custom Menu" }));

    juce::StringArray custommenu;
    juce::PopupMenu::MenuItemIterator last (menu);

    // The 1 after the name says that the item's ID equals the hash of "Mine", the same number
    // runMacroFromMenu takes to find the script.
    while (last.next())
        if (last.getItem().text == "Custom Menu")
            for (juce::PopupMenu::MenuItemIterator sub (*last.getItem().subMenu); sub.next();)
                custommenu.add (sub.getItem().text + " " + juce::String ((int) (sub.getItem().itemID == juce::String ("Mine").hashCode())));

    EXPECT_EQ (custommenu, juce::StringArray ("Mine 1"));

    // A macro named like a built-in snippet runs the built-in; an unknown hash and a broken
    // script are bubbles.
    const bool before = isSafeRecordOn();
    // Menu entries are told apart only by the hash of their name, so two of the same name share
    // one ID and the built-in one wins. The toggled setting proves it, and the list of bubbles
    // holds no "user".
    EXPECT_TRUE (macros->runMacroFromMenu (juce::String ("Toggle safe record").hashCode()).wasOk());
    EXPECT_NE (isSafeRecordOn(), before);
    EXPECT_TRUE (macros->runMacroFromMenu (juce::String ("Mine").hashCode()).wasOk());
    EXPECT_TRUE (macros->runMacroFromMenu (12345).failed());
    EXPECT_TRUE (macros->runMacroFromMenu (juce::String ("Broken").hashCode()).failed());

    auto bubbles = getShown ("bubble");
    ASSERT_EQ (bubbles.size(), 3) << bubbles.joinIntoString ("\n");
    EXPECT_EQ (bubbles[0], "mine");
    EXPECT_EQ (bubbles[1], "Empty or invalid script");
    EXPECT_TRUE (bubbles[2].isNotEmpty());

    // The action opens the menu after its script: the chosen entry runs then.
    services.clearShownItems();
    // The menu opens from the message loop once the script has returned, so it must not be there
    // directly after runScript, and pumping messages brings both the menu and the chosen macro.
    services.addAnswer (juce::String ("Mine").hashCode());
    ASSERT_TRUE (macros->runScript ("Fervaline.showScriptMenu();").wasOk());
    EXPECT_TRUE (getShown ("menu").isEmpty());
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return getShown ("bubble").contains ("mine"); }));
    EXPECT_EQ (getShown ("menu").size(), 1);
}

TEST_F (MacroLibraryTest, ACheckedScriptRunsWithoutTouchingTheProgram)
{
    juce::SharedResourcePointer<MacrosManager> macros;
    // Nothing is selected here, yet the check has to get through the calls on the track. The
    // toggle and the message would leave traces if they were carried out.
    const juce::String script = "var track = Fervaline.getTrackFromSelectedObject();"
                                "track.setProperty ('name', 'x');"
                                "var value = track.getProperty ('name');"
                                "Fervaline.toggleSafeRecord();"
                                "Fervaline.showMessage ('ran');";
    const bool before = isSafeRecordOn();

    EXPECT_TRUE (macros->checkScript (script).wasOk());
    // The test mode must end with the check; were it to stay on, later real runs would do nothing
    // either.
    EXPECT_FALSE (macros->isInTestMode());
    EXPECT_EQ (isSafeRecordOn(), before);
    EXPECT_TRUE (getShown ("bubble").isEmpty());
    EXPECT_TRUE (macros->checkScript ("Fervaline.showMessage (").failed());

    // Control: the same actions run for real.
    EXPECT_TRUE (macros->runScript ("Fervaline.toggleSafeRecord(); Fervaline.showMessage ('ran');").wasOk());
    EXPECT_NE (isSafeRecordOn(), before);
    EXPECT_EQ (getShown ("bubble"), juce::StringArray ("ran"));
}

TEST_F (MacroLibraryTest, AnEndlessScriptStopsAtFiveSecondsAndTheMessageLoopGoesOn)
{
    juce::SharedResourcePointer<MacrosManager> macros;
    auto started = juce::Time::getMillisecondCounterHiRes();
    auto result = macros->runScript ("var n = 0; while (true) { n = n + 1; }");
    auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().containsIgnoreCase ("timed")) << result.getErrorMessage();
    // A tenth of a second is allowed below the five, for the difference between the two clocks.
    EXPECT_GE (seconds, 4.9);
    EXPECT_LT (seconds, 30.0);      // a loaded machine runs late, never forever

    bool delivered = false;
    // A message posted after the stopped script has to arrive, which shows that the loop was not
    // left blocked.
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return delivered; }));

    // And the engine still runs the next script.
    EXPECT_TRUE (macros->runScript ("Fervaline.showMessage ('after');").wasOk());
    EXPECT_EQ (getShown ("bubble"), juce::StringArray ("after"));
}

// A key served by a running script's message loop (Ctrl+S while the stop of a recording still
// runs) waits for that script and then runs; a stopped script takes its waiting commands along.
TEST_F (MacroLibraryTest, ACommandThatComesWhileAScriptRunsRunsAfterItUnlessTheScriptIsStopped)
{
    juce::SharedResourcePointer<MacrosManager> macros;
    const auto first = macros->createNewMacro();
    const auto second = macros->createNewMacro();
    // The first script waits for a property that only the callback below sets. It can end by
    // itself only if messages are delivered while it runs; otherwise it would run into the time
    // limit.
    ASSERT_TRUE (macros->setScript (first, "while (! Fervaline.secondAsked) {} Fervaline.showMessage ('first');").wasOk());
    ASSERT_TRUE (macros->setScript (second, "Fervaline.showMessage ('second');").wasOk());

    for (bool stopFirst : { false, true })
    {
        SCOPED_TRACE (stopFirst ? "stopped" : "left to end");
        services.clearShownItems();
        auto& object = macros->getMacroObject();
        // Left from the round before, the property would let the first script finish before the
        // second command had come.
        object.removeProperty ("secondAsked");
        bool secondAnswered = false;

        // Posted before the first script starts, so that it is delivered from inside that script's
        // run.
        juce::MessageManager::callAsync ([&]
        {
            // True here means accepted, not finished: the second script is still waiting at this
            // point.
            secondAnswered = macros->perform (juce::ApplicationCommandTarget::InvocationInfo (second));
            object.setProperty ("secondAsked", true);

            // The property is set already, so it is the stop alone that keeps the first message
            // from being shown.
            if (stopFirst)
                macros->stopRunningScript();
        });

        // Returns after the waiting command has had its turn, which is why the bubbles can be
        // compared without pumping messages.
        const bool firstRan = macros->perform (juce::ApplicationCommandTarget::InvocationInfo (first));
        EXPECT_TRUE (secondAnswered);
        EXPECT_NE (firstRan, stopFirst);
        EXPECT_EQ (getShown ("bubble"), stopFirst ? juce::StringArray() : juce::StringArray ({ "first", "second" }));
    }

    macros->getMacroObject().removeProperty ("secondAsked");
}

TEST_F (MacroLibraryTest, ACheckedEndlessScriptStopsAtTheShortLimitAndRealRunsKeepTheirs)
{
    juce::SharedResourcePointer<MacrosManager> macros;
    auto started = juce::Time::getMillisecondCounterHiRes();
    auto result = macros->checkScript ("while (true) {}");
    auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().containsIgnoreCase ("timed")) << result.getErrorMessage();
    // A hundredth of a second is allowed for rounding between the clocks, and the upper bound
    // stays under five so that a run with the full limit would fail.
    EXPECT_GE (seconds, MacrosManager::checkExecutionSeconds - 0.01);
    EXPECT_LT (seconds, 4.0);       // the whole limit of a real run is five seconds

    // The real limit is back for the next run.
    EXPECT_DOUBLE_EQ (macros->getMaximumExecutionTime().inSeconds(), MacrosManager::defaultMaximumExecutionSeconds);
    // A loop that does end passes, so the short limit does not refuse ordinary scripts.
    EXPECT_TRUE (macros->checkScript ("var n = 0; for (var i = 0; i < 1000; ++i) n = n + i;").wasOk());
}

TEST_F (MacroLibraryTest, MacrosAreCommandsThatFollowTheLibrary)
{
    commands = std::make_unique<FervalineCommandManager>();
    juce::SharedResourcePointer<MacrosManager> macros;
    auto* keys = commands->getKeyMappings();

    // Control: the fresh library's macro is already a command.
    ASSERT_NE (commands->getCommandForID (0x4000), nullptr);
    EXPECT_EQ (commands->getCommandForID (0x4000)->shortName, "Untitled Macro");

    auto id = macros->createNewMacro();
    ASSERT_EQ (id, 0x4001);
    ASSERT_NE (commands->getCommandForID (id), nullptr);
    EXPECT_EQ (commands->getCommandForID (id)->categoryName, "Macros");

    // Child 1 is the new macro, behind the one of the fresh library. The command's name follows
    // the tree change without a call to either manager.
    macros->getScriptLibrary().getChild (1).setProperty ("name", "Renamed", nullptr);
    EXPECT_EQ (commands->getCommandForID (id)->shortName, "Renamed");

    ASSERT_TRUE (macros->setScript (id, "Fervaline.showMessage ('by key');").wasOk());
    juce::ApplicationCommandTarget::InvocationInfo info (id);
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
    // The false asks for a direct call instead of a posted one, so the message is there for the
    // next check.
    EXPECT_TRUE (commands->invoke (info, false));
    EXPECT_EQ (getShown ("bubble"), juce::StringArray ("by key"));

    const auto key = juce::KeyPress::createFromDescription ("ctrl + shift + F7");
    keys->addKeyPress (id, key);
    // Deleting has to release the key as well. The next new macro gets the lowest free ID, here
    // 0x4001 again, and would otherwise inherit the deleted one's key.
    ASSERT_TRUE (macros->deleteMacro (id).wasOk());
    EXPECT_EQ (commands->getCommandForID (id), nullptr);
    EXPECT_EQ (keys->findCommandForKeyPress (key), 0);
}

//==============================================================================
// A library file that does not read whole is kept, byte for byte, before the new library is
// saved over it (the save at exit would otherwise write one empty macro over the user's).
TEST_F (MacroLibraryTest, ADamagedLibraryFileIsKeptBesideTheNewOne)
{
    auto file = MacrosManager::getScriptLibraryFile();
    auto kept = file.getSiblingFile ("ScriptLibrary (unreadable).xml");
    juce::String macrosXml;

    // The IDs are written in decimal, 16384 to 16413, as in a stored library.
    for (int i = 0; i < 30; ++i)
        macrosXml << "<MACRO commandID=\"" << (0x4000 + i) << "\" name=\"Mine " << i << "\" script=\"Fervaline.startPlayback();\"/>";

    const juce::String whole = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MACROS>" + macrosXml + "</MACROS>\n";
    auto bytes = [] (const juce::String& text)  { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    // Multiplies before dividing, as percent / 100 alone would be 0 for each cut used here.
    auto cut = [&] (int percent)  { return juce::MemoryBlock (whole.toRawUTF8(), (size_t) whole.getNumBytesAsUTF8() * (size_t) percent / 100); };

    auto brokenUTF8 = bytes (whole);
    // 0xc3 opens a two-byte UTF-8 character, but the "n" of "Mine" follows where a continuation
    // byte belongs. The text is plain ASCII, so the character index is also the byte offset.
    static_cast<char*> (brokenUTF8.getData())[whole.indexOf ("Mine 7") + 1] = (char) 0xc3;

    struct Case { const char* name; juce::MemoryBlock content; bool kept; };
    // The foreign document and the deep nesting close all their tags, so keeping a copy does not
    // depend on a syntax error alone.
    const Case cases[] =
    {
        { "a whole file (the control)", bytes (whole), false },
        { "cut short at 25 %", cut (25), true },
        { "cut short at 50 %", cut (50), true },
        { "cut short at 75 %", cut (75), true },
        { "another program's document", bytes ("<PRESETS>" + macrosXml + "</PRESETS>"), true },
        { "nested 257 deep", bytes ("<MACROS>" + juce::String::repeatedString ("<MACRO>", 257) + "<a/>" + juce::String::repeatedString ("</MACRO>", 257) + "</MACROS>"), true },
        { "broken UTF-8", brokenUTF8, true },
        { "a value without quotes", bytes (whole.replace ("name=\"Mine 20\"", "name=Mine20")), true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A copy left from the row before would pass for this row's, and would fail the control,
        // which expects none.
        kept.deleteFile();
        services.clearShownItems();
        // Written as raw bytes, since going through a string could alter the broken UTF-8.
        ASSERT_TRUE (file.replaceWithData (c.content.getData(), c.content.getSize()));

        {
            juce::SharedResourcePointer<MacrosManager> macros;
            // Changes the library, so the save at the end of the block has something new to write
            // over the file.
            macros->createNewMacro();
        }

        EXPECT_EQ (kept.existsAsFile(), c.kept);

        if (c.kept)
        {
            juce::MemoryBlock keptBytes;
            kept.loadFileAsData (keptBytes);
            EXPECT_TRUE (keptBytes == c.content);
            // The user is told once, and the text names the full path of the copy so that it can
            // be found.
            EXPECT_EQ (getShown ("warning").size(), 1);
            EXPECT_TRUE (getShown ("warning").joinIntoString ("").contains (kept.getFullPathName()));
        }

        // Holds for each row: whatever was there before, the library file itself ends up as a
        // readable one.
        auto written = juce::parseXML (file);
        ASSERT_NE (written, nullptr);
        EXPECT_TRUE (written->hasTagName ("MACROS"));
    }

    // A damaged file that cannot be copied (a read-only folder) is not written over.
    const juce::String damaged = "<MACROS><MACRO commandID=\"16384\" name=\"Mine\"";
    ASSERT_TRUE (file.replaceWithText (damaged));
    kept.deleteFile();
    services.clearShownItems();

    {
        // Encloses the inner block, so the folder is still locked when the manager goes and tries
        // to save.
        fervaline_test::ScopedUnwritableFolder unwritable (file.getParentDirectory());

        // Some accounts, root for example, can write in spite of the permissions. The case cannot
        // be set up then and is passed over.
        if (unwritable.isUnwritable())
        {
            {
                juce::SharedResourcePointer<MacrosManager> macros;
                macros->createNewMacro();
            }

            // With no copy possible, the damaged text is all that is left of the user's macros, so
            // it must stay as it was and the user gets a warning.
            EXPECT_EQ (file.loadFileAsString(), damaged);
            EXPECT_EQ (getShown ("warning").size(), 1);
        }
    }

    EXPECT_FALSE (kept.exists());
}
