/*
 * Checks how temp folder and file names map to item IDs, and which temp files are deleted by the
 * start-up purge and by loading an Edit. The tests put small files into folders below the shared
 * temp folder, run the purge or open the Edit, and then look at what is left. The files must exist
 * before that step, because the deletion happens during it.
 */
#include "fervaline_EditFileTestFixture.h"

#include <fervaline_engine/model/edit/fervaline_EditTempFiles.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

using namespace fervaline_engine;

namespace
{
    class EditTempFolders  : public fervaline_test::EditFileTest
    {
    protected:
        juce::File tempFolder() const   { return getTempFolderHolder()->getTempFolder(); }

        juce::File makeFileIn (const juce::File& dir, const juce::String& name)
        {
            dir.createDirectory();
            auto f = dir.getChildFile (name);
            f.replaceWithText ("audio");
            return f;
        }
    };
}

TEST (EditTempFileNames, IdsAreReadFromTheTwoPartsAfterThePrefix)
{
    // The parts are hexadecimal with the project first, the reverse of the constructor's
    // arguments: clip_1234_ab.wav gives item 0xab of project 0x1234. Further parts are ignored, as
    // the final 1 in trackFreeze_5_3_1, and a missing or empty part gives a default ID.
    struct Case { const char* name; ProjectItemID expected; };
    Case cases[] =
    {
        { "trackFreeze_5_3_1.wav", ProjectItemID (3, 5) },
        { "clip_1234_ab.wav", ProjectItemID (0xab, 0x1234) },
        { "edit_5_3", ProjectItemID (3, 5) },
        { "render_3", {} },
        { "render", {} },
        { "proxy__", {} },
    };

    for (auto& c : cases)
        EXPECT_EQ (Edit::itemIDFromFileName (c.name), c.expected) << c.name;

    EXPECT_EQ (EditTempFiles::getTempFolderName (ProjectItemID (3, 5)), "edit_5_3");
}

TEST_F (EditTempFolders, TheEditsFolderIsNamedAfterItsIdAndMadeOnRequest)
{
    auto edit = open (folder.getChildFile ("Song.fervalineedit"));
    auto dir = edit->getTempDirectory (false);
    // The item part is hexadecimal too: 4d is item number 77.
    EXPECT_EQ (dir, tempFolder().getChildFile ("edit_1234_4d"));
    EXPECT_FALSE (dir.exists());
    EXPECT_TRUE (edit->getTempDirectory (true).isDirectory());
}

TEST_F (EditTempFolders, StartUpPurgesOnlyDerivedFilesOfFoldersNoProjectKnows)
{
    auto project = makeListedProject ("Known");
    auto item = project->createNewEdit();
    ASSERT_NE (item, nullptr);

    // One folder belongs to a real item. The others fail at different steps: an unlisted project,
    // a listed project without that item, and project number 0.
    auto known = tempFolder().getChildFile (EditTempFiles::getTempFolderName (item->getID()));
    auto noProject = tempFolder().getChildFile ("edit_5_3");
    auto noItem = tempFolder().getChildFile (EditTempFiles::getTempFolderName (ProjectItemID (0x999, project->getProjectId())));
    auto noProjectNumber = tempFolder().getChildFile ("edit_0_7");

    for (auto& dir : { known, noProject, noItem, noProjectNumber })
        makeFileIn (dir, "trackFreeze_1_2.wav");

    // A render isn't deleted even in an orphaned folder, so this folder outlives the purge while
    // the two that held only a freeze file disappear.
    auto render = makeFileIn (noItem, "render_55.wav");
    makeFileIn (noItem, "proxy_1_2_x.wav");

    Edit::purgeOrphanEditTempFolders();

    EXPECT_TRUE (known.getChildFile ("trackFreeze_1_2.wav").existsAsFile());
    EXPECT_FALSE (noProject.exists());
    EXPECT_FALSE (noProjectNumber.exists());
    EXPECT_TRUE (render.existsAsFile());
    EXPECT_FALSE (noItem.getChildFile ("proxy_1_2_x.wav").exists());
    EXPECT_FALSE (noItem.getChildFile ("trackFreeze_1_2.wav").exists());

    EXPECT_TRUE (log.contains ("Purging edit folder: edit_5_3 - Can't find project"));
    EXPECT_TRUE (log.contains ("Purging edit folder: edit_0_7 - Invalid project ID"));
    EXPECT_TRUE (log.contains ("Purging edit folder: " + noItem.getFileName() + " - Can't find source media"));
    EXPECT_EQ (log.countLinesContaining ("Purging edit folder: "), 3);
}

TEST_F (EditTempFolders, WithoutAProjectManagerNothingIsPurged)
{
    ProjectManager::resetForTests();
    // The same folder and file are purged in the test above. With no project manager every folder
    // would look orphaned, so the purge must leave them all.
    auto f = makeFileIn (tempFolder().getChildFile ("edit_5_3"), "trackFreeze_1_2.wav");
    Edit::purgeOrphanEditTempFolders();
    EXPECT_TRUE (f.existsAsFile());
}

TEST_F (EditTempFolders, LoadingDeletesTheFilesNoPartOfTheEditUses)
{
    auto dir = getTempFolderHolder()->getTempFolder().getChildFile ("edit_1234_4d");
    const char* frozenTrackFile = "trackFreeze_1234_1_0.wav";

    struct Case { const char* name; bool kept; };
    // Files whose owner is gone are treated by kind: a freeze file for an unknown track stays, but
    // a clip or comp file for an unknown clip goes.
    Case cases[] =
    {
        { frozenTrackFile, false },                 // the track exists and is not frozen
        { "trackFreeze_1234_999_0.wav", true },     // no such track
        { "clip_1234_999.wav", false },             // no such clip
        { "clip_1234_2.wav", false },               // an audio clip that plays another file
        { "comp_1234_999.wav", false },
        { "proxy_1234_2_p.wav", true },
        { "render_77.wav", true },
        { "notes.txt", true },
    };

    for (auto& c : cases)
        makeFileIn (dir, c.name);

    auto file = writeFile ("<EDIT><TRACK mediaId=\"1234/1\"><CLIP type=\"wave\" name=\"a\" start=\"0\" length=\"1\" "
                           "mediaId=\"1234/2\"/></TRACK></EDIT>");
    auto edit = open (file);
    // If the Edit used another folder, the files expected to stay would pass without being tested.
    ASSERT_EQ (edit->getTempDirectory (false), dir);

    for (auto& c : cases)
        EXPECT_EQ (dir.getChildFile (c.name).existsAsFile(), c.kept) << c.name;
}
