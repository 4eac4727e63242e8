/*
 * Checks how a packaged bridge library gets installed: version texts are packed into comparable
 * numbers, and an archive is unpacked, compared with the installed version and swapped in, if need
 * be after a question to the user. The fixture keeps the install and unpack places inside the
 * test's app data folder, builds archives in memory and queues the answers a dialog will receive
 * before the check runs. The tests then look at the result, the dialogs shown, the log and the
 * files left on disk. A last test covers the realtime option's setting and its log lines.
 */
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_ServicesTest.h"
#include "support/fervaline_UnwritableFolder.h"

#include "ui/settings/BridgeLibraryCheck.h"
#include "ui/settings/RealtimeOption.h"

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <optional>

namespace fervaline_test
{

using namespace fervaline_engine;

TEST (BridgeLibraryCheckTest, VersionTextsPackTheirFirstFourNumbers)
{
    const std::pair<const char*, juce::uint32> cases[] = {
        { "1.2.3.4",             0x01020304 },
        { "1, 2, 3, 4",          0x01020304 },
        { " 1 ,2 3. 4 ",         0x01020304 },
        { "1.2.3 build 4",       0x01020304 },
        { "BUILD 1.2.3.4",       0x01020304 },
        { "1.2",                 0x01020000 },
        { "1.2.3.4.5",           0x01020304 },
        { "x.2.3.4",             0x00020304 },
        { "255.1.0.0",           0xFF010000 },  // not masked: the top number fills the sign bit
        { "",                    0 },
    };

    for (auto& [text, packed] : cases)
        EXPECT_EQ ((juce::uint32) getBridgeLibraryVersion (text), packed) << text;
}

//==============================================================================
namespace
{
    class BridgeLibraryFlowTest  : public ServicesTest
    {
    protected:
        void SetUp() override
        {
            ServicesTest::SetUp();
            // Both places lie under the test's app data folder, so a test run leaves other folders
            // alone.
            locations.installedFile = appDataFolder.getChildFile ("Common Files/Bridge/BridgeLibrary.so");
            locations.unpackFolder = appDataFolder.getChildFile ("temp/bridge");
        }

        /** A packaged archive holding these files. */
        static juce::MemoryBlock makeArchive (const std::map<juce::String, juce::String>& files)
        {
            juce::ZipFile::Builder builder;

            // The builder takes ownership of the stream, and the true makes the stream keep its
            // own copy of the text. Level 0 stores the entries uncompressed.
            for (auto& [name, content] : files)
                builder.addEntry (new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true),
                                  0, name, juce::Time());

            juce::MemoryOutputStream out;
            builder.writeToStream (out, nullptr);
            return out.getMemoryBlock();
        }

        // The fixed content "new library" is how the tests recognise that the packaged library
        // replaced the installed one.
        static juce::MemoryBlock makePackage (const juce::String& version)
        {
            return makeArchive ({ { "BridgeLibrary.so", "new library" }, { "BridgeLibrary.version", version } });
        }

        // Without a version no version file is written, which leaves a library of unknown version.
        // The assertions end this helper but not the calling test.
        void installOld (const juce::String& content, std::optional<juce::String> version)
        {
            ASSERT_TRUE (locations.installedFile.getParentDirectory().createDirectory());
            ASSERT_TRUE (locations.installedFile.replaceWithText (content));

            if (version)
                ASSERT_TRUE (getBridgeLibraryVersionFile (locations.installedFile).replaceWithText (*version));
        }

        int countShown (const juce::String& kind)
        {
            int n = 0;

            for (auto& item : services.getShownItems())
                n += item.kind == kind ? 1 : 0;

            return n;
        }

        // Set up with the two paths; the test adds the packaged archive before it runs the check.
        BridgeLibraryInstall locations;
    };
}

TEST_F (BridgeLibraryFlowTest, TheCheckInstallsAsksOrKeepsByVersionAndNeverLosesTheOldLibrary)
{
    struct Case
    {
        const char* name;
        const char* installedVersion;   // null: nothing installed; "-": a library without a version file
        const char* packagedVersion;    // null: a corrupt archive
        // 0 stands for Cancel and 1 for OK. Cancelling is not a failure: the check still returns
        // true and keeps the old library.
        int answer;                     // to the replace question (-1: none expected)
        bool result;
        const char* libraryAfter;       // null: none
        int warnings;
    };

    const Case cases[] = {
        { "none installed",            nullptr,   "1.2.0.0", -1, true,  "new library", 0 },
        { "equal",                     "1.2.0.0", "1.2.0.0", -1, true,  "old library", 0 },
        { "newer installed",           "1.10.0.0","1.2.0.0", -1, true,  "old library", 0 },
        { "older, Cancel",             "1.1.9.9", "1.2.0.0",  0, true,  "old library", 0 },
        { "older, OK",                 "1.1.9.9", "1.2.0.0",  1, true,  "new library", 0 },
        { "no version counts as 0",    "-",       "1.2.0.0",  1, true,  "new library", 0 },
        // Numbers compare as numbers, not by the packed value's sign.
        { "packaged 200 beats 1",      "1.0.0.0", "200.0.0.0", 1, true, "new library", 0 },
        { "corrupt archive",           "1.1.9.9", nullptr,   -1, false, "old library", 1 },
        { "corrupt, none installed",   nullptr,   nullptr,   -1, false, nullptr,       1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears the library and version file of the previous case, so that a case with nothing
        // installed really starts that way.
        appDataFolder.getChildFile ("Common Files").deleteRecursively();
        services.clearShownItems();

        if (c.installedVersion != nullptr)
            installOld ("old library", juce::String (c.installedVersion) == "-" ? std::nullopt
                                                                                 : std::optional<juce::String> (c.installedVersion));

        locations.packagedArchive = c.packagedVersion != nullptr ? makePackage (c.packagedVersion)
                                                                 : juce::MemoryBlock ("PK\x03\x04 not really a zip", 24);

        // Something left from an earlier run: the check starts afresh and clears up after itself.
        ASSERT_TRUE (locations.unpackFolder.getChildFile ("leftover").create());

        if (c.answer >= 0)
            services.addAnswer (c.answer);

        // Created afresh for each case, so an error logged by an earlier case does not count here.
        LogCapture log;
        EXPECT_EQ (ensureBridgeLibraryInstalled (locations), c.result);

        // Fails both when an expected question is not asked and when one appears that the case
        // rules out, such as for equal versions or a corrupt archive.
        EXPECT_EQ (countShown ("okCancel"), c.answer >= 0 ? 1 : 0);
        EXPECT_EQ (countShown ("warning"), c.warnings);
        EXPECT_EQ (log.hasError(), c.warnings > 0);
        // The unpack folder has to go in the failing cases too, along with the leftover planted
        // above.
        EXPECT_FALSE (locations.unpackFolder.exists());

        if (c.libraryAfter == nullptr)
            EXPECT_FALSE (locations.installedFile.exists());
        else
            EXPECT_EQ (locations.installedFile.loadFileAsString(), c.libraryAfter);

        // A null text makes an empty juce::String, so the cases that expect no library skip this
        // block.
        if (juce::String (c.libraryAfter) == "new library")
        {
            // The version file has to be replaced along with the library, or the next check would
            // compare against the old version.
            EXPECT_EQ ((juce::uint32) getBridgeLibraryFileVersion (locations.installedFile),
                       (juce::uint32) getBridgeLibraryVersion (c.packagedVersion));
            // The staging copy must be gone once the new library has taken its place.
            EXPECT_FALSE (locations.installedFile.getSiblingFile ("BridgeLibrary.so.new").exists());
        }
    }
}

TEST_F (BridgeLibraryFlowTest, AnArchiveWithoutTheLibraryOrAFolderThatCannotBeWrittenFailsAndKeepsWhatWasThere)
{
    // The archive lacks the library.
    locations.packagedArchive = makeArchive ({ { "readme.txt", "nothing here" } });
    // With nothing installed no question comes up, and the failure must not leave a partial
    // install behind.
    EXPECT_FALSE (ensureBridgeLibraryInstalled (locations));
    EXPECT_FALSE (locations.installedFile.exists());
    EXPECT_EQ (countShown ("warning"), 1);

    // The staging name is taken by a folder with something in it: the swap cannot start, and
    // the old library and its version stay as they were.
    installOld ("old library", "1.0.0.0");
    ASSERT_TRUE (locations.installedFile.getSiblingFile ("BridgeLibrary.so.new").getChildFile ("x").create());
    locations.packagedArchive = makePackage ("2.0.0.0");
    services.clearShownItems();
    services.addAnswer (1);

    EXPECT_FALSE (ensureBridgeLibraryInstalled (locations));
    EXPECT_EQ (countShown ("okCancel"), 1);
    EXPECT_EQ (countShown ("warning"), 1);
    EXPECT_EQ (locations.installedFile.loadFileAsString(), "old library");
    // Library and version file must stay a matching pair. A new version beside the old library
    // would make later checks believe the update had been done.
    EXPECT_EQ (getBridgeLibraryFileVersion (locations.installedFile), getBridgeLibraryVersion ("1.0.0.0"));
    EXPECT_FALSE (locations.unpackFolder.exists());

    // The install folder cannot be written to: the old library stays.
    {
        // Clears the blocked staging name, so that the unwritable folder is what makes the next
        // attempt fail.
        locations.installedFile.getSiblingFile ("BridgeLibrary.so.new").deleteRecursively();
        ScopedUnwritableFolder unwritable (locations.installedFile.getParentDirectory());

        // Some accounts can write in spite of the folder's permissions. The part is skipped then,
        // as the install could succeed.
        if (unwritable.isUnwritable())
        {
            services.addAnswer (1);
            EXPECT_FALSE (ensureBridgeLibraryInstalled (locations));
            EXPECT_EQ (locations.installedFile.loadFileAsString(), "old library");
        }
    }

    // The install folder's place is taken by a file.
    appDataFolder.getChildFile ("Common Files").deleteRecursively();
    ASSERT_TRUE (appDataFolder.getChildFile ("Common Files").createDirectory());
    // Puts a file where the library's parent folder belongs, so that folder cannot be created. No
    // answer is queued, because with no library installed there is nothing to ask about.
    ASSERT_TRUE (locations.installedFile.getParentDirectory().replaceWithText ("a file, not a folder"));
    EXPECT_FALSE (ensureBridgeLibraryInstalled (locations));
    EXPECT_TRUE (locations.installedFile.getParentDirectory().existsAsFile());
}

TEST_F (BridgeLibraryFlowTest, TheProgramsOwnPackageHoldsAVersionedLibraryForTheAppDataFolder)
{
    auto defaults = BridgeLibraryInstall::getDefault();
    EXPECT_EQ (defaults.installedFile, GlobalFunctions::getAppDataFolder().getChildFile ("Common Files/Bridge/BridgeLibrary.so"));
    EXPECT_EQ (defaults.installedFile, getInstalledBridgeLibraryFile());

    // Moves just the unpacking into the test's folder; the archive and the install path remain the
    // program's own.
    defaults.unpackFolder = locations.unpackFolder;
    EXPECT_TRUE (ensureBridgeLibraryInstalled (defaults));
    // A package without a readable version would give 0 here.
    EXPECT_GT (getBridgeLibraryFileVersion (defaults.installedFile), 0);
    EXPECT_EQ (countShown ("okCancel"), 0);
    EXPECT_FALSE (locations.unpackFolder.exists());
}

//==============================================================================
TEST_F (ServicesTest, TheRealtimeOptionIsStoredAndOnlyAnOnSettingIsLoggedAtStartUp)
{
    // Captures from the start, because the first check is that a setting which is off logs nothing
    // at start-up.
    LogCapture log;
    EXPECT_FALSE (RealtimeOption::isRealtimeEnabled());
    RealtimeOption::logRealtimeSetting();
    EXPECT_FALSE (log.contains ("Realtime"));

    RealtimeOption::setRealtimeEnabled (true);
    EXPECT_TRUE (static_cast<bool> (GlobalFunctions::getSettingValue (SettingKeys::useRealtime)));
    // Drops what switching the option on may have logged, so the comparison below sees the
    // start-up line alone.
    log.clear();
    RealtimeOption::logRealtimeSetting();
    EXPECT_EQ (log.getLines(), juce::StringArray ("Realtime on"));

    RealtimeOption::setRealtimeEnabled (false);
    // Switching off is logged as it happens, although an off setting stays silent at start-up.
    EXPECT_TRUE (log.contains ("Realtime off"));
    EXPECT_FALSE (RealtimeOption::isRealtimeEnabled());
}

} // namespace fervaline_test
