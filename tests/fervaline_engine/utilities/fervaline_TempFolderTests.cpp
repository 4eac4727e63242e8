/*
 * Tests the temp folder holder and the crash guard note against real files in a scratch app data
 * folder. The fixture drops the temp folder and settings holders around each test, so that the
 * next use builds them from what is stored. The tests then follow the folder from setting to path,
 * check which files a clean-up removes or spares, and read the crash note back from disk, partly
 * through other processes. Restarting a holder stands for a new start of the program, so
 * references to the old one must not be used afterwards.
 */
#include <fervaline_engine/utilities/fervaline_DeadMansPedal.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

#include <support/fervaline_TestSupport.h>
#include "support/fervaline_LogCapture.h"

using namespace fervaline_engine;
using PropsFileHolder = GlobalFunctions::PropsFileHolder;
using fervaline_test::LogCapture;

namespace
{

class TempFolderTest  : public fervaline_test::ScratchAppDataTest
{
protected:
    void SetUp() override
    {
        // The scratch folder is set up first and taken down last, so both holders are dropped
        // while it is in place.
        ScratchAppDataTest::SetUp();
        TempFolderHolder::resetForTests();
        PropsFileHolder::deleteInstance();
    }

    void TearDown() override
    {
        TempFolderHolder::resetForTests();
        PropsFileHolder::deleteInstance();
        ScratchAppDataTest::TearDown();
    }

    juce::File dataFolder() const   { return appDataFolder.getChildFile ("Fervaline 4"); }

    /** A fresh holder that reads the setting again, as at the next start-up. */
    TempFolderHolder& restartHolder()
    {
        // deleteInstance() would not do here: after it getTempFolderHolder() returns null, and the
        // next line dereferences the result.
        TempFolderHolder::resetForTests();
        return *getTempFolderHolder();
    }

    static juce::String storedSetting()
    {
        // The default "(absent)" tells a missing key from one that is stored as an empty string.
        return GlobalFunctions::getSettingValue (SettingKeys::tempDirectory, "(absent)").toString();
    }

    /** A small file whose access and modification times lie the given number of days back. */
    static juce::File makeFile (const juce::File& folder, const juce::String& relativePath, double daysOld, int size = 16)
    {
        auto f = folder.getChildFile (relativePath);
        f.getParentDirectory().createDirectory();
        juce::MemoryBlock bytes ((size_t) size, true);
        f.replaceWithData (bytes.getData(), bytes.getSize());

        // The times are set after the writing, which would otherwise stamp the file with the
        // present. An age of 0 means now.
        auto when = juce::Time::getCurrentTime() - juce::RelativeTime::days (daysOld);
        f.setLastModificationTime (when);
        f.setLastAccessTime (when);
        return f;
    }
};

//==============================================================================
TEST_F (TempFolderTest, FolderFollowsTheSetting)
{
    auto absolute = appDataFolder.getChildFile ("absolute temp");

    struct Case { juce::String setting; juce::File expected; };

    // An empty setting means the default folder, and relative ones start from dataFolder(). So
    // "../beside" climbs out of "Fervaline 4" and lands next to it in the app data folder.
    const Case cases[] = {
        { "", dataFolder().getChildFile ("Temporary") },
        { "My Temp", dataFolder().getChildFile ("My Temp") },
        { "../beside", appDataFolder.getChildFile ("beside") },
        { absolute.getFullPathName(), absolute },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        // Must come before restartHolder(), as the holder reads the setting when it is made.
        GlobalFunctions::setSettingValue (SettingKeys::tempDirectory, c.setting);

        auto& holder = restartHolder();
        EXPECT_EQ (holder.getTempFolder(), c.expected);
        EXPECT_TRUE (c.expected.isDirectory());
        EXPECT_TRUE (holder.isMarkedAsOwnFolder());     // made by the holder
        EXPECT_EQ (holder.getThumbnailsFolder(), c.expected.getChildFile ("thumbnails"));
        EXPECT_EQ (holder.getTempFile ("temp_x.wav"), c.expected.getChildFile ("temp_x.wav"));
    }
}

TEST_F (TempFolderTest, ChoosingAFolderStoresItRelativeWhenItCan)
{
    auto& holder = *getTempFolderHolder();

    EXPECT_TRUE (holder.setTempFolder (dataFolder().getChildFile ("Other")));
    EXPECT_EQ (storedSetting(), "Other");
    EXPECT_EQ (restartHolder().getTempFolder(), dataFolder().getChildFile ("Other"));

    auto outside = appDataFolder.getChildFile ("outside");
    // Fetched again because restartHolder() above has replaced the object that `holder` refers to.
    EXPECT_TRUE (getTempFolderHolder()->setTempFolder (outside));
    // A folder outside the data folder is stored by its full path, not as "../outside".
    EXPECT_EQ (storedSetting(), outside.getFullPathName());

    EXPECT_TRUE (getTempFolderHolder()->setTempFolder (TempFolderHolder::getDefaultTempFolder()));
    // Choosing the default removes the key instead of storing "Temporary".
    EXPECT_EQ (storedSetting(), "(absent)");
    EXPECT_EQ (restartHolder().getTempFolder(), dataFolder().getChildFile ("Temporary"));
}

TEST_F (TempFolderTest, TheHolderIsNotMadeAgainAfterTheShutDownDeletesIt)
{
    // Makes sure there is a holder, so that the deletion below really ends one.
    ASSERT_NE (getTempFolderHolder(), nullptr);
    TempFolderHolder::deleteInstance();   // as the shut-down does

    EXPECT_EQ (getTempFolderHolder(), nullptr);
    EXPECT_EQ (TempFolderHolder::getInstance(), nullptr);

    // Control: the settings holder may be made again, and is.
    ASSERT_NE (PropsFileHolder::getInstance(), nullptr);
    PropsFileHolder::deleteInstance();
    EXPECT_NE (PropsFileHolder::getInstance(), nullptr);

    // A test may still start afresh, as a new process would.
    TempFolderHolder::resetForTests();
    EXPECT_NE (getTempFolderHolder(), nullptr);
}

TEST_F (TempFolderTest, UnusableFolderFallsBackToTheDefault)
{
    auto aFile = appDataFolder.getChildFile ("not a folder");
    aFile.replaceWithText ("x");

    LogCapture log;
    // Two unusable choices: a folder that would have to lie inside a plain file, and the file
    // itself. Both must be refused without touching the file, the current folder or the stored
    // setting.
    EXPECT_FALSE (getTempFolderHolder()->setTempFolder (aFile.getChildFile ("below")));
    EXPECT_FALSE (getTempFolderHolder()->setTempFolder (aFile));
    EXPECT_EQ (getTempFolderHolder()->getTempFolder(), TempFolderHolder::getDefaultTempFolder());
    EXPECT_EQ (storedSetting(), "(absent)");
    EXPECT_TRUE (log.contains ("*** ERROR: "));
    EXPECT_EQ (aFile.loadFileAsString(), "x");

    // Writes the bad path straight into the settings, past the refusal in setTempFolder(), so the
    // holder has to cope with it at start-up.
    GlobalFunctions::setSettingValue (SettingKeys::tempDirectory, aFile.getFullPathName());
    EXPECT_EQ (restartHolder().getTempFolder(), TempFolderHolder::getDefaultTempFolder());
}

TEST_F (TempFolderTest, NamesCannotLeaveTheFolder)
{
    auto& holder = *getTempFolderHolder();
    auto folder = holder.getTempFolder();

    // The last name goes down one level and up two, so it ends outside although it does not begin
    // with "..".
    for (auto* name : { "../escape.wav", "../../x", "/etc/passwd", "a/../../b" })
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (holder.getTempFile (name).isAChildOf (folder));
    }

    // Subfolders in a name are still allowed; only climbing out is prevented.
    EXPECT_EQ (holder.getTempFile ("edit_1/clip_2.wav"), folder.getChildFile ("edit_1/clip_2.wav"));
}

//==============================================================================
TEST_F (TempFolderTest, CleanUpKeepsPreviewsOfLoadedProjectsAndDropsTempFiles)
{
    auto& holder = *getTempFolderHolder();
    auto folder = holder.getTempFolder();
    ProjectItemID inUse (0x12, 0x3), unused (0x99, 0x3);

    // The ages are crossed on purpose: the preview in use is 30 days old and the unused one is
    // new. Keeping the first and deleting the second shows that the project ID decides, not the
    // age.
    auto keptPreview = makeFile (folder, "preview_" + inUse.toFileNameString() + ".wav", 30);
    auto oldPreview = makeFile (folder, "preview_" + unused.toFileNameString() + ".wav", 0);
    auto bareName = makeFile (folder, "preview_.wav", 0);
    auto newTemp = makeFile (folder, "temp_render.wav", 0);
    auto nestedTemp = makeFile (folder, "sub/temp_part.wav", 0);
    // Thumbnails go by age: 2 days old is kept and 11 is deleted, also in a subfolder.
    auto recentThumb = makeFile (folder, "thumbnails/a.thumb", 2);
    auto oldThumb = makeFile (folder, "thumbnails/deep/b.thumb", 11);

    // The files inside are 40 days old and one has a "temp_" name, yet both must stay. Only an
    // edit folder with nothing in it is removed.
    auto fullEditFolder = folder.getChildFile ("edit_1_3");
    auto render = makeFile (fullEditFolder, "render_1_3_mix.wav", 40);
    auto editTemp = makeFile (fullEditFolder, "temp_x.wav", 40);
    auto emptyEditFolder = folder.getChildFile ("edit_2_3");
    emptyEditFolder.createDirectory();

    LogCapture log;
    holder.cleanUpTempFiles ({ inUse });

    EXPECT_EQ (log.countLinesContaining ("Cleaning up temp files.."), 1);
    EXPECT_TRUE (keptPreview.existsAsFile());
    EXPECT_FALSE (oldPreview.exists());
    EXPECT_TRUE (bareName.existsAsFile());      // no ID in the name: not judged as a preview
    EXPECT_FALSE (newTemp.exists());
    EXPECT_FALSE (nestedTemp.exists());
    EXPECT_TRUE (recentThumb.existsAsFile());
    EXPECT_FALSE (oldThumb.exists());
    EXPECT_TRUE (render.existsAsFile());         // an Edit's files are its own business
    EXPECT_TRUE (editTemp.existsAsFile());
    EXPECT_TRUE (fullEditFolder.isDirectory());
    EXPECT_FALSE (emptyEditFolder.exists());
    // The mark has to survive the clean-up, or the next one would treat the folder as the user's
    // and delete nothing.
    EXPECT_TRUE (holder.isMarkedAsOwnFolder());
}

TEST_F (TempFolderTest, MoreThanFiveHundredFilesAreJudgedStrictly)
{
    auto& holder = *getTempFolderHolder();
    auto thumbnails = holder.getThumbnailsFolder();

    // All older than a day and younger than ten; the oldest is 9 days old.
    for (int i = 0; i < 501; ++i)
        makeFile (thumbnails, "t" + juce::String (i) + ".thumb", 9.0 - i * 0.01);

    // The ages run from 9 days for t0 down to 4 for t500, in steps of about 14 minutes, so it is
    // clear which file is oldest.
    holder.cleanUpTempFiles ({});

    EXPECT_FALSE (thumbnails.getChildFile ("t0.thumb").exists());
    // One file over the limit costs one file: t0 goes, while t1, at 8.99 days, stays because 500
    // are left.
    EXPECT_EQ (thumbnails.getNumberOfChildFiles (juce::File::findFiles), 500);
}

TEST_F (TempFolderTest, UserFolderIsNeverCleaned)
{
    // The files are made before the folder is chosen, so the holder finds it in use. Their names
    // and ages are ones that a clean-up would act on in its own folder.
    auto music = appDataFolder.getChildFile ("Music");
    auto song = makeFile (music, "song.wav", 400);
    auto notes = makeFile (music, "temp_notes.txt", 400);
    auto preview = makeFile (music, "preview_1_2.wav", 400);
    auto thumb = makeFile (music, "thumbnails/cover.jpg", 400);

    auto& holder = *getTempFolderHolder();
    EXPECT_TRUE (holder.setTempFolder (music));     // usable, but not ours
    EXPECT_FALSE (holder.isMarkedAsOwnFolder());

    LogCapture log;
    holder.cleanUpTempFiles ({});

    for (auto& f : { song, notes, preview, thumb })
        EXPECT_TRUE (f.existsAsFile()) << f.getFileName();

    EXPECT_TRUE (log.contains ("nothing in it is deleted"));
    // No marker may be left behind, as it would make the folder count as the holder's own later
    // on.
    EXPECT_FALSE (music.getChildFile (TempFolderHolder::markerFileName).exists());
}

TEST_F (TempFolderTest, CleanUpDeletesOnlyItsOwnKindsOfFile)
{
    auto& holder = *getTempFolderHolder();
    auto folder = holder.getTempFolder();

    // Age alone is no reason to delete: these are 30 days old, but none has a "temp_" or
    // "preview_" name or lies among the thumbnails.
    auto logFile = makeFile (folder, "Fervaline7Log.txt", 30);
    auto patchNames = makeFile (folder, "patchnames.zip", 30);
    auto userFile = makeFile (folder, "sub/take.wav", 30);

    // A link to a folder of the user's is not followed.
    auto elsewhere = appDataFolder.getChildFile ("elsewhere");
    // Has a "temp_" name, so it would be deleted if the clean-up walked through the folder link.
    auto theirs = makeFile (elsewhere, "temp_theirs.wav", 30);
    ASSERT_TRUE (elsewhere.createSymbolicLink (folder.getChildFile ("link"), true));
    // A link that itself has a "temp_" name. The test leaves open whether the link is removed, but
    // its target must survive.
    ASSERT_TRUE (theirs.createSymbolicLink (folder.getChildFile ("temp_link.wav"), true));

    holder.cleanUpTempFiles ({});

    for (auto& f : { logFile, patchNames, userFile, theirs })
        EXPECT_TRUE (f.existsAsFile()) << f.getFileName();

    EXPECT_TRUE (folder.getChildFile (TempFolderHolder::markerFileName).existsAsFile());
}

TEST_F (TempFolderTest, EmptyFolderChosenLaterBecomesOurs)
{
    auto empty = appDataFolder.getChildFile ("empty");
    // Created here and left empty, which is what sets this case apart from the music folder above:
    // the holder may mark it although it did not make it.
    ASSERT_TRUE (empty.createDirectory());

    auto& holder = *getTempFolderHolder();
    EXPECT_TRUE (holder.setTempFolder (empty));
    EXPECT_TRUE (holder.isMarkedAsOwnFolder());

    // Shows that the mark has an effect: the same kind of file that stays in a user's folder is
    // deleted here.
    auto temp = makeFile (empty, "temp_a.wav", 0);
    holder.cleanUpTempFiles ({});
    EXPECT_FALSE (temp.exists());
}

//==============================================================================
TEST_F (TempFolderTest, CrashGuardNoteIsSavedAtOnceAndCleared)
{
    auto settingsFile = dataFolder().getChildFile (PropsFileHolder::settingsFileName);

    // What an independent reader of the binary settings file finds on disk.
    auto readFromDisk = [&]
    {
        auto script = fervaline_test::getTestSourceFolder().getChildFile ("fervaline_engine/utilities/read_properties_file.py");
        int exitCode = -1;
        auto output = fervaline_test::runProgram ({ "/usr/bin/python3", script.getFullPathName(),
                                                    settingsFile.getFullPathName() }, exitCode);
        auto pairs = juce::JSON::parse (output);

        // A failed script gets its own text, so that it cannot pass for a missing note.
        if (exitCode != 0)
            return juce::String ("(unreadable)");

        return pairs.hasProperty ("deadMansPedal") ? pairs["deadMansPedal"].toString() : juce::String ("(absent)");
    };

    {
        // The inner scope ends the guard's life before the next check, because its destructor is
        // what clears the note.
        ScopedDeadMansPedal guard ("Opening device: Dummy");
        EXPECT_EQ (readFromDisk(), "Opening device: Dummy");   // saved before the risky call
    }

    EXPECT_EQ (readFromDisk(), "(absent)");
    EXPECT_EQ (getAndClearDeadMansPedalMessage(), "");
}

TEST_F (TempFolderTest, CrashGuardNoteOfACrashedRunIsLoggedOnce)
{
    // Drops the settings held in memory, so that this process loads the file again after the
    // helper has written to it.
    PropsFileHolder::deleteInstance();

    int exitCode = -1;
    auto output = fervaline_test::runProgram ({ fervaline_test::getHelperProgram ("dead_mans_pedal_crash").getFullPathName(),
                                                "Loading plugin: Crashy" }, exitCode);
    // Stops here unless the helper ended with the expected code, since the checks below rely on
    // the note it leaves.
    ASSERT_EQ (exitCode, 3) << output;

    LogCapture log;
    // The first call returns the note, logs it and clears it, so the second finds nothing.
    EXPECT_EQ (getAndClearDeadMansPedalMessage(), "Loading plugin: Crashy");
    EXPECT_EQ (getAndClearDeadMansPedalMessage(), "");

    // With the holder gone, the next call has to read the file, which shows that the clearing was
    // saved and not just done in memory.
    PropsFileHolder::deleteInstance();    // the next start-up finds nothing either
    EXPECT_EQ (getAndClearDeadMansPedalMessage(), "");
    // Counted after three calls: the two that found nothing must not log the note again.
    EXPECT_EQ (log.countLinesContaining ("Loading plugin: Crashy"), 1);
}

} // namespace
