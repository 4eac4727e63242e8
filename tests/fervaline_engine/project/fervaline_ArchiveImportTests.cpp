/*
 * Packs small projects into archives and reads them back in three ways: unpacked into a chosen
 * folder, merged into an open project, or used as a template for a new one. makeProjectToArchive()
 * saves a source project, makeArchive() packs its folder, and ProjectManager or the receiving
 * Project does the import. ImportHost answers the folder question and records the calls made to
 * it, which the tests compare afterwards. SetUp() has to install that host before an import runs.
 */
#include "fervaline_ProjectTestFixture.h"

#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** A host that picks a folder when asked and notes what merged Edits were told. */
    struct ImportHost  : public fervaline_test::FakeProjectHost
    {
        // Left empty, this stands for a chooser that the user cancelled.
        juce::File folderToChoose;
        juce::StringArray foldersAskedFor;
        // Old and new item ID of each request, in the order they came; the Edit file isn't
        // recorded.
        juce::Array<std::pair<ProjectItemID, ProjectItemID>> repoints;
        juce::Array<std::pair<int, int>> redirects;

        juce::File chooseFolder (const juce::String& title, const juce::File&) override
        {
            foldersAskedFor.add (title);
            return folderToChoose;
        }

        bool repointEditReferences (const juce::File&, ProjectItemID oldID, ProjectItemID newID) override
        {
            // Reports success without touching the Edit file. The tests can thus see which changes
            // were requested, not what an Edit contains afterwards.
            repoints.add ({ oldID, newID });
            return true;
        }

        bool redirectEditReferences (const juce::File&, int oldNumber, int newNumber) override
        {
            redirects.add ({ oldNumber, newNumber });
            return true;
        }
    };

    // GoogleTest builds a new fixture for each test, so the lists in importHost start out empty
    // and their sizes can be compared with exact counts.
    class ArchiveImport  : public fervaline_test::ProjectTest
    {
    protected:
        void SetUp() override
        {
            // Runs first, so that importHost is the last host installed; a host set by the base
            // class would otherwise take its place.
            ProjectTest::SetUp();
            importHost.appData = appDataFolder;
            ProjectHost::setInstance (&importHost);
        }

        /** A project file with a few items in a folder of its own, saved; its number. */
        int makeProjectToArchive (const juce::File& projectFile, int clashingItemNumber = 0)
        {
            // The project needs its number before the items are made, because an item ID carries
            // it. Without a clashing number the project holds drums, an Edit and private; with
            // one, bass makes a fourth item.
            projectFile.getParentDirectory().createDirectory();
            Project::Ptr p = new Project (projectFile);
            p->createNewProjectId();
            ScopedTemporaryProject registration (*p);
            p->setProjectProperty ("name", "Song");
            auto dir = p->getDirectory();
            p->createNewItem (makeFile (dir.getChildFile ("drums.wav")), "wave", "drums", "loud", 2, false);
            p->createNewEdit();

            // Zero means no clash is wanted. The file bass.wav is written either way, so without
            // the item it is packed as a plain file that the project doesn't list.
            if (clashingItemNumber != 0)
                p->createItemWithID ("bass.wav", "wave", "bass", {}, 2, ProjectItemID (clashingItemNumber, p->getProjectId()));

            makeFile (dir.getChildFile ("bass.wav"));

            // A path that leads out of the project: never to be taken over by a merge.
            p->createNewItem (makeFile (folder.getChildFile ("elsewhere/private.wav")), "wave", "private", {}, 2, false);
            // The archive is packed from the files on disk, so the items must be saved before
            // makeArchive() runs.
            EXPECT_TRUE (p->save());
            return p->getProjectId();
        }

        /** Packs every file of the folder. */
        juce::File makeArchive (const juce::File& folderToPack, const juce::String& name)
        {
            // The archive lies directly in the test folder while the callers pack a subfolder of
            // it, so the archive never picks up itself. The private file in "elsewhere" is left
            // out for the same reason.
            auto archiveFile = folder.getChildFile (name);
            ArchiveFile a (archiveFile);

            for (auto& f : folderToPack.findChildFiles (juce::File::findFiles, true))
                EXPECT_TRUE (a.addFile (f, folderToPack, ArchiveFile::zlib));

            return archiveFile;
        }

        ImportHost importHost;
    };
}

//==============================================================================
TEST_F (ArchiveImport, UnpackingListsTheArchivedProjectsInNumberedFolders)
{
    auto packed = folder.getChildFile ("packed/Song.fervaline");
    auto number = makeProjectToArchive (packed);
    auto archive = makeArchive (packed.getParentDirectory(), "Song.fvlnarch");

    auto* pm = ProjectManager::getInstance();
    importHost.folderToChoose = folder.getChildFile ("chosen");
    pm->unpackArchiveFile (archive, pm->getActiveProjectsFolder());

    ASSERT_EQ (importHost.foldersAskedFor.size(), 1);
    EXPECT_EQ (importHost.foldersAskedFor[0], "Choose a directory into which the archive \"Song.fvlnarch\" should be unpacked...");
    auto unpacked = folder.getChildFile ("chosen/Song/Song.fervaline");
    // The new folder is named after the archive without its extension: Song.fvlnarch goes to
    // chosen/Song. The second run finds that name in use and takes Song2.
    ASSERT_TRUE (unpacked.existsAsFile());
    auto listed = pm->getProject (number);
    // Unpacking keeps the archived project's number, so the project can be looked up by it. A
    // project made from a template gets a new number instead.
    ASSERT_NE (listed, nullptr);
    EXPECT_EQ (listed->getFile(), unpacked);
    EXPECT_TRUE (importHost.bubbles.isEmpty()) << importHost.bubbles.joinIntoString ("\n");

    // The media were sorted into the category folders.
    for (int i = 0; i < listed->getNumItems(); ++i)
        if (auto item = listed->getProjectItemAt (i); item->getName() == "drums")
            EXPECT_EQ (item->getSourceFile().getParentDirectory(), listed->getDefaultMediaFolder (2));

    // Again into the same folder: a second folder with a number.
    pm->unpackArchiveFile (archive, pm->getActiveProjectsFolder());
    EXPECT_TRUE (folder.getChildFile ("chosen/Song2/Song.fervaline").existsAsFile());

    // A cancelled chooser does nothing.
    importHost.folderToChoose = juce::File();
    pm->unpackArchiveFile (archive, pm->getActiveProjectsFolder());
    EXPECT_FALSE (folder.getChildFile ("chosen/Song3").exists());
}

TEST_F (ArchiveImport, ArchivesThatCannotBeListedSayWhy)
{
    auto media = folder.getChildFile ("media");
    makeFile (media.getChildFile ("only.wav"));
    auto noProjects = makeArchive (media, "media.fvlnarch");
    auto notAnArchive = makeFile (folder.getChildFile ("fake.fvlnarch"), "not an archive");

    auto* pm = ProjectManager::getInstance();
    importHost.folderToChoose = folder.getChildFile ("chosen");

    pm->unpackArchiveFile (noProjects, pm->getActiveProjectsFolder());
    pm->unpackArchiveFile (notAnArchive, pm->getActiveProjectsFolder());

    ASSERT_EQ (importHost.bubbles.size(), 2);
    EXPECT_EQ (importHost.bubbles[0], "This archive unpacked ok, but it didn't contain any project files!");
    EXPECT_EQ (importHost.bubbles[1], "This file wasn't a valid fervaline archive file");
    EXPECT_EQ (importHost.foldersAskedFor.size(), 1);   // the invalid one asks nothing
    // The media stay where they were unpacked even though there was no project to list.
    EXPECT_TRUE (folder.getChildFile ("chosen/media/only.wav").existsAsFile());
}

TEST_F (ArchiveImport, MergedItemsKeepTheirNumbersUnlessTaken)
{
    auto receiving = makeListedProject ("Home");
    auto taken = receiving->createNewItem (makeFile (receiving->getDirectory().getChildFile ("mine.wav")),
                                           "wave", "mine", {}, 2, false);
    ASSERT_NE (taken, nullptr);
    // This number is handed to makeProjectToArchive() below, so bass has the same item number as
    // "mine" and the clash is certain rather than left to chance.
    auto takenNumber = taken->getID().getItemNumber();

    // The archived project, as unpacking leaves it beside the receiving project's file.
    auto packed = folder.getChildFile ("packed/Song.fervaline");
    auto otherNumber = makeProjectToArchive (packed, takenNumber);
    juce::Array<ProjectItemID> archivedIDs;

    {
        // The block ends the life of this Project before the folder is packed; the IDs are copied
        // out because the merge changes their project number.
        Project other (packed);
        archivedIDs = other.getAllItemIDs();
    }

    auto archive = makeArchive (packed.getParentDirectory(), "Song.fvlnarch");
    fervaline_test::LogCapture log;
    receiving->unpackArchiveIntoProject (archive);

    // drums, the Edit and bass come over; the item whose path leads outside does not.
    EXPECT_FALSE (receiving->getDirectory().getChildFile ("Song.fervaline").exists());
    // One for "mine", which was there before, and three of the four archived items, since private
    // is dropped.
    ASSERT_EQ (receiving->getNumItems(), 1 + 3) << log.getLines().joinIntoString ("\n");
    EXPECT_TRUE (log.contains ("leads outside the project folder"));

    auto thisNumber = receiving->getProjectId();
    // If the two numbers were equal, the renumbering checks below would pass without any
    // renumbering.
    EXPECT_NE (thisNumber, otherNumber);

    // Gives the first item of that name, or a null pointer if there is none, so callers must test
    // the result before using it.
    auto findByName = [&] (const juce::String& name)
    {
        for (int i = 0; i < receiving->getNumItems(); ++i)
            if (auto item = receiving->getProjectItemAt (i); item != nullptr && item->getName() == name)
                return item;

        return ProjectItem::Ptr();
    };

    // Every archived item that came over kept its number, with this project's number.
    for (int i = 1; i < receiving->getNumItems(); ++i)
    {
        // Index 0 is "mine", made before the merge, so the loop starts at 1. A merged item goes
        // from (n, otherNumber) to (n, thisNumber), which is why the lookup below puts the old
        // project number back. Bass is left out because its item number changed as well.
        auto id = receiving->getItemIDAt (i);
        EXPECT_EQ (id.getProjectNumber(), thisNumber);

        if (receiving->getProjectItemAt (i)->getName() != "bass")
            EXPECT_TRUE (archivedIDs.contains (ProjectItemID (id.getItemNumber(), otherNumber))) << id.toString();
    }

    auto drums = findByName ("drums");
    ASSERT_NE (drums, nullptr);
    EXPECT_EQ (drums->getName(), "drums");
    EXPECT_EQ (drums->getItemDescription(), "loud");
    EXPECT_TRUE (drums->getSourceFile().existsAsFile());

    // The clashing one took a fresh number; the merged Edit was told, then renumbered as a whole.
    auto bass = findByName ("bass");
    ASSERT_NE (bass, nullptr);
    EXPECT_NE (bass->getID().getItemNumber(), takenNumber);
    // Compares the pointers: the number still leads to the very item that had it before the merge.
    EXPECT_EQ (receiving->getProjectItemForID (ProjectItemID (takenNumber, thisNumber)), taken);

    // Bass is repointed from (takenNumber, otherNumber) straight to its new ID, and the remaining
    // references then change just their project number. In the reverse order a reference to bass
    // would first become (takenNumber, thisNumber), which is the ID of "mine", and the Edit would
    // play the wrong file.
    ASSERT_EQ (importHost.repoints.size(), 1);
    EXPECT_EQ (importHost.repoints[0].first, ProjectItemID (takenNumber, otherNumber));
    EXPECT_EQ (importHost.repoints[0].second, bass->getID());
    ASSERT_EQ (importHost.redirects.size(), 1);
    EXPECT_EQ (importHost.redirects[0], std::make_pair (otherNumber, thisNumber));
}

TEST_F (ArchiveImport, TemplatesUnpackThroughTheArchiveReader)
{
    auto packed = folder.getChildFile ("template/Song.fervaline");
    auto number = makeProjectToArchive (packed);
    auto archive = makeArchive (packed.getParentDirectory(), "Template.fvlnarch");

    auto* pm = ProjectManager::getInstance();
    auto p = pm->createNewProjectFromTemplate ("Fresh", folder.getChildFile ("new"), archive, pm->getActiveProjectsFolder());
    ASSERT_NE (p, nullptr);
    EXPECT_NE (p->getProjectId(), number);
    EXPECT_EQ (p->getName(), "Fresh");
    // No clashing number was passed, so the archived project holds drums, the Edit and private,
    // and the same count is expected here.
    EXPECT_EQ (p->getNumItems(), 3);

    // The source must lie in the new project's directory; a path back into the "template" folder
    // would tie the new project to the old files.
    for (int i = 0; i < p->getNumItems(); ++i)
        if (auto item = p->getProjectItemAt (i); item->getName() == "drums")
            EXPECT_TRUE (item->getSourceFile().isAChildOf (p->getDirectory()));

    // Not an archive: no project.
    auto notAnArchive = makeFile (folder.getChildFile ("fake.fvlnarch"), "not an archive");
    EXPECT_EQ (pm->createNewProjectFromTemplate ("Other", folder.getChildFile ("new"), notAnArchive,
                                                 pm->getActiveProjectsFolder()), nullptr);
}

TEST_F (ArchiveImport, MergedPathsMustStayInsideTheProject)
{
    auto receiving = makeListedProject ("Home");
    fervaline_test::LogCapture log;

    struct Case { const char* storedPath; bool taken; };

    // What counts is where the path leads, not whether it has two dots: "Audio/../../outside.wav"
    // goes down one level and up two, while "inside..too.wav" is a plain name. Drive letters and
    // backslashes are refused on each platform. No files are made for the accepted paths, so the
    // path alone decides.
    const Case cases[] =
    {
        { "../outside.wav",          false },
        { "Audio/../../outside.wav", false },
        { "/etc/passwd",             false },
        { "~/private.wav",           false },
        { "C:\\Users\\x.wav",        false },
        { "..\\outside.wav",         false },
        { "Audio/inside.wav",        true },
        { "inside..too.wav",         true },
    };

    // Counted up before each use, giving 101 to 108. With a number of its own for each case, a
    // refusal can't come from a number already taken.
    int number = 100;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.storedPath);
        auto item = receiving->createItemWithID (c.storedPath, "wave", "x", {}, 2, ProjectItemID (++number, 77));
        EXPECT_EQ (item != nullptr, c.taken);
    }

    EXPECT_TRUE (log.contains ("leads outside the project folder"));
}

// An archived project file of the receiving project's own name must not replace the open
// project's file, even when the user answers "Overwrite": the unpacking fails and puts nothing in place.
TEST_F (ArchiveImport, AnEntryNamedLikeTheOpenProjectsOwnFileIsRefused)
{
    auto receiving = makeListedProject ("Home");
    // The bytes are kept, because a replaced project file would still exist under the same name.
    juce::MemoryBlock before;
    ASSERT_TRUE (receiving->getFile().loadFileAsData (before));

    auto packed = folder.getChildFile ("packed/Home.fervaline");
    makeProjectToArchive (packed);
    auto archive = makeArchive (packed.getParentDirectory(), "Home.fvlnarch");

    HeadlessApplicationServices answering;

    // The answer is queued more than once so that the test doesn't hang on how many questions the
    // unpacking asks.
    for (int i = 0; i < 10; ++i)
        answering.addAnswer (1);

    // The previous services go back in before the first ASSERT that follows. A failed one would
    // leave the test at once, with a pointer to the destroyed local object still installed.
    auto* previous = ApplicationServices::setInstance (&answering);
    fervaline_test::LogCapture log;
    receiving->unpackArchiveIntoProject (archive);
    ApplicationServices::setInstance (previous);

    juce::MemoryBlock after;
    ASSERT_TRUE (receiving->getFile().loadFileAsData (after));
    EXPECT_TRUE (after == before);
    EXPECT_TRUE (log.contains ("*** ERROR: Refused to unpack an archive entry over the open project's own file"));
    EXPECT_TRUE (importHost.bubbles.contains ("Errors occurred whilst trying to unpack this archive"));
    // drums.wav clashes with nothing, so its absence shows that one refused entry stops the whole
    // archive.
    EXPECT_FALSE (receiving->getDirectory().getChildFile ("drums.wav").exists());

    // The control: into a project of another name the same archive unpacks and merges.
    auto other = makeListedProject ("Away");
    // Here the archived Home.fervaline doesn't share the open project's file name. The media may
    // end up beside the project file or in its category folder, so both places are accepted.
    other->unpackArchiveIntoProject (archive);
    EXPECT_TRUE (other->getDirectory().getChildFile ("drums.wav").existsAsFile()
                 || other->getDefaultMediaFolder (2).getChildFile ("drums.wav").existsAsFile());
}
