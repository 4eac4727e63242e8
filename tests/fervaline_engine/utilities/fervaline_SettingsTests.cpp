/*
 * Checks the engine settings file from outside: when it is written, what bytes it holds, which
 * files are refused on opening, and which failures are logged. The fixture points the engine at a
 * scratch folder and installs headless services, so user settings and dialogs can be checked as
 * well. The PropsFileHolder singleton is the state the tests share with the engine: deleting it
 * writes pending changes, and the next access opens the file again. Most file tests therefore set
 * values or plant bytes, delete the holder, then look at the file or at a fresh holder. A Python
 * script serves as a second reader, so that a mistake made alike in writing and reading would
 * still show.
 */
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <support/fervaline_TestSupport.h>
#include "support/fervaline_LogCapture.h"

using namespace fervaline_engine;
using PropsFileHolder = GlobalFunctions::PropsFileHolder;

namespace
{

//==============================================================================
class EngineSettingsTest  : public fervaline_test::ScratchAppDataTest
{
protected:
    // The base class goes first, because it provides the scratch folder. A holder left over from
    // earlier code would still be tied to another file, so it is dropped before a test can touch a
    // setting.
    void SetUp() override
    {
        ScratchAppDataTest::SetUp();
        PropsFileHolder::deleteInstance();
        previousServices = ApplicationServices::setInstance (&services);
    }

    // Runs SetUp backwards. Deleting the holder can still write pending changes, so it happens
    // while the scratch folder is in force. The services must be uninstalled here too, since they
    // are a member and die with the fixture.
    void TearDown() override
    {
        PropsFileHolder::deleteInstance();
        ApplicationServices::setInstance (previousServices);
        ScratchAppDataTest::TearDown();
    }

    // Builds the path from the scratch folder alone and creates nothing, so tests can use it to
    // check that the file does not exist yet.
    juce::File getSettingsFile() const
    {
        return appDataFolder.getChildFile ("Fervaline 4").getChildFile ("Fervaline.settings");
    }

    /** What the independent reader finds in the file, as a parsed JSON object (void when the
        layout is broken). */
    juce::var readWithPython() const
    {
        auto script = fervaline_test::getTestSourceFolder()
                         .getChildFile ("fervaline_engine/utilities/read_properties_file.py");
        // Starts as a failure, so a script that could not be run at all gives void, just like one
        // that rejects the layout.
        int exitCode = -1;
        auto output = fervaline_test::runProgram ({ "/usr/bin/python3", script.getFullPathName(),
                                                    getSettingsFile().getFullPathName() }, exitCode);
        return exitCode == 0 ? juce::JSON::parse (output) : juce::var();
    }

    // A missing file gives an empty block, the same as a file of no bytes.
    static juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block;
    }

    /** Compares without handing a null pointer to memcmp for empty blocks. */
    static bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        return a.getSize() == b.getSize() && (a.getSize() == 0 || a == b);
    }

    // GoogleTest builds a new fixture for each test, so queued answers and shown items do not
    // carry over from one test to the next.
    HeadlessApplicationServices services;
    // What setInstance handed back in SetUp; TearDown installs it again.
    ApplicationServices* previousServices = nullptr;
};

//==============================================================================
TEST_F (EngineSettingsTest, WrittenFileIsReadByAnIndependentReader)
{
    GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { "userName" }, juce::String::fromUTF8 ("Ann \xc3\xa9"));
    GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::lastClickTrackLevel, 0.6);
    GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::remapPluginAutomationOnTempo, true);
    GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::tempDirectory, "");
    // Differs from the first key in case alone. The engine store must keep both, which the two
    // reads and the count of five below confirm; folding the case would leave four.
    GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { "UserName" }, "other case");

    PropsFileHolder::deleteInstance();   // closing writes at once

    ASSERT_TRUE (getSettingsFile().existsAsFile());
    auto pairs = readWithPython();
    ASSERT_TRUE (pairs.isObject()) << "the reader could not parse the file";

    EXPECT_EQ (pairs["userName"].toString(), juce::String::fromUTF8 ("Ann \xc3\xa9"));
    EXPECT_EQ (pairs["UserName"].toString(), "other case");
    EXPECT_EQ (pairs["lastClickTrackLevel"].toString(), "0.6");
    EXPECT_EQ (pairs["remapPluginAutomationOnTempo"].toString(), "1");
    // Asks for the key itself, because a missing property would also read as empty text.
    EXPECT_TRUE (pairs.hasProperty ("tempDirectory"));
    EXPECT_EQ (pairs.getDynamicObject()->getProperties().size(), 5);

    // And the engine reads back what it wrote.
    EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::EngineSetting { "userName" }).toString(), juce::String::fromUTF8 ("Ann \xc3\xa9"));
    EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::lastClickTrackLevel).toString(), "0.6");
}

TEST_F (EngineSettingsTest, MissingKeysGiveTheDefaultsText)
{
    EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::lowLatencyBuffer, 5.8), juce::var ("5.8"));
    // juce::var converts when it compares a number with text, so the equality above would hold for
    // the number 5.8 too. This line is what pins the type.
    EXPECT_TRUE (GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::lowLatencyBuffer, 5.8).isString());
    EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::EngineSetting { "absent" }).toString(), "");
    EXPECT_EQ (GlobalFunctions::getUserName(), juce::SystemStats::getLogonName()) << "the user setting's default";
    EXPECT_FALSE (getSettingsFile().exists()) << "reading alone must not write the file";
}

// The times, counted from the first change: second change at 1000 ms, check that nothing is
// written at 2500 ms, write due from 3000 ms. A delay that was not restarted by the second change
// would write at 2000 ms and be caught by the check.
TEST_F (EngineSettingsTest, ChangesAreWrittenOnceTwoSecondsAfterTheLastOne)
{
    GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { "first" }, 1);
    fervaline_test::pumpFor (1000);
    GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { "second" }, 2);
    auto secondChange = juce::Time::getMillisecondCounter();

    // A write 2 s after the first change would come at about 1 s from now.
    fervaline_test::pumpFor (1500);
    EXPECT_FALSE (getSettingsFile().exists()) << "written before 2 s had passed since the last change";

    ASSERT_TRUE (fervaline_test::pumpUntil ([this] { return getSettingsFile().existsAsFile(); }, 5000));
    // Both readings are unsigned 32-bit milliseconds, so the difference stays right even if the
    // counter wraps between them.
    auto written = juce::Time::getMillisecondCounter() - secondChange;
    EXPECT_GE (written, 2000u) << "written before 2 s had passed since the last change";

    auto pairs = readWithPython();
    EXPECT_EQ (pairs["first"].toString(), "1");
    EXPECT_EQ (pairs["second"].toString(), "2");

    auto modified = getSettingsFile().getLastModificationTime();
    // Longer than the 2 s delay, so a save still pending after the first one would have happened
    // by the end of it.
    fervaline_test::pumpFor (2500);
    EXPECT_EQ (getSettingsFile().getLastModificationTime(), modified) << "written a second time without a change";
}

TEST_F (EngineSettingsTest, DamagedFileGivesDefaultsAndStaysUntilARealChange)
{
    // The plain layout: the tag, the number of pairs as four bytes with the lowest first, then
    // keys and values in turn, each ended by a zero byte. Here that is 4 + 4 + 4 + 2 + 9 + 4 = 27
    // bytes.
    juce::MemoryOutputStream valid;
    valid.write ("PROP", 4);
    valid.writeInt (2);
    valid.writeString ("cpu");      valid.writeString ("3");
    valid.writeString ("userName"); valid.writeString ("Bob");

    auto validBytes = valid.getMemoryBlock();
    ASSERT_TRUE (getSettingsFile().getParentDirectory().createDirectory());
    // The unchanged bytes must pass, otherwise the cases below could be refused for a reason other
    // than the one change each makes to them.
    ASSERT_TRUE (PropsFileHolder::isWellFormedBinaryFile (validBytes));

    struct Case { const char* name; juce::MemoryBlock bytes; };

    // Bytes 4 to 7 hold the count, 2 in the valid file. Setting byte 4 to 9 claims nine pairs
    // where two exist; 0x7f in byte 7 makes the count 2130706434, and 0xff there makes it
    // -16777214. Cutting three bytes leaves the last value as "B" without its end zero, while
    // "trailing bytes" holds both pairs whole and then three bytes too many.
    Case cases[] = {
        { "cut short",        juce::MemoryBlock (validBytes.getData(), validBytes.getSize() - 3) },
        { "count too large",  [&] { auto b = validBytes; b[4] = 9; return b; }() },
        { "huge count",       [&] { auto b = validBytes; b[7] = 0x7f; return b; }() },
        { "negative count",   [&] { auto b = validBytes; b[7] = (char) 0xff; return b; }() },
        { "trailing bytes",   [&] { auto b = validBytes; b.append ("xyz", 3); return b; }() },
        { "garbage",          juce::MemoryBlock ("\x13\x99garbage\x00\x01 and more", 20) },
        { "empty file",       juce::MemoryBlock() },
        { "tag only",         juce::MemoryBlock ("PROP", 4) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PropsFileHolder::deleteInstance();
        // The file is created and then appended to because replaceWithData deletes the file when
        // it is given no bytes, and the empty case needs a file that exists.
        ASSERT_TRUE (getSettingsFile().deleteFile() && getSettingsFile().create()
                      && getSettingsFile().appendData (c.bytes.getData(), c.bytes.getSize()));

        // Has to be in place before the first read, since that read opens the file and logs the
        // error.
        fervaline_test::LogCapture log;
        EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::EngineSetting { "userName" }, "nobody").toString(), "nobody");
        // The cut file still holds the pair for "cpu" whole, yet the default applies: nothing is
        // taken from a damaged file, not even the pairs before the damage.
        EXPECT_EQ (GlobalFunctions::getNumberOfCPUsToUse(), juce::jmax (1, juce::SystemStats::getNumCpus()));
        EXPECT_TRUE (log.contains ("*** ERROR: ")) << "no error logged";
        EXPECT_TRUE (PropsFileHolder::getInstance()->wasDamagedWhenOpened());

        PropsFileHolder::deleteInstance();   // would write pending changes; there are none
        EXPECT_TRUE (sameBytes (bytesOf (getSettingsFile()), c.bytes)) << "the damaged file was overwritten without a change";
    }

    // A real change replaces it with a good file holding only what was set since.
    GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { "userName" }, "Carol");
    // Until this close the file on disk is still the last case, the bare tag. The count of one
    // below shows that neither Bob nor the stored CPU number came back with the save.
    PropsFileHolder::deleteInstance();

    auto pairs = readWithPython();
    ASSERT_TRUE (pairs.isObject());
    EXPECT_EQ (pairs["userName"].toString(), "Carol");
    EXPECT_EQ (pairs.getDynamicObject()->getProperties().size(), 1);
}

TEST_F (EngineSettingsTest, WellFormedFileIsReadBack)
{
    juce::MemoryOutputStream valid;
    valid.write ("PROP", 4);
    valid.writeInt (1);
    valid.writeString ("userName");
    valid.writeString ("Dora");
    ASSERT_TRUE (getSettingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (getSettingsFile().replaceWithData (valid.getData(), valid.getDataSize()));

    fervaline_test::LogCapture log;
    EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::EngineSetting { "userName" }).toString(), "Dora");
    // The counterpart to the damaged cases: a good file opens without an error in the log.
    EXPECT_FALSE (log.contains ("*** ERROR: "));
}

TEST_F (EngineSettingsTest, UncreatableFolderIsLoggedAndNothingBreaks)
{
    // A plain file stands where a parent folder would have to be, so creating the folder fails
    // whatever rights the test runs with.
    auto blocker = appDataFolder.getChildFile ("a file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    ::setenv ("FERVALINE_APPDATA", blocker.getChildFile ("below").getFullPathName().toRawUTF8(), 1);

    fervaline_test::LogCapture log;
    GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { "userName" }, "Eve");
    EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::EngineSetting { "userName" }).toString(), "Eve");   // kept in memory
    PropsFileHolder::deleteInstance();

    auto expected = "*** ERROR: Failed to create folder: "
                      + blocker.getChildFile ("below").getChildFile ("Fervaline 4").getFullPathName();
    // Setting, reading and closing all ran with the folder missing, and together they may log it
    // once.
    EXPECT_EQ (log.countLinesContaining (expected), 1) << log.getLines().joinIntoString ("\n");
    GlobalFunctions::getAppDataFolder();
    EXPECT_EQ (log.countLinesContaining (expected), 1) << "logged again for the same folder";
    EXPECT_TRUE (blocker.existsAsFile());
}

TEST_F (EngineSettingsTest, ReadOnlyFileIsNeverReplaced)
{
    GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { "userName" }, "Hal");
    PropsFileHolder::deleteInstance();
    // The file has to be written and closed first; the flag is then set on a file with known
    // content.
    ASSERT_TRUE (getSettingsFile().setReadOnly (true));
    auto before = bytesOf (getSettingsFile());

    fervaline_test::LogCapture log;
    EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::EngineSetting { "userName" }).toString(), "Hal");
    GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { "userName" }, "Ivy");
    PropsFileHolder::deleteInstance();

    EXPECT_TRUE (log.contains ("*** ERROR: The settings file is read-only"));
    // On POSIX a read-only file can still be replaced by renaming another over it, so the file
    // system alone does not guarantee this result.
    EXPECT_EQ (bytesOf (getSettingsFile()), before);
    getSettingsFile().setReadOnly (false);
}

TEST_F (EngineSettingsTest, AppDataFolderIsCreatedUnderTheOverride)
{
    // The call itself creates the folder. Its name must match the one getSettingsFile builds, or
    // the other tests would look in the wrong place.
    auto folder = GlobalFunctions::getAppDataFolder();
    EXPECT_EQ (folder, appDataFolder.getChildFile ("Fervaline 4"));
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (EngineSettingsTest, ChildProcessNeverWritesTheFile)
{
    // The helper runs as a process of its own and takes a mode, a key and a value.
    auto writer = fervaline_test::getHelperProgram ("fervaline_settings_writer");
    ASSERT_TRUE (writer.existsAsFile());

    // A normal process writes: this shows the helper works.
    int exitCode = -1;
    fervaline_test::runProgram ({ writer.getFullPathName(), "normal", "userName", "Frank" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    // Also shows that the helper writes to the very file this test looks at; without that, an
    // unchanged file after the child run would prove nothing.
    ASSERT_EQ (readWithPython()["userName"].toString(), "Frank");

    auto before = bytesOf (getSettingsFile());
    auto modified = getSettingsFile().getLastModificationTime();

    fervaline_test::runProgram ({ writer.getFullPathName(), "child", "userName", "Grace" }, exitCode);
    ASSERT_EQ (exitCode, 0);

    EXPECT_EQ (bytesOf (getSettingsFile()), before);
    // The time catches a rewrite that happened to leave the same bytes.
    EXPECT_EQ (getSettingsFile().getLastModificationTime(), modified);
}

// A save that cannot be written whole (here a file too large for the process; a full disk is
// the same failure) keeps the file as it was and says so, rather than putting a cut file in place.
TEST_F (EngineSettingsTest, ASaveThatFailsIsReportedAndKeepsTheFile)
{
    auto writer = fervaline_test::getHelperProgram ("fervaline_settings_writer");
    ASSERT_TRUE (writer.existsAsFile());

    int exitCode = -1;
    fervaline_test::runProgram ({ writer.getFullPathName(), "normal", "userName", "Frank" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    auto before = bytesOf (getSettingsFile());
    ASSERT_GT (before.getSize(), 0u);

    // The new file fits the toolkit's write buffer but not the limit: the failure only shows
    // when the buffer is written out.
    auto limit = juce::String ("limited:") + juce::String ((int) before.getSize() + 64);
    // With just this pair the file takes 23 bytes: tag 4, count 4, "userName" 9 and "Frank" 6, end
    // zeros included. The limit is then 87. "Grace" needs 23 again and fits, while 4000 letters
    // need 4018 and do not.
    struct Case { const char* name; juce::String value; bool saved; };
    const Case cases[] =
    {
        { "a value that fits (the control)", "Grace", true },
        { "a value past the limit", juce::String::repeatedString ("x", 4000), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Taken again for each case, because the control replaces Frank's file with Grace's, and
        // that is the one the failing save must leave alone.
        before = bytesOf (getSettingsFile());
        auto output = fervaline_test::runProgram ({ writer.getFullPathName(), limit, "userName", c.value }, exitCode);
        // The helper ends normally even when the save fails; the failure shows in its output, not
        // in its exit code.
        EXPECT_EQ (exitCode, 0) << output;

        if (c.saved)
        {
            EXPECT_EQ (readWithPython()["userName"].toString(), c.value);
            EXPECT_FALSE (output.contains ("*** ERROR")) << output;
        }
        else
        {
            EXPECT_EQ (bytesOf (getSettingsFile()), before);
            EXPECT_TRUE (output.contains ("*** ERROR: The settings couldn't be saved")) << output;
            // The user is told as well as the log: this is the box the helper's services were
            // asked to show.
            EXPECT_TRUE (output.contains ("shown: warning | Settings not saved")) << output;
        }
    }
}

TEST_F (EngineSettingsTest, CPUCountFollowsTheSettingWithinTheMachine)
{
    auto machine = juce::jmax (1, juce::SystemStats::getNumCpus());

    struct Case { juce::var stored; int expected; };
    // A void entry means no stored key, which gives the whole machine. Stored values are read as
    // whole numbers and held between 1 and the machine's count: "abc" reads as 0 and becomes 1,
    // and on 8 CPUs a stored 13 becomes 8.
    Case cases[] = { { juce::var(), machine }, { juce::var (0), 1 }, { juce::var (-3), 1 }, { juce::var (1), 1 },
                     { juce::var ("abc"), 1 }, { juce::var (machine + 5), machine }, { juce::var (machine), machine } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());

        if (c.stored.isVoid())
            PropsFileHolder::getInstance()->getPropertiesFile().removeValue ("cpu");
        else
            GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::cpu, c.stored);

        // The holder stays open between cases, so a change must take effect at once, without
        // reopening the file.
        EXPECT_EQ (GlobalFunctions::getNumberOfCPUsToUse(), c.expected);
    }
}

//==============================================================================
TEST_F (EngineSettingsTest, UserSettingsGoThroughTheInstalledServices)
{
    EXPECT_EQ (GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::compCrossfadeMs, 20), juce::var (20));

    GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::compCrossfadeMs, 35);
    EXPECT_EQ (GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::compCrossfadeMs, 20).toString(), "35");
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::compCrossfadeMs, 20), 35);
    // Asks the services directly, which shows that the value went to them and not to the engine's
    // file.
    EXPECT_EQ (services.getUserSetting ("compCrossfadeMs", {}).toString(), "35");
    // The headless services tell keys apart by case, so this spelling finds nothing and gives the
    // default.
    EXPECT_TRUE (GlobalFunctions::getUserSetting (fervaline_engine::UserSetting { "CompCrossfadeMs" }, "none") == juce::var ("none"));

    EXPECT_EQ (GlobalFunctions::getUserSettingNode (fervaline_engine::SettingKeys::grooveTemplates), nullptr);

    juce::XmlElement grooves ("GROOVETEMPLATES");
    grooves.createNewChildElement ("GROOVETEMPLATE")->setAttribute ("name", "Swing");
    GlobalFunctions::setUserSettingNode (fervaline_engine::SettingKeys::grooveTemplates, grooves);

    auto back = GlobalFunctions::getUserSettingNode (fervaline_engine::SettingKeys::grooveTemplates);
    ASSERT_NE (back, nullptr);
    // With false the order of attributes counts too, so the tree must come back exactly as it was
    // set.
    EXPECT_TRUE (back->isEquivalentTo (&grooves, false));

    // Engine settings are a separate store.
    EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::EngineSetting { "compCrossfadeMs" }, "x").toString(), "x");
}

TEST_F (EngineSettingsTest, HeadlessDialogsAnswerFromTheQueue)
{
    auto& s = ApplicationServices::get();
    ASSERT_EQ (&s, &services);

    // With no answer queued the box counts as cancelled, so headless code never waits for a user.
    // The call is still recorded, as item 0 of the list below.
    EXPECT_FALSE (s.showOkCancelBox ("t", "nothing queued cancels", "OK", "Cancel"));

    // Answers are used in the order they were added: 1 is OK, 2 is returned by the three-button
    // box, 7 is the menu item. The single file answer serves the first browse, and the second gets
    // an empty File.
    services.addAnswer (1);
    services.addAnswer (2);
    services.addAnswer (7);
    services.addFileAnswer (juce::File ("/tmp/x.wav"));
    EXPECT_TRUE (s.showOkCancelBox ("Save", "Save changes?", "OK", "Cancel"));
    EXPECT_EQ (s.showYesNoCancelBox ("Q", "Which?", "Yes", "No", "Cancel"), 2);
    EXPECT_EQ (s.showMenu (juce::PopupMenu()), 7);
    EXPECT_EQ (s.browseForFile ("Open", {}, "*.wav", false), juce::File ("/tmp/x.wav"));
    EXPECT_EQ (s.browseForFile ("Open", {}, "*.wav", false), juce::File());

    GlobalFunctions::showBubbleMessage ("Nothing to paste");
    s.showMessageBox (ApplicationServices::BoxType::warning, "Warning", "Disk full");

    auto shown = services.getShownItems();
    // Unanswered calls count as well: the OK/Cancel boxes are items 0 and 1, the three-button box
    // 2, the menu 3, the two browses 4 and 5, the bubble 6 and the warning 7.
    ASSERT_EQ (shown.size(), 8u);
    EXPECT_EQ (shown[1].kind, "okCancel");
    EXPECT_EQ (shown[1].text, "Save changes?");
    EXPECT_EQ (shown[6].kind, "bubble");
    EXPECT_EQ (shown[6].text, "Nothing to paste");
    EXPECT_EQ (shown[7].kind, "warning");

    EXPECT_FALSE (s.isMouseButtonDown());
    services.setMouseButtonDown (true);
    EXPECT_TRUE (s.isMouseButtonDown());
}

// Hostile files: what opened survives a save and the next start, and a file too large for the
// toolkit's key-by-key load is refused at once (a control with the limit's count still loads).
TEST_F (EngineSettingsTest, HostileFilesOpenFastAndWhatOpenedSurvivesTheNextStart)
{
    // Builds a plain file from raw bytes. A claimedCount of zero or more replaces the true number
    // of pairs, so the header can disagree with what follows.
    auto fileOf = [] (const std::vector<std::pair<std::string, std::string>>& values, int claimedCount = -1)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));
        out.writeInt (claimedCount >= 0 ? claimedCount : (int) values.size());

        for (auto& [key, value] : values)
        {
            // Writes the text with its end zero, byte for byte, so that sequences that are not
            // valid UTF-8 reach the file unchanged.
            out.write (key.c_str(), key.size() + 1);
            out.write (value.c_str(), value.size() + 1);
        }

        return out.getMemoryBlock();
    };

    auto manyKeys = [] (int n)
    {
        std::vector<std::pair<std::string, std::string>> values;

        for (int i = 0; i < n; ++i)
            values.emplace_back ("key" + std::to_string (i), "value");

        return values;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        // Whether the file is accepted. For a refused one, expected is empty, because the key is
        // then missing and no default is given.
        bool opens;
        const char* key;
        juce::String expected;
    };

    // Text that is not valid UTF-8 is read one byte per character, so 0xc0 0x80 becomes two
    // characters rather than a zero. That literal is split before "b" because a hex escape would
    // take the b as another digit.
    const Case cases[] = {
        { "overlong sequence in a value", fileOf ({ { "userName", "a\xc0\x80" "b" }, { "cpu", "2" } }), true,
          "userName", juce::String ("a") + juce::String::charToString (0xc0) + juce::String::charToString (0x80) + "b" },
        { "surrogate in a key",           fileOf ({ { "k\xed\xa0\x80", "v" }, { "cpu", "2" } }), true, "cpu", "2" },
        { "valid text",                   fileOf ({ { "tempDirectory", "/tmp/caf\xc3\xa9" } }), true,
          "tempDirectory", juce::String::fromUTF8 ("/tmp/caf\xc3\xa9") },
        { "a 1 MB value of Latin-1 text", fileOf ({ { "userName", std::string ((size_t) 1 << 20, '\xe9') } }), true,
          "userName", juce::String::repeatedString (juce::String::charToString (0xe9), 1 << 20) },
        { "the limit's count",            fileOf (manyKeys (PropsFileHolder::maxNumValues)), true, "key9999", "value" },
        { "100000 keys",                  fileOf (manyKeys (100000)), false, "key5", {} },
        { "a count above the keys held",  fileOf ({ { "cpu", "2" } }, 0x7fffffff), false, "cpu", {} },
    };

    ASSERT_TRUE (getSettingsFile().getParentDirectory().createDirectory());

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PropsFileHolder::deleteInstance();
        ASSERT_TRUE (getSettingsFile().replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        // Processor time of this thread, so other load on the machine does not count against the
        // limit. The file is opened inside getInstance, which is the part measured.
        auto start = fervaline_test::getThreadCpuMilliseconds();
        auto* holder = PropsFileHolder::getInstance();
        EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 1000.0);
        EXPECT_EQ (holder->wasDamagedWhenOpened(), ! c.opens);
        EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::EngineSetting { c.key }).toString(), c.expected);

        // At the limit a new key is refused (the next start would refuse the file); a change of
        // a held one is saved.
        auto opened = holder->getPropertiesFile().getAllProperties();
        // The list of properties above is a copy, so it can still be compared after the holder it
        // came from has been deleted.
        const bool full = opened.size() >= PropsFileHolder::maxNumValues;
        const auto changedKey = full ? opened.getAllKeys()[0] : juce::String ("marker");
        GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { "another" }, "1");
        GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { changedKey }, "changed");
        PropsFileHolder::deleteInstance();

        auto* again = PropsFileHolder::getInstance();
        EXPECT_FALSE (again->wasDamagedWhenOpened());
        // Below the limit "another" and "marker" are both new: a file of one value ends with
        // three, and a refused file, which opened with none, ends with two. At the limit "another"
        // is turned away and the size stays.
        EXPECT_EQ (again->getPropertiesFile().getAllProperties().size(), opened.size() + (full ? 0 : 2));
        EXPECT_EQ (again->getPropertiesFile().getValue (changedKey), "changed");

        for (int i = 0; i < opened.size(); ++i)
            if (opened.getAllKeys()[i] != changedKey)
                EXPECT_EQ (again->getPropertiesFile().getValue (opened.getAllKeys()[i]), opened.getAllValues()[i]);
    }
}

// The toolkit's compressed layout ("CPRP" and a zlib stream of the values): a few kilobytes can
// inflate to gigabytes, which the toolkit's reader would take in whole.
TEST_F (EngineSettingsTest, CompressedFilesAreReadWithinTheSizeLimit)
{
    auto compressedFile = [] (int numValues, std::function<void (juce::OutputStream&)> writeValues)
    {
        juce::MemoryOutputStream out;
        out.write ("CPRP", 4);

        {
            // Lives in a scope of its own because its destructor writes out the end of the stream;
            // the block must not be taken from the output before that.
            juce::GZIPCompressorOutputStream zipper (out, 9, 0);
            zipper.writeInt (numValues);
            writeValues (zipper);
        }

        return out.getMemoryBlock();
    };

    // One pair in correct layout whose value is far too long, so its size is the one thing that
    // can get it refused. The value is written in 1 MB pieces and ended by hand with a zero byte.
    auto bomb = compressedFile (1, [] (juce::OutputStream& out)
    {
        out.writeString ("userName");
        juce::HeapBlock<char> block (1 << 20);
        std::fill (block.get(), block.get() + (1 << 20), 'a');

        // Four times the limit.
        for (juce::int64 written = 0; written < 4 * PropsFileHolder::maxFileBytes; written += 1 << 20)
            out.write (block, 1 << 20);

        out.writeByte (0);
    });

    struct Case { const char* name; juce::MemoryBlock bytes; bool opens; };
    const Case cases[] = {
        { "a compressed file",      compressedFile (2, [] (juce::OutputStream& out) { out.writeString ("userName"); out.writeString ("Erin");
                                                                                       out.writeString ("cpu"); out.writeString ("2"); }), true },
        { "a value past the limit", bomb, false },
        { "100000 keys",            compressedFile (100000, [] (juce::OutputStream& out) { for (int i = 0; i < 100000; ++i) { out.writeString ("key" + juce::String (i));
                                                                                                                               out.writeString ("v"); } }), false },
        { "a broken stream",        [] { juce::MemoryBlock b ("CPRP\x78\xda\x01\x02\x03garbage", 16); return b; }(), false },
    };

    // On disk it stays under 1 MB, and the test above opens a plain file larger than that. The
    // refusal must therefore come from what it inflates to.
    ASSERT_LT (bomb.getSize(), 1 << 20);
    ASSERT_TRUE (getSettingsFile().getParentDirectory().createDirectory());

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PropsFileHolder::deleteInstance();
        ASSERT_TRUE (getSettingsFile().replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        fervaline_test::LogCapture log;
        auto start = fervaline_test::getThreadCpuMilliseconds();
        auto* holder = PropsFileHolder::getInstance();
        // Inflating has to stop once the limit is passed; the time allowed is the same as for
        // plain files.
        EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 1000.0);
        EXPECT_EQ (holder->wasDamagedWhenOpened(), ! c.opens);
        EXPECT_EQ (log.hasError(), ! c.opens);
        EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::EngineSetting { "userName" }, "nobody").toString(),
                   c.opens ? "Erin" : "nobody");

        PropsFileHolder::deleteInstance();
        // Holds for the accepted file too: opening a compressed file does not convert it to the
        // plain layout.
        EXPECT_TRUE (sameBytes (bytesOf (getSettingsFile()), c.bytes)) << "the file was written without a change";
    }
}

TEST (ApplicationServices, HeadlessDefaultIsUsedWhenNoneIsInstalled)
{
    // Uses no fixture, so it keeps whatever was installed and puts it back at the end.
    auto* installed = ApplicationServices::setInstance (nullptr);
    auto& fallback = ApplicationServices::get();
    EXPECT_NE (dynamic_cast<HeadlessApplicationServices*> (&fallback), nullptr);
    EXPECT_FALSE (fallback.isChildProcessOrSecondInstance());
    EXPECT_FALSE (fallback.isApplicationInitialising());
    ApplicationServices::setInstance (installed);
}

} // namespace
