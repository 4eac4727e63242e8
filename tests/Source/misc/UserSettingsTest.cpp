/*
 * Exercises the user-settings document as a whole: values are written through the UserSettings
 * singleton or the engine's GlobalFunctions, saved to one XML file, and read back from the file or
 * from a new instance. Deleting the instance is the way to restart: it saves pending changes, and
 * the next getInstance reads the file again. The tests cover lookup and defaults, the cached view
 * flags, export and import with their notices, and what becomes of a file that cannot be read or
 * written. One fixture runs with test services that record notices, the other with the
 * application's own FervalineServices.
 */
#include "support/fervaline_ServicesTest.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_UnwritableFolder.h"

#include "misc/ApplicationState.h"
#include "misc/FervalineServices.h"
#include "misc/UserSettings.h"

#include <fervaline_engine/model/automation/fervaline_ParameterControlMappings.h>
#include <fervaline_engine/model/tempo/fervaline_GrooveTemplateManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>

#include <unistd.h>
#include <csignal>
#include <sys/resource.h>

#include <optional>

namespace
{
    namespace GlobalFunctions = fervaline_engine::GlobalFunctions;
    namespace SettingKeys = fervaline_engine::SettingKeys;
    using fervaline_engine::UserSetting;

    /** A fresh user-settings document for each test, read from the test's own folder. */
    class UserSettingsTest  : public fervaline_test::SettingsStoresTest
    {
    protected:
        // The base class has to put the test's folder in place first; after that the old instance
        // is dropped, so the first settings() call of the test opens the file of that folder.
        void SetUp() override
        {
            SettingsStoresTest::SetUp();
            UserSettings::deleteInstance();
        }

        // Deleting the instance writes pending changes, so it happens while the test's own folder
        // is still in place. After the base class's TearDown that save could reach another file.
        void TearDown() override
        {
            UserSettings::deleteInstance();
            SettingsStoresTest::TearDown();
        }

        // Creates the instance when there is none, and so doubles as "open again" after
        // deleteInstance. Call it anew each time; a reference kept across deleteInstance would
        // dangle.
        static UserSettings& settings()       { return *UserSettings::getInstance(); }

        static juce::File file()              { return UserSettings::getFile(); }

        /** Writes a settings file of the given SETTING elements and opens it afresh. */
        void writeSettings (const juce::String& settingsXml)
        {
            // The old instance goes before the file is written: deleted afterwards, it could save
            // its pending changes over the new text. The new text is read at the next settings()
            // call.
            UserSettings::deleteInstance();
            ASSERT_TRUE (file().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<USERSETTINGS>"
                                                  + settingsXml + "</USERSETTINGS>\n"));
        }

        // Parses what is on disk, apart from the document in memory, and gives null when the file
        // is missing or is not well-formed XML.
        std::unique_ptr<juce::XmlElement> readFile() const
        {
            return juce::parseXML (file());
        }

        // A running total over the notices shown so far, not the new ones since the last call.
        // Loops therefore compare it with their own counter, or call services.clearShownItems() at
        // the top of each case.
        int countNotices (const juce::String& kind) const
        {
            int n = 0;

            for (auto& item : services.getShownItems())
                if (item.kind == kind)
                    ++n;

            return n;
        }
    };

    /** Counts the calls it is told about. */
    struct CountingImportListener  : public UserSettings::ImportListener
    {
        void userSettingsImported() override    { ++calls; }
        int calls = 0;
    };
}

//==============================================================================
TEST_F (UserSettingsTest, NamesAreFoundIgnoringCase)
{
    writeSettings ("<SETTING name=\"PanLaw\"><STRING value=\"2\"/></SETTING>");
    EXPECT_EQ (settings().getIntValue (SettingKeys::panLaw), 2);
    EXPECT_EQ (settings().getValue (SettingKeys::panLaw), juce::String ("2"));

    // A write finds the same element rather than adding a second.
    settings().setIntValue (SettingKeys::panLaw, 3);
    ASSERT_TRUE (settings().saveIfNeeded());

    auto xml = readFile();
    ASSERT_NE (xml, nullptr);
    // One element after the write shows that "panLaw" found "PanLaw"; a lookup that minded case
    // would have added a second. The spelling found in the file is kept.
    EXPECT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("name"), juce::String ("PanLaw"));
    EXPECT_EQ (xml->getChildElement (0)->getChildElement (0)->getStringAttribute ("value"), juce::String ("3"));
}

TEST_F (UserSettingsTest, ValuesParseAsTheirTypesWithTheKeysDefaults)
{
    // A mix of odd elements for one read. Two that look alike differ: a SETTING with a STRING that
    // has no value counts as present and empty, while a SETTING with no child counts as absent and
    // gets the key's default.
    writeSettings ("<SETTING name=\"panLaw\"><STRING value=\"abc\"/></SETTING>"
                   "<SETTING name=\"midiEditorOctaves\"><STRING/></SETTING>"
                   "<SETTING name=\"crossfadeBlock\"><STRING value=\"0.5\"/></SETTING>"
                   "<SETTING name=\"snapCursor\"><STRING value=\"7\"/></SETTING>"
                   "<SETTING name=\"renameMode\"></SETTING>"
                   "<SETTING name=\"language\"><STRING value=\"first\"/></SETTING>"
                   "<SETTING name=\"language\"><STRING value=\"second\"/></SETTING>");

    EXPECT_EQ (settings().getIntValue (SettingKeys::panLaw), 0);                    // "abc"
    EXPECT_EQ (settings().getValue (SettingKeys::midiEditorOctaves), juce::String()); // a value element without a value
    EXPECT_EQ (settings().getIntValue (SettingKeys::midiEditorOctaves), 0);
    EXPECT_DOUBLE_EQ (settings().getDoubleValue (SettingKeys::crossfadeBlock), 0.5);
    EXPECT_TRUE (settings().getBoolValue (SettingKeys::snapCursor));                // not 0
    EXPECT_TRUE (settings().getSnapCursor());
    EXPECT_EQ (settings().getIntValue (SettingKeys::renameMode), 1);                // no value element: absent, the default
    EXPECT_EQ (settings().getValue (SettingKeys::language), juce::String ("first"));  // the first match

    // Absent settings give the key's default, or the one given.
    EXPECT_EQ (settings().getIntValue (SettingKeys::retrospectiveRecord), 30);
    EXPECT_EQ (settings().getIntValue (SettingKeys::middleC_Octave), 4);
    EXPECT_TRUE (settings().getBoolValue (SettingKeys::reloadEdits));
    EXPECT_EQ (settings().getValue (SettingKeys::countInMode, "x"), juce::String ("x"));
    EXPECT_FLOAT_EQ (settings().getFloatValue (SettingKeys::compCrossfadeMs), 20.0f);
}

TEST_F (UserSettingsTest, WritesKeepTheSettingsPlace)
{
    // Three settings in a known order, the last with a structured value, so that the checks can
    // tell a change in place from a removal followed by an append.
    writeSettings ("<SETTING name=\"a\"><STRING value=\"1\"/></SETTING>"
                   "<SETTING name=\"panLaw\"><STRING value=\"1\"/></SETTING>"
                   "<SETTING name=\"b\"><LIST><ITEM/></LIST></SETTING>");

    settings().setIntValue (SettingKeys::panLaw, 2);
    settings().setBoolValue (SettingKeys::safeRecord, true);     // new: at the end

    juce::XmlElement structured ("PRESETS");
    structured.createNewChildElement ("PRESET")->setAttribute ("name", "one");
    settings().setSettingXml (SettingKeys::filterControlMappingPresets, structured);
    // The LIST child has to go when the text is stored. With both left, "b" would have two
    // children and fail the one-child check below, and a setting with two values is refused on
    // import.
    settings().setValueByName ("b", "now text");                 // the structured value is replaced

    ASSERT_TRUE (settings().saveIfNeeded());
    auto xml = readFile();
    ASSERT_NE (xml, nullptr);

    juce::StringArray names;

    for (auto* e : xml->getChildIterator())
    {
        names.add (e->getStringAttribute ("name"));
        EXPECT_EQ (e->getNumChildElements(), 1) << e->getStringAttribute ("name");
    }

    EXPECT_EQ (names, juce::StringArray ({ "a", "panLaw", "b", "safeRecord", "FilterControlMappingPresets" }));
    EXPECT_EQ (xml->getChildElement (2)->getChildElement (0)->getTagName(), juce::String ("STRING"));
    EXPECT_EQ (xml->getChildElement (3)->getChildElement (0)->getStringAttribute ("value"), juce::String ("1"));

    auto* presets = settings().getSettingXml (SettingKeys::filterControlMappingPresets);
    ASSERT_NE (presets, nullptr);
    EXPECT_TRUE (presets->isEquivalentTo (&structured, false));
    EXPECT_EQ (settings().getSettingXmlCopyByName ("filtercontrolmappingpresets")->getTagName(), juce::String ("PRESETS"));
    EXPECT_EQ (settings().getSettingXmlCopyByName ("nothing"), nullptr);
}

TEST_F (UserSettingsTest, TheFirstStartWritesNothingUntilAChange)
{
    EXPECT_FALSE (file().exists());

    // The defaults hold the presets and the built-in grooves.
    EXPECT_NE (settings().getSettingXml (SettingKeys::grooveTemplates), nullptr);
    auto text = settings().createDocumentText();
    EXPECT_TRUE (text.contains ("USERSETTINGS"));
    EXPECT_FALSE (settings().hasUnsavedChanges());

    // True although nothing is written: the result says that no change is left waiting, not that a
    // file exists.
    EXPECT_TRUE (settings().saveIfNeeded());
    UserSettings::deleteInstance();
    EXPECT_FALSE (file().exists());

    settings().setBoolValue (SettingKeys::snapCursor, true);
    EXPECT_TRUE (settings().hasUnsavedChanges());
    UserSettings::deleteInstance();                             // saves on the way out
    ASSERT_TRUE (file().existsAsFile());

    int exitCode = -1;
    // A second parser judges the file, so a text that only juce's own reader accepts would fail
    // here. --noout checks the file without printing it.
    fervaline_test::runProgram ({ "xmllint", "--noout", file().getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0);

    EXPECT_TRUE (settings().getSnapCursor());
    EXPECT_NE (settings().getSettingXml (SettingKeys::grooveTemplates), nullptr);  // the defaults went with it
    EXPECT_FALSE (settings().hasUnsavedChanges());
}

TEST_F (UserSettingsTest, AFailedWriteIsToldAndRetried)
{
    fervaline_test::LogCapture log;
    settings().setIntValue (SettingKeys::panLaw, 2);

    // An optional, so that reset() can make the folder writable again in the middle of the test,
    // before the retry.
    std::optional<fervaline_test::ScopedUnwritableFolder> unwritable;
    unwritable.emplace (file().getParentDirectory());

    // Permissions do not hold back every user; root, for one, can write regardless, and the
    // failure this test needs would not occur.
    if (! unwritable->isUnwritable())
        GTEST_SKIP() << "the folder could not be made unwritable here";

    // A failed save returns false and keeps the change marked as unsaved; that mark is what lets
    // the later saveIfNeeded try again without a new change.
    EXPECT_FALSE (settings().saveIfNeeded());
    EXPECT_TRUE (settings().hasUnsavedChanges());
    EXPECT_FALSE (file().exists());

    auto items = services.getShownItems();
    bool told = false;

    for (auto& item : items)
        if (item.kind == "bubble" && item.text.contains ("Error writing to user-settings file") && item.text.contains (file().getFullPathName()))
            told = true;

    EXPECT_TRUE (told);
    EXPECT_TRUE (log.contains ("Failed to write the user settings file"));

    unwritable.reset();
    EXPECT_TRUE (settings().saveIfNeeded());
    EXPECT_FALSE (settings().hasUnsavedChanges());

    UserSettings::deleteInstance();
    EXPECT_EQ (settings().getIntValue (SettingKeys::panLaw), 2);
}

TEST_F (UserSettingsTest, ADamagedFileGivesTheDefaultsAndStaysOnDisk)
{
    struct Case { const char* name; juce::String content; };

    const Case cases[] =
    {
        { "cut short",  "<?xml version=\"1.0\"?><USERSETTINGS><SETTING name=\"panLaw\"><STRING value=\"2\"/>" },
        { "not XML",    "this is not a settings file" },
        { "empty",      "" },
    };

    for (auto& c : cases)
    {
        UserSettings::deleteInstance();
        ASSERT_TRUE (file().replaceWithText (c.content));
        fervaline_test::LogCapture log;

        // The cut-short file still holds a complete value 2 for panLaw before the cut. Getting 0
        // shows that nothing is taken from a damaged file, not even the part that could be read.
        EXPECT_EQ (settings().getIntValue (SettingKeys::panLaw), 0) << c.name;
        EXPECT_NE (settings().getSettingXml (SettingKeys::grooveTemplates), nullptr) << c.name;
        EXPECT_TRUE (log.contains ("user settings file could not be read")) << c.name;

        // Deletion saves pending changes, so this also checks that falling back to the defaults
        // does not count as a change. If it did, the user's damaged file would be replaced here.
        UserSettings::deleteInstance();
        EXPECT_EQ (file().loadFileAsString(), c.content) << c.name;
    }
}

TEST_F (UserSettingsTest, AnOverLargeFileIsNotRead)
{
    UserSettings::deleteInstance();
    ASSERT_TRUE (file().replaceWithText ("<USERSETTINGS><SETTING name=\"panLaw\"><STRING value=\"2\"/></SETTING></USERSETTINGS>"));

    // A sparse file just over the limit: it takes no room on the disk.
    ASSERT_EQ (::truncate (file().getFullPathName().toRawUTF8(), (off_t) UserSettings::maxFileBytes + 1), 0);

    fervaline_test::LogCapture log;
    // The text at the front of the file says 2; a result of 0 together with the log line shows
    // that the file was refused for its size.
    EXPECT_EQ (settings().getIntValue (SettingKeys::panLaw), 0);
    EXPECT_TRUE (log.contains ("larger than 50 MB"));

    UserSettings::deleteInstance();
    EXPECT_EQ (file().getSize(), UserSettings::maxFileBytes + 1);
}

TEST_F (UserSettingsTest, TheViewFlagsAreCachedByNumber)
{
    // Flags are addressed by number, so the order of the keys matters: this test relies on the
    // places of 0, 7 and 13.
    EXPECT_EQ (UserSettings::getViewFlagKey (0).name, juce::String ("waveformsVisible"));
    EXPECT_EQ (UserSettings::getViewFlagKey (13).name, juce::String ("highlightLFODestinations"));

    for (int i = 0; i < UserSettings::numViewFlags; ++i)
        EXPECT_EQ (settings().getFlagByte (i), (bool) UserSettings::getViewFlagKey (i).defaultValue) << i;

    EXPECT_FALSE (settings().getFlagByte (-1));
    EXPECT_FALSE (settings().getFlagByte (UserSettings::numViewFlags));

    // Flag 0 is on by default, so one toggle turns it off. The cached byte and the stored setting
    // are checked separately, as a toggle that changed only one would let them drift apart.
    settings().toggleFlagByte (0);
    EXPECT_FALSE (settings().getFlagByte (0));
    EXPECT_FALSE (settings().getBoolValue (SettingKeys::waveformsVisible));

    // A write by name (the engine's door) refreshes the cache too.
    settings().setValueByName ("timelineScrubbing", true);
    EXPECT_TRUE (settings().getFlagByte (7));

    settings().setSnapToNeighbouringClips (true);
    settings().setSidePanelPosition (2);
    EXPECT_TRUE (settings().getSnapToNeighbouringClips());
    EXPECT_EQ (settings().getSidePanelPosition(), 2);

    // Deleting saves, and the new instance must fill its flag cache from the file rather than
    // leave it at the defaults, where flag 0 would be on.
    UserSettings::deleteInstance();
    EXPECT_FALSE (settings().getFlagByte (0));
    EXPECT_TRUE (settings().getFlagByte (7));
    EXPECT_EQ (settings().getSidePanelPosition(), 2);
}

//==============================================================================
TEST_F (UserSettingsTest, ExportWritesTheDocumentWithItsExtension)
{
    settings().setIntValue (SettingKeys::panLaw, 2);

    // The extension given is replaced, not added to: exported.xml becomes exported.fvlnsettings,
    // and no exported.xml appears.
    auto target = appDataFolder.getChildFile ("exported.xml");
    ASSERT_TRUE (settings().exportTo (target));

    auto written = appDataFolder.getChildFile ("exported.fvlnsettings");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (written.loadFileAsString(), settings().createDocumentText());

    // Through the chooser: cancelled does nothing; a chosen file is written and remembered.
    settings().exportToFile();
    auto chosen = appDataFolder.getChildFile ("chosen.fvlnsettings");
    services.addFileAnswer (chosen);
    settings().exportToFile();
    EXPECT_TRUE (chosen.existsAsFile());

    // An unwritable place: a warning.
    auto intoAFile = written.getChildFile ("below-a-file.fvlnsettings");
    // The path lies below a regular file, so it cannot be created whoever runs the test; a folder
    // without write permission would not stop root.
    EXPECT_FALSE (settings().exportTo (intoAFile));
    EXPECT_EQ (countNotices ("warning"), 1);
}

TEST_F (UserSettingsTest, ImportReplacesTheDocumentAndTellsTheListeners)
{
    CountingImportListener listener;
    settings().addImportListener (&listener);
    settings().setIntValue (SettingKeys::panLaw, 1);
    // Saved now so that nothing is pending; the unsaved mark checked after the import can then
    // only come from the import itself.
    ASSERT_TRUE (settings().saveIfNeeded());

    auto source = appDataFolder.getChildFile ("other.fvlnsettings");
    ASSERT_TRUE (source.replaceWithText ("<USERSETTINGS>\n  <SETTING name=\"panLaw\"><STRING value=\"3\"/></SETTING>\n"
                                         "  <SETTING name=\"timelineScrubbing\"><STRING value=\"1\"/></SETTING>\n"
                                         "  <SETTING name=\"middleC_Octave\"><STRING value=\"3\"/></SETTING>\n</USERSETTINGS>"));

    ASSERT_TRUE (settings().importFrom (source));
    EXPECT_EQ (settings().getIntValue (SettingKeys::panLaw), 3);
    // The imported document sets timelineScrubbing, flag 7, so the flag cache has to be rebuilt on
    // import as well as on opening.
    EXPECT_TRUE (settings().getFlagByte (7));
    EXPECT_TRUE (settings().hasUnsavedChanges());
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (countNotices ("warning"), 0);
    EXPECT_EQ (countNotices ("info"), 0);

    // It is saved as the user's own.
    ASSERT_TRUE (settings().saveIfNeeded());
    UserSettings::deleteInstance();
    EXPECT_EQ (settings().getIntValue (SettingKeys::panLaw), 3);
    settings().removeImportListener (&listener);
}

TEST_F (UserSettingsTest, ImportRefusesOtherDocuments)
{
    CountingImportListener listener;
    settings().addImportListener (&listener);
    // The value that has to survive. Most of the documents below set panLaw to 3, so an import
    // that took part of one before refusing it would show up as 3.
    settings().setIntValue (SettingKeys::panLaw, 1);

    struct Case { const char* name; const char* content; };

    // Well-formed XML is not enough: the root must be USERSETTINGS, its children must be named
    // SETTING elements with no more than one value, and no text may stand between them.
    const Case cases[] =
    {
        { "another root",       "<EDIT><SETTING name=\"panLaw\"><STRING value=\"3\"/></SETTING></EDIT>" },
        { "a foreign element",  "<USERSETTINGS><SETTING name=\"panLaw\"><STRING value=\"3\"/></SETTING><SCRIPT/></USERSETTINGS>" },
        { "a nameless setting", "<USERSETTINGS><SETTING><STRING value=\"3\"/></SETTING></USERSETTINGS>" },
        { "two values",         "<USERSETTINGS><SETTING name=\"panLaw\"><STRING value=\"3\"/><STRING value=\"4\"/></SETTING></USERSETTINGS>" },
        { "loose text",         "<USERSETTINGS>hello<SETTING name=\"panLaw\"><STRING value=\"3\"/></SETTING></USERSETTINGS>" },
        { "not XML",            "panLaw = 3" },
    };

    int n = 0;

    for (auto& c : cases)
    {
        auto source = appDataFolder.getChildFile ("bad" + juce::String (++n) + ".fvlnsettings");
        ASSERT_TRUE (source.replaceWithText (c.content));

        EXPECT_FALSE (settings().importFrom (source)) << c.name;
        EXPECT_EQ (settings().getIntValue (SettingKeys::panLaw), 1) << c.name;
        // Notices and listener calls are not cleared between the cases, so both grow by one each
        // time: 1 after bad1, 6 after bad6.
        EXPECT_EQ (countNotices ("warning"), n) << c.name;
        EXPECT_EQ (listener.calls, n) << c.name;     // told either way
    }

    EXPECT_FALSE (settings().importFrom (appDataFolder.getChildFile ("missing.fvlnsettings")));
    EXPECT_EQ (settings().getIntValue (SettingKeys::panLaw), 1);
    settings().removeImportListener (&listener);
}

TEST_F (UserSettingsTest, ImportedMacrosAreToldAbout)
{
    auto source = appDataFolder.getChildFile ("macros.fvlnsettings");
    ASSERT_TRUE (source.replaceWithText ("<USERSETTINGS><SETTING name=\"userMacros\"><MACROS><MACRO name=\"m\"/></MACROS></SETTING></USERSETTINGS>"));

    ASSERT_TRUE (settings().importFrom (source));
    EXPECT_EQ (countNotices ("info"), 1);

    ASSERT_TRUE (source.replaceWithText ("<USERSETTINGS><SETTING name=\"userMacros\"><MACROS/></SETTING></USERSETTINGS>"));
    ASSERT_TRUE (settings().importFrom (source));
    // Still 1: an empty MACROS element brings no notice, so the count stays at what the first
    // import left.
    EXPECT_EQ (countNotices ("info"), 1);
}

TEST_F (UserSettingsTest, ImportThroughTheChooserRemembersTheFolder)
{
    auto folder = appDataFolder.getChildFile ("exports");
    ASSERT_TRUE (folder.createDirectory());
    auto source = folder.getChildFile ("mine.fvlnsettings");
    ASSERT_TRUE (source.replaceWithText ("<USERSETTINGS><SETTING name=\"panLaw\"><STRING value=\"2\"/></SETTING></USERSETTINGS>"));

    settings().importFromFile();     // cancelled
    EXPECT_EQ (settings().getIntValue (SettingKeys::panLaw), 0);

    services.addFileAnswer (source);
    settings().importFromFile();
    EXPECT_EQ (settings().getIntValue (SettingKeys::panLaw), 2);
    EXPECT_EQ (GlobalFunctions::getLastPath ("userSettings"), source);
}

//==============================================================================
namespace
{
    /** The application's services installed instead of the headless ones. */
    class FervalineServicesSettingsTest  : public fervaline_test::ScratchAppDataTest
    {
    protected:
        // Both settings stores are dropped once the scratch folder is in place, so each is opened
        // anew from there. setInstance is given a plain pointer and hands back the services that
        // were installed before, which TearDown needs.
        void SetUp() override
        {
            ScratchAppDataTest::SetUp();
            UserSettings::deleteInstance();
            GlobalFunctions::PropsFileHolder::deleteInstance();
            services = std::make_unique<FervalineServices>();
            previous = fervaline_engine::ApplicationServices::setInstance (services.get());
        }

        // The previous services go back in before these are destroyed; the other way round the
        // engine would hold a pointer to a deleted object. The stores are deleted before the
        // scratch folder is given up, because deleting UserSettings can write its file.
        void TearDown() override
        {
            fervaline_engine::ApplicationServices::setInstance (previous);
            services = nullptr;
            UserSettings::deleteInstance();
            GlobalFunctions::PropsFileHolder::deleteInstance();
            ScratchAppDataTest::TearDown();
        }

        std::unique_ptr<FervalineServices> services;
        fervaline_engine::ApplicationServices* previous = nullptr;
    };
}

// "A button is down" is the program's own view, from the events it has handled: a drag whose
// release is still queued (the pointer's button already up, as on this display) goes on, and
// asking changes nothing of the state the queued events are handed out with. Before, the
// display was asked: a loaded run's drag was cut into two undo steps.
TEST_F (FervalineServicesSettingsTest, TheMouseButtonIsDownUntilTheProgramHasHandledItsRelease)
{
    const auto before = juce::ModifierKeys::currentModifiers;

    // A window of its own: with one on the screen the toolkit can ask the display.
    juce::Component window;
    window.setBounds (0, 0, 40, 40);
    window.addToDesktop (0);

    struct Case { const char* name; int handledFlags; bool down; };
    const Case cases[] = {
        { "a press handled, its release queued", juce::ModifierKeys::leftButtonModifier, true },
        { "the right button with shift",         juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier, true },
        { "the release handled",                 0, false },
        { "shift alone",                         juce::ModifierKeys::shiftModifier, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Sets the toolkit's own record by hand, as handling a press or release would, without a
        // real button going down on the display.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (c.handledFlags);
        EXPECT_EQ (services->isMouseButtonDown(), c.down);
        EXPECT_EQ (juce::ModifierKeys::currentModifiers.getRawFlags(), c.handledFlags);
    }

    juce::ModifierKeys::currentModifiers = before;
}

TEST_F (FervalineServicesSettingsTest, TheEnginesUserSettingsAreTheFile)
{
    // The traffic is checked both ways: written through the engine and read from the document,
    // then written to the document and read through the engine.
    GlobalFunctions::setUserSetting (SettingKeys::panLaw, 2);
    EXPECT_EQ (UserSettings::getInstance()->getIntValue (SettingKeys::panLaw), 2);
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::panLaw), 2);

    UserSettings::getInstance()->setIntValue (SettingKeys::retrospectiveRecord, 12);
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::retrospectiveRecord), 12);

    // Absent: the key's default.
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::middleC_Octave), 4);

    // The view flags the engine reads are the document's.
    EXPECT_TRUE (GlobalFunctions::getWaveformsVisible());
    UserSettings::getInstance()->toggleFlagByte (0);
    EXPECT_FALSE (GlobalFunctions::getWaveformsVisible());

    juce::XmlElement list ("PROGRAMS");
    list.createNewChildElement ("SET")->setAttribute ("name", "GM");
    GlobalFunctions::setUserSettingNode (SettingKeys::midiProgramManager, list);
    auto back = GlobalFunctions::getUserSettingNode (SettingKeys::midiProgramManager);
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (&list, false));

    // The engine's own store is a different file.
    EXPECT_FALSE (GlobalFunctions::PropsFileHolder::getInstance()->getPropertiesFile().containsKey ("panLaw"));

    UserSettings::deleteInstance();
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::panLaw), 2);
    EXPECT_TRUE (UserSettings::getFile().existsAsFile());
}

TEST_F (FervalineServicesSettingsTest, TheUserNameIsAUserSetting)
{
    EXPECT_EQ (GlobalFunctions::getUserName(), juce::SystemStats::getLogonName());

    GlobalFunctions::setUserSetting (SettingKeys::userName, "Ada");
    EXPECT_EQ (GlobalFunctions::getUserName(), juce::String ("Ada"));
    EXPECT_EQ (UserSettings::getInstance()->getValue (SettingKeys::userName), juce::String ("Ada"));
}

TEST_F (FervalineServicesSettingsTest, AChildProcessNeverWritesTheFile)
{
    ApplicationState::setChildProcess (true);
    UserSettings::getInstance()->setIntValue (SettingKeys::panLaw, 2);
    // True although nothing reaches the disk: in a child process not writing counts as success, so
    // callers see no failure.
    EXPECT_TRUE (UserSettings::getInstance()->saveIfNeeded());
    // The deletion would normally save the pending panLaw, so it has to come while the process
    // still counts as a child. With the flag cleared first, the file would be written. The flag
    // itself is process-wide and is reset for later tests.
    UserSettings::deleteInstance();
    ApplicationState::setChildProcess (false);

    EXPECT_FALSE (UserSettings::getFile().exists());
}

// The filter mapping presets as the program stores them: a name that is not an XML name in the
// stored list (the toolkit's element asserts on it and writes a text no other reader takes) is
// left out, with an error line, of the list the presets code copies and writes back; the file as
// it was is kept beside the new one.
TEST_F (FervalineServicesSettingsTest, StoredMappingPresetsLeaveOutNamesThatAreNotXmlNames)
{
    // stored and written are the one preset inside FILTERMAPPINGPRESETS, before and after a save;
    // where they differ the case counts as damaged.
    struct Case { const char* name; const char* stored; const char* written; };
    const Case cases[] = {
        { "XML names (the control)", "<filter name=\"a\" filter=\"Synth\"/>", "<filter name=\"a\" filter=\"Synth\"/>" },
        { "a digit first", "<filter 1=\"x\" name=\"a\"/>", "<filter name=\"a\"/>" },
        { "a dash first, on a row", "<filter name=\"a\"><mapping -=\"1\" controller=\"65543\"/></filter>",
          "<filter name=\"a\"><mapping controller=\"65543\"/></filter>" },
    };

    auto kept = UserSettings::getFile().getSiblingFile ("CurrentUserSettings (unreadable).fvlnsettings");

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const bool damaged = juce::String (c.stored) != c.written;
        UserSettings::deleteInstance();
        kept.deleteFile();
        const juce::String text = juce::String ("<USERSETTINGS><SETTING name=\"FilterControlMappingPresets\"><FILTERMAPPINGPRESETS>")
                                    + c.stored + "</FILTERMAPPINGPRESETS></SETTING></USERSETTINGS>";
        ASSERT_TRUE (UserSettings::getFile().replaceWithText (text));

        fervaline_test::LogCapture log;
        // The list holds a single preset, so index 1 matches none. The call still copies the list
        // and stores it again, which is what gives the save below something to write.
        fervaline_engine::ParameterControlMappings::deleteFilterMappingPreset (1);     // none: every preset is copied
        ASSERT_TRUE (UserSettings::getInstance()->saveIfNeeded());
        EXPECT_EQ (log.contains ("*** ERROR: XML text with "), damaged);

        auto written = juce::parseXML (UserSettings::getFile());
        auto* presets = written != nullptr && written->getChildByName ("SETTING") != nullptr
                          ? written->getChildByName ("SETTING")->getFirstChildElement() : nullptr;
        ASSERT_NE (presets, nullptr);
        // One line and no header, so the comparison does not depend on indentation or on the XML
        // declaration.
        EXPECT_EQ (presets->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
                   juce::String ("<FILTERMAPPINGPRESETS>") + c.written + "</FILTERMAPPINGPRESETS>");
        EXPECT_EQ (kept.existsAsFile(), damaged);

        if (damaged)
            EXPECT_EQ (kept.loadFileAsString(), text);
    }
}

//==============================================================================
// A damaged file of the user's is kept, byte for byte, before the first save writes over it.
TEST_F (UserSettingsTest, ADamagedFileIsKeptBesideTheNewOneBeforeTheFirstSave)
{
    juce::String settingsXml;

    for (int i = 0; i < 40; ++i)
        settingsXml << "<SETTING name=\"mine" << i << "\"><STRING value=\"value " << i << "\"/></SETTING>";

    const juce::String whole = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<USERSETTINGS>" + settingsXml + "</USERSETTINGS>\n";
    auto bytes = [] (const juce::String& text)  { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    // Rounded down to whole bytes. The document has 2409 bytes, so 25 % is 602: the 53 bytes up to
    // the end of the root's start tag, nine whole settings of 57 bytes and 36 bytes of the tenth.
    auto cut = [&] (int percent)  { return juce::MemoryBlock (whole.toRawUTF8(), (size_t) whole.getNumBytesAsUTF8() * (size_t) percent / 100); };

    auto brokenUTF8 = bytes (whole);
    static_cast<char*> (brokenUTF8.getData())[whole.indexOf ("value 7") + 1] = (char) 0xc3;   // a lead byte before an ASCII one

    struct Case { const char* name; juce::MemoryBlock content; bool kept; };
    // The control matters as much as the rest: a copy made of a readable file would be a false
    // alarm. The damaged cases range from lost ends to a single bad byte in an otherwise whole
    // text, and a well-formed document with another root counts as unreadable too.
    const Case cases[] =
    {
        { "a whole file (the control)", bytes (whole), false },
        { "cut short at 25 %", cut (25), true },
        { "cut short at 50 %", cut (50), true },
        { "cut short at 75 %", cut (75), true },
        { "cut short after the root's start", bytes ("<USERSETTINGS"), true },
        { "another program's document", bytes ("<EDIT><SETTING name=\"mine\"><STRING value=\"1\"/></SETTING></EDIT>"), true },
        { "nested 257 deep", bytes ("<USERSETTINGS>" + juce::String::repeatedString ("<a>", 257) + "<b/>" + juce::String::repeatedString ("</a>", 257) + "</USERSETTINGS>"), true },
        { "broken UTF-8", brokenUTF8, true },
        { "a value without quotes", bytes (whole.replace ("value=\"value 20\"", "value=value20")), true },
        { "an attribute named by a digit", bytes (whole.replace ("value=\"value 20\"", "value=\"value 20\" 1=\"x\"")), true },
    };

    auto kept = file().getSiblingFile ("CurrentUserSettings (unreadable).fvlnsettings");

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The order matters: the old instance may still save on deletion, so it goes before the
        // files are reset. The copy and the notices of the previous case are removed too, or they
        // would answer for this one.
        UserSettings::deleteInstance();
        kept.deleteFile();
        services.clearShownItems();
        // Written as raw bytes, as text functions could not be relied on to carry the broken UTF-8
        // through unchanged.
        ASSERT_TRUE (file().replaceWithData (c.content.getData(), c.content.getSize()));

        settings().setIntValue (SettingKeys::panLaw, 2);
        ASSERT_TRUE (settings().saveIfNeeded());

        // The file system, not the reader, tells what was kept.
        EXPECT_EQ (kept.existsAsFile(), c.kept);
        EXPECT_EQ (file().getSiblingFile ("CurrentUserSettings (unreadable) (2).fvlnsettings").exists(), false);

        if (c.kept)
        {
            juce::MemoryBlock keptBytes;
            kept.loadFileAsData (keptBytes);
            EXPECT_TRUE (keptBytes == c.content);
            EXPECT_EQ (countNotices ("warning"), 1);

            // Only the first save keeps a copy.
            settings().setIntValue (SettingKeys::panLaw, 1);
            ASSERT_TRUE (settings().saveIfNeeded());
            EXPECT_FALSE (file().getSiblingFile ("CurrentUserSettings (unreadable) (2).fvlnsettings").exists());
        }

        UserSettings::deleteInstance();
        EXPECT_NE (readFile(), nullptr);
    }
}

// When no copy can be made (a read-only folder, a disk that fills during the copy), nothing is
// written over the damaged file, the failure is shown, and the change waits.
TEST_F (UserSettingsTest, ADamagedFileThatCannotBeCopiedIsNotWrittenOver)
{
    // Cut off after one element, and over 4000 bytes long, so the 1000-byte limit used below is
    // reached in the middle of the copy.
    const juce::String damaged = "<USERSETTINGS><SETTING name=\"mine\"><STRING value=\"" + juce::String::repeatedString ("x", 4000) + "\"/>";
    auto kept = file().getSiblingFile ("CurrentUserSettings (unreadable).fvlnsettings");

    struct Case { const char* name; bool readOnlyFolder; rlim_t fileSizeLimit; bool saved; };
    const Case cases[] =
    {
        { "room for the copy (the control)", false, RLIM_INFINITY, true },
        { "a read-only folder", true, RLIM_INFINITY, false },
        { "a disk that fills during the copy", false, 1000, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        UserSettings::deleteInstance();
        kept.deleteFile();
        services.clearShownItems();
        ASSERT_TRUE (file().replaceWithText (damaged));

        settings().setIntValue (SettingKeys::panLaw, 2);
        // Declared outside the block below, whose end makes the folder writable again before the
        // checks run.
        bool saved = false;

        {
            std::optional<fervaline_test::ScopedUnwritableFolder> unwritable;

            if (c.readOnlyFolder)
            {
                unwritable.emplace (file().getParentDirectory());

                if (! unwritable->isUnwritable())
                    continue;
            }

            // A write past the limit fails with EFBIG, as on a full disk.
            std::signal (SIGXFSZ, SIG_IGN);
            // SIGXFSZ is ignored first because its default action ends the process. The old limits
            // are read so that they can be put back after the save.
            rlimit previous {};
            ::getrlimit (RLIMIT_FSIZE, &previous);
            // Only the soft limit is lowered, and it is kept from exceeding the hard one. The hard
            // limit stays as it was, because an ordinary process that lowers it cannot raise it
            // again. In the control RLIM_INFINITY gives the hard limit itself, so the save has all
            // the room there is.
            rlimit limit { std::min (c.fileSizeLimit, previous.rlim_max), previous.rlim_max };
            ::setrlimit (RLIMIT_FSIZE, &limit);
            saved = settings().saveIfNeeded();
            ::setrlimit (RLIMIT_FSIZE, &previous);
        }

        EXPECT_EQ (saved, c.saved);
        EXPECT_EQ (file().loadFileAsString() == damaged, ! c.saved);
        EXPECT_EQ (kept.existsAsFile(), c.saved);
        EXPECT_EQ (settings().hasUnsavedChanges(), ! c.saved);

        // No half copy is left under any name.
        EXPECT_EQ (file().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*unreadable*").size(), c.saved ? 1 : 0);
        // The names looked for start with a dot: hidden temporary files that a copy broken off
        // half-way could leave behind.
        EXPECT_EQ (file().getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*writing_*").size(), 0);

        if (! c.saved)
            EXPECT_EQ (countNotices ("warning"), 1);
    }
}
