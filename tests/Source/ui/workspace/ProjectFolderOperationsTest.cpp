/*
 * Runs project deletes and moves, and the folder tasks, against real files on disk, then checks
 * what is left there and in the project list. A test builds its layout under scratch(), queues the
 * user's answers in services, makes the call, and reads back the boxes that were shown. The
 * answers have to be queued first, because the call takes them while it runs. The two table-driven
 * tests wipe the scratch folder and the shown items at the start of a case and clean up the list
 * at its end, so that one case cannot colour the next.
 */
#include "../mainwindow/ProjectsTabTest.h"
#include "ui/workspace/DirectoryTasks.h"
#include "ui/workspace/ProjectFolderOperations.h"
#include "ui/propertypanels/ProjectSelectableClass.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace fervaline_engine;

namespace
{
    //==============================================================================
    /** Scratch folders of every case under the test's app-data folder (never $HOME): a project
        "Song" in its own folder, laid out as the case asks, and a place outside it. */
    class ProjectFolderOperationsTest  : public fervaline_test::ProjectsTabTest
    {
    protected:
        // Only names the folder and creates nothing, so it can be wiped and used again at once:
        // write(), makeSong() and createDirectory() bring it back as they need it.
        juce::File scratch()     { return appDataFolder.getChildFile ("folders"); }

        /** A listed project "Song" in scratch/<folderName> (with its first Edit). */
        Project::Ptr makeSong (const juce::String& folderName = "Song")
        {
            // The folder name varies but the file name does not: makeSong ("First") gives
            // First/Song.fervaline, so several projects called Song can be listed side by side.
            auto folder = scratch().getChildFile (folderName);
            folder.createDirectory();
            auto* projects = ProjectManager::getInstance();
            return projects->createProjectFile (folder.getChildFile ("Song.fervaline"), projects->getActiveProjectsFolder());
        }

        static void write (const juce::File& f, const juce::String& text)
        {
            // The file's folder has to exist before the text can be written. With "Notes/idea.txt"
            // this makes Notes first.
            f.getParentDirectory().createDirectory();
            // A failed ASSERT here leaves only this helper. The calling test is marked as failed
            // but runs on.
            ASSERT_TRUE (f.replaceWithText (text));
        }

        /** Every path below the folder (links not followed), relative to it, sorted. */
        static juce::StringArray listing (const juce::File& folder)
        {
            juce::StringArray paths;

            for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
                paths.add (f.getRelativePathFrom (folder));

            // The disk hands out entries in no fixed order. Sorting, with upper and lower case
            // kept apart, is what lets two listings be compared with a plain ==.
            paths.sort (false);
            return paths;
        }

        bool isListed (const Project& p)
        {
            // Asks the list, not the disk. The caller's Project::Ptr keeps the object alive, so
            // this also works once the project's files are gone.
            return ProjectManager::getInstance()->findFolderContaining (p).isValid();
        }

        juce::String warnings()
        {
            // Title and text are joined because a case may look for words from either one. The
            // same string is printed when a check fails, so it shows what was said instead.
            juce::StringArray texts;

            for (auto& item : services.getShownItems())
                if (item.kind == "warning")
                    texts.add (item.title + ": " + item.text);

            return texts.joinIntoString ("\n");
        }
    };

    /** Services whose Edit tabs refuse to close, as an Edit with unsaved changes whose save
        question the user cancels does. */
    struct TabsRefuseToClose  : public HeadlessApplicationServices
    {
        // Returning false is the refusal. The count lets the test prove that a delete really got
        // as far as asking the tabs.
        bool closeAllEditTabsOfProject (Project&) override     { ++asked; return false; }
        int asked = 0;
    };
}

//==============================================================================
TEST_F (ProjectFolderOperationsTest, DeleteRemovesOnlyAFolderThatHoldsNothingButTheProjectsOwn)
{
    // Each layout beside the project's own files (its file, its Edit, a recording in its media
    // folder), and what must be left on disk afterwards.
    struct Case
    {
        const char* name;
        // Called once the project, its recording and the outside folder exist, and before the
        // listing is taken, so whatever it adds counts as part of the starting state.
        std::function<void (const juce::File& folder, const juce::File& outside)> arrange;
        bool deleted;
        const char* warningNames;   // what the refusal names
    };

    const Case cases[] =
    {
        { "the project's own folder",  [] (auto&, auto&) {}, true, "" },
        { "a second project shares it", [] (auto& folder, auto&) { write (folder.getChildFile ("Other.fervaline"), "x"); },
          false, "Other.fervaline" },
        { "the user's own file",       [] (auto& folder, auto&) { write (folder.getChildFile ("taxes.pdf"), "x"); },
          false, "taxes.pdf" },
        { "a foreign file deeper down", [] (auto& folder, auto&) { write (folder.getChildFile ("Notes/idea.txt"), "x"); },
          false, "idea.txt" },
        { "another project inside a media folder",
          [] (auto& folder, auto&) { write (folder.getChildFile ("Recorded/Old.fervaline"), "x"); }, false, "Old.fervaline" },
        { "a link in a media folder to the user's files",
          [] (auto& folder, auto& outside)
          {
              // The link is made inside Recorded, which exists by now because the recording was
              // written there. The target is an absolute path, so it leads to the outside folder
              // wherever it is read from.
              ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(),
                                    folder.getChildFile ("Recorded/elsewhere").getFullPathName().toRawUTF8()), 0);
          }, true, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A refused delete leaves its folder behind. Without the wipe, taxes.pdf from one case
        // would still lie in Song in the next and cause a refusal there.
        scratch().deleteRecursively();
        // warnings() collects from all shown items, so a warning from an earlier case could
        // satisfy a later check.
        services.clearShownItems();

        auto song = makeSong();
        ASSERT_NE (song, nullptr);
        auto folder = song->getDirectory();
        write (folder.getChildFile ("Recorded/take 1.wav"), "RIFF");

        auto outside = scratch().getChildFile ("Elsewhere");
        write (outside.getChildFile ("keep.wav"), "mine");
        c.arrange (folder, outside);
        // Taken after arrange(), so the foreign file is in it and has to survive a refusal as
        // well.
        const auto before = listing (folder);

        services.addAnswer (1);     // "Delete"
        deleteProject (song);

        EXPECT_EQ (folder.exists(), ! c.deleted);
        EXPECT_EQ (isListed (*song), ! c.deleted);
        // Checked in all cases, but it matters most in the last one, where the folder is deleted
        // while it holds a link to this file's folder.
        EXPECT_TRUE (outside.getChildFile ("keep.wav").existsAsFile()) << "a link was followed";

        if (! c.deleted)
        {
            EXPECT_EQ (listing (folder), before) << "a refused delete changed the folder";
            EXPECT_TRUE (warnings().contains (c.warningNames)) << warnings();
        }

        // After a refusal the project is still listed, and the next case would make another one at
        // the same path.
        ProjectManager::getInstance()->removeProject (song->getFile());
    }
}

// The same project goes through three deletes. The first two have to leave it whole, or the third
// would have nothing to show.
TEST_F (ProjectFolderOperationsTest, DeleteAsksFirstAndStopsWhenAnEditRefusesToClose)
{
    auto song = makeSong();
    ASSERT_NE (song, nullptr);
    auto folder = song->getDirectory();

    // "Cancel" on the question.
    services.addAnswer (0);
    deleteProject (song);
    EXPECT_TRUE (song->getFile().existsAsFile());
    EXPECT_TRUE (isListed (*song));

    // "Delete", but an open Edit will not close: its files must stay under it.
    TabsRefuseToClose refusing;
    refusing.addAnswer (1);
    // From here on questions go to refusing, which is why the answer was queued there and not in
    // services. It is a local object, so the previous instance has to be back in place before the
    // test ends; no ASSERT stands between the two calls, as it could return early.
    auto* previous = ApplicationServices::setInstance (&refusing);
    deleteProject (song);
    ApplicationServices::setInstance (previous);

    // One call proves that the question was answered with "Delete" and that the tabs were what
    // stopped it. Untouched files alone would look the same after a cancel.
    EXPECT_EQ (refusing.asked, 1);
    EXPECT_TRUE (song->getFile().existsAsFile());
    EXPECT_TRUE (isListed (*song));

    // The control: with tabs that close, the same project goes.
    services.addAnswer (1);
    deleteProject (song);
    EXPECT_FALSE (folder.exists());
}

// A move either ends with the whole folder at destination/Song and the same place in the list, or
// with source, destination and list as they were.
TEST_F (ProjectFolderOperationsTest, MoveCopiesChecksAndKeepsTheListPositionOrLeavesEverythingAsItWas)
{
    struct Case
    {
        const char* name;
        // Returns the folder that the chooser will answer with. The project is to land in a "Song"
        // below it, not in the folder itself.
        std::function<juce::File (const juce::File& folder)> chooseDestination;   // and arrange the layout
        bool moved;
        const char* warning;
    };

    // Choosing scratch() is refused for the same reason as "Full": scratch()/Song exists already,
    // being the project's own folder.
    const Case cases[] =
    {
        { "into a folder of its own",
          [this] (auto&) { auto d = scratch().getChildFile ("Archive"); d.createDirectory(); return d; }, true, "" },
        { "into its own folder",               [] (auto& folder) { return folder; }, false, "own folder" },
        { "into a folder inside its own",
          [] (auto& folder) { auto d = folder.getChildFile ("Recorded"); d.createDirectory(); return d; }, false, "own folder" },
        { "where a folder of that name exists",
          [this] (auto&) { auto d = scratch().getChildFile ("Full"); d.getChildFile ("Song").createDirectory(); return d; },
          false, "Folder already exists" },
        { "the folder that holds it already",  [this] (auto&) { return scratch(); }, false, "Folder already exists" },
        { "with a file that cannot be copied",
          [this] (auto& folder)
          {
              // A pipe cannot be read to its end: the copy fails part way, after the other files.
              folder.getChildFile ("Recorded").createDirectory();
              // EXPECT and not ASSERT, because this lambda returns a file and ASSERT can only
              // leave functions that return nothing.
              EXPECT_EQ (::mkfifo (folder.getChildFile ("Recorded/zz pipe").getFullPathName().toRawUTF8(), 0600), 0);
              auto d = scratch().getChildFile ("Archive");
              d.createDirectory();
              return d;
          }, false, "Could not move files" },
        { "with the user's files beside it",
          [this] (auto& folder)
          {
              write (folder.getChildFile ("diary.txt"), "x");
              auto d = scratch().getChildFile ("Archive");
              d.createDirectory();
              return d;
          }, false, "diary.txt" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        scratch().deleteRecursively();
        services.clearShownItems();

        auto* projects = ProjectManager::getInstance();
        auto first = makeSong ("First");    // neighbours in the list: the moved project keeps its place
        auto song = makeSong();
        auto last = makeSong ("Last");
        ASSERT_TRUE (first != nullptr && song != nullptr && last != nullptr);

        auto folder = song->getDirectory();
        write (folder.getChildFile ("Recorded/take 1.wav"), "RIFF and some more");
        auto destination = c.chooseDestination (folder);
        const auto listFolder = projects->findFolderContaining (*song);
        // Song was made between First and Last, so a project put back at the front or at the end
        // of the list would get a different index.
        const auto index = projects->indexOfProjectInFolder (*song);
        const auto before = listing (folder);
        // Both listings are taken after chooseDestination(), which may add files on either side.
        // In the pipe case Archive is empty here, so files copied before the failure have to be
        // gone again.
        const auto destinationBefore = listing (destination);

        services.addFileAnswer (destination);
        moveProject (song);

        auto movedFolder = destination.getChildFile ("Song");
        auto movedFile = movedFolder.getChildFile ("Song.fervaline");

        if (c.moved)
        {
            EXPECT_FALSE (folder.exists());
            EXPECT_EQ (listing (movedFolder), before);
            // The listings compare names only. Reading the recording back shows that its contents
            // came along too.
            EXPECT_EQ (movedFolder.getChildFile ("Recorded/take 1.wav").loadFileAsString(), "RIFF and some more");

            auto moved = projects->getProjectForFile (movedFile);
            ASSERT_NE (moved, nullptr);
            EXPECT_EQ (projects->findFolderContaining (*moved), listFolder);
            EXPECT_EQ (projects->indexOfProjectInFolder (*moved), index);
            EXPECT_EQ (projectList().getSelectedProject(), moved);
        }
        else
        {
            EXPECT_EQ (listing (folder), before) << "the source changed";
            EXPECT_TRUE (isListed (*song));
            EXPECT_EQ (listing (destination), destinationBefore) << "a partial copy was left behind";
            EXPECT_TRUE (warnings().contains (c.warning)) << warnings();
        }

        // The neighbours are listed as well, and the project's path depends on whether it moved,
        // so the active folder is cleared as a whole instead of by known files.
        for (auto& p : projects->getAllProjects (projects->getActiveProjectsFolder()))
            projects->removeProject (p->getFile());
    }
}

TEST_F (ProjectFolderOperationsTest, TheCopyTaskCopiesLinksAsLinksAndReportsProgressOfAnEmptyFolderAsNothing)
{
    auto source = scratch().getChildFile ("Source");
    auto outside = scratch().getChildFile ("Outside");
    write (outside.getChildFile ("big.wav"), juce::String::repeatedString ("x", 10000));
    write (source.getChildFile ("a.txt"), "a");
    source.getChildFile ("empty").createDirectory();
    // A relative target is read from the folder the link lies in. Copy sits beside Source, so
    // ../Outside leads to the same folder from both, and the delete further down has a working
    // link to deal with.
    ASSERT_EQ (::symlink ("../Outside", source.getChildFile ("link").getFullPathName().toRawUTF8()), 0);

    CopyDirectoryTask copy (source, scratch().getChildFile ("Copy"));
    EXPECT_EQ (copy.getProgress(), 0.0f);
    EXPECT_TRUE (services.runTaskWithProgressBar (copy));
    EXPECT_TRUE (copy.succeeded()) << copy.getFailure();
    EXPECT_EQ (copy.getProgress(), 1.0f);

    auto copiedLink = scratch().getChildFile ("Copy/link");
    // Had the link been followed, this entry would be a folder with its own big.wav.
    EXPECT_EQ (DirectoryEntries::getKind (copiedLink), DirectoryEntries::Kind::link);
    EXPECT_TRUE (scratch().getChildFile ("Copy/empty").isDirectory());
    EXPECT_FALSE (scratch().getChildFile ("Copy/Outside").exists());

    // Deleting the copy removes the link, not what it points at.
    DeleteDirectoryTask remove (DirectoryEntries::list (scratch().getChildFile ("Copy")), scratch().getChildFile ("Copy"));
    EXPECT_TRUE (services.runTaskWithProgressBar (remove));
    EXPECT_TRUE (remove.succeeded());
    EXPECT_FALSE (scratch().getChildFile ("Copy").exists());
    EXPECT_TRUE (outside.getChildFile ("big.wav").existsAsFile());

    // A folder with nothing in it copies with progress 0 and succeeds.
    CopyDirectoryTask empty (source.getChildFile ("empty"), scratch().getChildFile ("EmptyCopy"));
    EXPECT_TRUE (services.runTaskWithProgressBar (empty));
    EXPECT_TRUE (empty.succeeded());
    // With nothing to copy the progress does not reach 1, so the end of a copy has to be read from
    // succeeded() and not from the progress.
    EXPECT_EQ (empty.getProgress(), 0.0f);
}

TEST_F (ProjectFolderOperationsTest, AStoppedCopyFailsBeforeItsNextFile)
{
    auto source = scratch().getChildFile ("Source");
    write (source.getChildFile ("a.txt"), "a");
    write (source.getChildFile ("b.txt"), "b");

    CopyDirectoryTask copy (source, scratch().getChildFile ("Copy"));
    // The flag is set before the job starts, and runJob() is called directly on this thread, so
    // the stop does not depend on timing.
    copy.signalJobShouldExit();         // the user's cancel, before the first file
    copy.runJob();

    EXPECT_FALSE (copy.succeeded());
    EXPECT_TRUE (copy.getFailure().contains ("stopped")) << copy.getFailure();
    // The count is 0 for an empty folder and also for one that was never made, so the test does
    // not settle which of the two a stopped copy leaves.
    EXPECT_EQ (scratch().getChildFile ("Copy").getNumberOfChildFiles (juce::File::findFiles), 0);

    // The control: the same copy not stopped.
    CopyDirectoryTask whole (source, scratch().getChildFile ("Whole"));
    whole.runJob();
    EXPECT_TRUE (whole.succeeded());
    EXPECT_EQ (scratch().getChildFile ("Whole").getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (ProjectFolderOperationsTest, TheProjectsPropertyRowsMoveAndDeleteItToo)
{
    auto song = makeSong();
    ASSERT_NE (song, nullptr);

    ProjectSelectableClass projectClass;
    auto set = projectClass.createPropertySet ({ song.get() });
    ASSERT_EQ (set.getNumComponents(), 11);    // name, description and file, then eight buttons

    // "Import Material" opens the import menu (dismissed: nothing happens).
    services.clearShownItems();
    // Setting a button's property stands for pressing it: the key picks the button and the value
    // stays empty.
    projectClass.setProperty ({ { song.get() }, PropertyId ("Import Material<p>"), {}, {} });
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().kind, "menu");

    // "Move Project..." asks for a folder (cancelled: nothing moves); "Delete Project..." asks
    // first (answered "Delete": the folder goes).
    services.clearShownItems();
    // No folder was queued, so the chooser counts as cancelled.
    projectClass.setProperty ({ { song.get() }, PropertyId ("Move Project..."), {}, {} });
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().kind, "folder");
    EXPECT_TRUE (song->getFile().existsAsFile());

    auto folder = song->getDirectory();
    services.addAnswer (1);
    projectClass.setProperty ({ { song.get() }, PropertyId ("Delete Project..."), {}, {} });
    EXPECT_FALSE (folder.exists());
    EXPECT_FALSE (isListed (*song));
}
