#include "ui/mainwindow/DemoSongDialog.h"
#include "MainWindowTest.h"

#include "support/fervaline_HttpFixtureServer.h"

#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    using DemoSongDialogTest = fervaline_test::WindowsOnDisplayTest;

    juce::String song (const char* id, const char* title, int size = 1024, const juce::String& url = {})
    {
        juce::XmlElement e ("DEMOSONG");
        e.setAttribute ("id", id);
        e.setAttribute ("title", title);
        e.setAttribute ("size", size);
        e.setAttribute ("url", url);
        return e.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    juce::StringArray rows (DemoSongDialog& d)
    {
        juce::StringArray texts;

        for (int i = 0; i < d.getNumRows(); ++i)
            texts.add (d.getItemName (i) + (d.isItemTicked (i) ? "[x]" : ""));

        return texts;
    }

    void setShowNewOnly (DemoSongDialog& d, bool on)
    {
        d.setProperty ("Show new songs only", on);
    }
}

// The list: sorted by title in character order (capitals first), other children skipped, a
// reply that is not XML changing nothing; the songs already downloaded hidden until asked for,
// with their ticks kept.
TEST_F (DemoSongDialogTest, TheListIsSortedByCharacterAndHidesDownloadedSongsKeepingTheirTicks)
{
    GlobalFunctions::setSettingValue (SettingKeys::demoDownloadHisory, "id-a|other");
    DemoSongDialog dialog (false);
    EXPECT_EQ (dialog.getNumRows(), 0);

    dialog.parseSongList ("<DEMOSONGS>" + song ("id-b", "b") + "<OTHER title=\"z\"/>" + song ("id-C", "C")
                            + song ("id-a", "a") + "</DEMOSONGS>");
    ASSERT_EQ (dialog.getSongs().size(), 3u);
    const auto size = " (" + juce::File::descriptionOfSizeInBytes (1024) + ")";
    EXPECT_EQ (rows (dialog).joinIntoString ("|"), "C" + size + "|b" + size) << "the downloaded song a is listed";

    dialog.parseSongList ("not xml <<");
    EXPECT_EQ (dialog.getSongs().size(), 3u);

    dialog.toggleItem (1);       // b
    setShowNewOnly (dialog, false);
    EXPECT_EQ (rows (dialog).joinIntoString ("|"), "C" + size + "|a" + size + "|b" + size + "[x]");
    dialog.toggleItem (1);       // a, then hidden again
    setShowNewOnly (dialog, true);
    EXPECT_EQ (rows (dialog).joinIntoString ("|"), "C" + size + "|b" + size + "[x]");
    EXPECT_TRUE (dialog.getSongs()[1].selected) << "a hidden song keeps its tick";
    EXPECT_EQ (dialog.getItemName (5), "");
    GlobalFunctions::removeSettingValue (SettingKeys::demoDownloadHisory);
}

// The folder row: "$browse" in any case asks for a folder, an absolute path is taken; and
// "Download" refuses an unusable folder and an empty choice, staying open.
TEST_F (DemoSongDialogTest, TheFolderRowBrowsesOrTakesAPathAndDownloadRefusesWhatCannotBeDone)
{
    DemoSongDialog dialog (false);
    auto chosen = appDataFolder.getChildFile ("chosen");
    chosen.createDirectory();

    services.addFileAnswer (chosen);
    dialog.setProperty ("Project Folder", "$BROWSE");
    EXPECT_EQ (dialog.getDemoFolder(), chosen);

    auto typed = appDataFolder.getChildFile ("typed");
    dialog.setProperty ("Project Folder", typed.getFullPathName());
    EXPECT_EQ (dialog.getDemoFolder(), typed);
    dialog.setProperty ("Project Folder", "relative/path");
    EXPECT_EQ (dialog.getDemoFolder(), typed) << "a relative path depends on the working folder";

    dialog.parseSongList ("<DEMOSONGS>" + song ("1", "One") + "</DEMOSONGS>");
    services.clearShownItems();
    EXPECT_FALSE (dialog.downloadSelectedSongs());
    ASSERT_EQ (services.getShownItems().size(), 1u);
    EXPECT_EQ (services.getShownItems()[0].text, "You did not select any songs to download");
    EXPECT_TRUE (typed.isDirectory()) << "the folder is made first";

    // A folder under a file cannot be made.
    auto file = appDataFolder.getChildFile ("a file");
    file.replaceWithText ("x");
    dialog.setProperty ("Project Folder", file.getChildFile ("songs").getFullPathName());
    dialog.toggleItem (0);
    services.clearShownItems();
    EXPECT_FALSE (dialog.downloadSelectedSongs());
    ASSERT_EQ (services.getShownItems().size(), 1u);
    EXPECT_EQ (services.getShownItems()[0].text, "Can not access project folder");
}

//==============================================================================
namespace
{
    /** A demo song served by the test's web server: an Edit archive holding one project. */
    class DemoSongDownloadTest  : public fervaline_test::WindowsOnDisplayTest
    {
    protected:
        void SetUp() override
        {
            WindowsOnDisplayTest::SetUp();

            if (IsSkipped())
                return;

            ASSERT_TRUE (server.start()) << "no test web server";
            GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, server.getBaseAddress());

            // A name of its own: "the first free name" is free for two tests at once, and then one
            // test's tear-down deletes the other's files.
            work = juce::File::createTempFile ("demosongs");
            auto projectFolder = work.getChildFile ("made");
            projectFolder.createDirectory();
            auto projectFile = projectFolder.getChildFile ("Demo Song.fervaline");

            {
                Project::Ptr p = new Project (projectFile);
                p->createNewProjectId();
                p->setProjectProperty ("name", "Demo Song");
                ASSERT_TRUE (p->save());
            }

            archive = work.getChildFile ("song" + juce::String (ArchiveFile::fileExtension));

            {
                ArchiveFile a (archive);
                ASSERT_TRUE (a.addFile (projectFile, projectFolder, ArchiveFile::stored));
            }

            notAnArchive = work.getChildFile ("plain.txt");
            notAnArchive.replaceWithText ("just some text, not an archive");
            destination = work.getChildFile ("songs");
            destination.createDirectory();
        }

        void TearDown() override
        {
            ProjectManager::resetForTests();
            work.deleteRecursively();
            WindowsOnDisplayTest::TearDown();
        }

        DemoSong makeSong (const juce::File& served, juce::int64 size, const juce::String& base = {}) const
        {
            DemoSong s;
            s.id = "song-1";
            s.title = "Demo Song";
            s.size = size;
            s.url = (base.isEmpty() ? server.getBaseAddress() : base) + "/file?path=" + juce::URL::addEscapeChars (served.getFullPathName(), true);
            return s;
        }

        /** Runs the job on the pool; the folder it unpacked into, or none. The downloaded
            archive, whole or not, is gone afterwards. */
        juce::File runDownload (const DemoSong& s)
        {
            auto* jobs = BackgroundJobManager::getInstance();
            auto job = std::make_unique<DemoSongDialog::DownloadSongJob> (s, destination);
            jobs->addJob (job.get(), false);
            EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! jobs->getPool().contains (job.get()); }, 30000));
            EXPECT_FALSE (job->getArchiveFile().exists()) << "a partial download was left behind";
            return job->getUnpackedFolder();
        }

        bool isListed (const juce::File& projectFile)
        {
            auto* projects = ProjectManager::getInstance();

            for (auto& p : projects->getAllProjects (projects->getActiveProjectsFolder()))
                if (p->getFile() == projectFile)
                    return true;

            return false;
        }

        fervaline_test::HttpFixtureServer server;
        juce::File work, archive, notAnArchive, destination;
    };
}

// Only the promised bytes of a valid archive from the requests' own host add anything; the
// song is then recorded, its project listed, and a second download goes into a numbered folder.
TEST_F (DemoSongDownloadTest, OnlyTheWholeArchiveFromTheRequestsHostIsUnpackedAndListed)
{
    GlobalFunctions::removeSettingValue (SettingKeys::demoDownloadHisory);
    const auto size = archive.getSize();
    ASSERT_GT (size, 0);

    struct Case { const char* what; DemoSong song; };
    const Case refused[] = {
        { "one byte short",     makeSong (archive, size + 1) },
        { "one byte too many",  makeSong (archive, size - 1) },
        { "not an archive",     makeSong (notAnArchive, notAnArchive.getSize()) },
        { "another host",       makeSong (archive, size, "http://localhost:" + juce::String (server.port)) },
    };

    for (auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (runDownload (c.song), juce::File());
        EXPECT_EQ (destination.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_FALSE (DemoSongDialog::getDownloadedSongIDs().contains ("song-1"));
    }

    auto folder = runDownload (makeSong (archive, size));
    EXPECT_EQ (folder, destination.getChildFile ("Demo Song"));
    auto projectFile = folder.getChildFile ("Demo Song.fervaline");
    EXPECT_TRUE (projectFile.existsAsFile());
    EXPECT_TRUE (isListed (projectFile)) << "the song's project is not among the active projects";
    EXPECT_TRUE (DemoSongDialog::getDownloadedSongIDs().contains ("song-1"));

    EXPECT_EQ (runDownload (makeSong (archive, size)), destination.getChildFile ("Demo Song2"));
    EXPECT_EQ (DemoSongDialog::getDownloadedSongIDs().size(), 1) << "recorded once";

    // A title's quotes, dollars and backticks stay out of the folder's name.
    auto quoted = makeSong (archive, size);
    quoted.title = "Demo `$(touch x)` \"Song's\"";
    EXPECT_EQ (runDownload (quoted), destination.getChildFile ("Demo (touch x) Songs"));
}

// The list comes from the server's answer to "getDemoSongs"; a dialog gone before it arrives
// takes nothing.
TEST_F (DemoSongDownloadTest, TheListArrivesFromTheServer)
{
    auto post = juce::URL (server.getBaseAddress() + "/set-demo-songs")
                    .withPOSTData ("<DEMOSONGS>" + song ("x", "From the server") + "</DEMOSONGS>");
    ASSERT_NE (post.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)), nullptr);

    DemoSongDialog dialog;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return dialog.getNumRows() == 1; }, 20000)) << "no list arrived";
    EXPECT_TRUE (dialog.getItemName (0).startsWith ("From the server ("));

    {
        DemoSongDialog gone;
    }

    auto* jobs = BackgroundJobManager::getInstance();
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return jobs->getPool().getNumJobs() == 0; }, 20000));
}
