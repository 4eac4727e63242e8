/*
 * Exercises the export of one Edit or a whole project, from the destination the dialogue proposes
 * to what lands on disk. The fixture builds a real project, with a tone written by SoX and an Edit
 * that refers to it, and tests export into a fresh folder, out. Nobody presses buttons: answers
 * are queued in services before the call, and the messages shown are read back from it afterwards.
 * Tests that look for a warning clear the shown items first, because that list carries over from
 * one step to the next.
 */
#include "../mainwindow/ProjectsTabTest.h"
#include "support/fervaline_UnwritableFolder.h"
#include "misc/FervalineProjectHost.h"
#include "ui/propertypanels/ProjectItemSelectableClass.h"
#include "ui/propertypanels/ProjectSelectableClass.h"
#include "ui/workspace/AudioFileOperationDialogue.h"
#include "ui/workspace/ExportDialogue.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** The program's host, with a folder picked for unpacking. */
    struct UnpackHost  : public FervalineProjectHost
    {
        juce::File folderToChoose;
        // Ignores both arguments, so unpacking runs without a chooser; folderToChoose has to be
        // set before the unpack starts.
        juce::File chooseFolder (const juce::String&, const juce::File&) override   { return folderToChoose; }
    };

    /** A listed project "Demo" with a 3 s tone and an Edit "Song" using a second of it. */
    class ExportDialogueTest  : public fervaline_test::ProjectsTabTest
    {
    protected:
        // The base class goes first, as appDataFolder is used right after it. A failed ASSERT here
        // makes GoogleTest skip the test body, but TearDown still runs.
        void SetUp() override
        {
            ProjectsTabTest::SetUp();
            GlobalFunctions::setSettingValue ({ "lastExportFolder", juce::String() }, juce::String());
            project = fervaline_test::addListedDemoProject (appDataFolder);
            ASSERT_NE (project, nullptr);

            auto tone = project->getDirectory().getChildFile ("tone.wav");
            // Three seconds at 8000 Hz, longer than the one second the Edit plays, so a trimmed
            // copy can be told from a whole one by its length.
            ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "8000", "-c", "1", "-b", "16", tone.getFullPathName(), "synth", "3", "sine", "440" }));
            auto toneItem = project->createNewItem (tone, "wave", "tone", {}, 2, false);
            ASSERT_NE (toneItem, nullptr);

            auto editFile = project->getDirectory().getChildFile ("Song.fervalineedit");
            // The clip names its source by the tone item's ID, so that item has to exist before
            // this text is written. Start 0, length 1 and offset 1 mean that the clip plays the
            // tone from 1 s to 2 s.
            ASSERT_TRUE (editFile.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\"><CLIP type=\"wave\" name=\"a\" start=\"0\" length=\"1\" offset=\"1\" source=\""
                                                   + toneItem->getID().toString() + "\"/></TRACK></EDIT>"));
            editItem = project->createNewItem (editFile, "edit", "Song", "the song", 1, true);
            ASSERT_NE (editItem, nullptr);
            ASSERT_TRUE (project->save());

            // Takes a name not yet in use, so leftovers of an earlier run cannot turn up in the
            // listings that tests compare in full.
            out = appDataFolder.getChildFile ("exports").getNonexistentChildFile ("run", {}, false);
            ASSERT_TRUE (out.createDirectory());
        }

        // Open audio files are released first, then the fixture's references, then the folder; the
        // base class comes last, as out lies inside appDataFolder.
        void TearDown() override
        {
            AudioFileManager::getInstance().releaseAllFiles();
            editItem = nullptr;
            project = nullptr;
            // Recursive, because a test that stops at a failed ASSERT can leave a read-only
            // archive behind.
            out.setReadOnly (false, true);
            out.deleteRecursively();
            ProjectsTabTest::TearDown();
        }

        // Passes no open Edit, so the item's saved file is what gets exported, and a handle of 0.5
        // s as the last argument, which the unpacking test relies on when it measures the tone.
        bool exportEdit (const juce::File& destination, bool asArchive = true)
        {
            return exportEditOrProject (nullptr, editItem.get(), *project, false, asArchive, destination, false, 0, true, true, 0.5);
        }

        // Searches from the newest item backwards and passes over other kinds, such as questions.
        // Gives the title and text joined by a colon, or an empty string when no warning was
        // shown, which is how tests prove that an export raised none.
        juce::String lastWarning()
        {
            const auto shown = services.getShownItems();

            for (auto it = shown.rbegin(); it != shown.rend(); ++it)
                if (it->kind == "warning")
                    return it->title + ": " + it->text;

            return {};
        }

        // Looks at the folder itself and not below it, but takes in hidden entries and
        // sub-folders, so a temporary or work folder left by an export shows up. Sorted, because
        // findChildFiles promises no order and the lists are compared whole.
        juce::StringArray namesIn (const juce::File& folder)
        {
            juce::StringArray names;

            for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                names.add (f.getFileName());

            names.sort (false);
            return names;
        }

        Project::Ptr project;
        ProjectItem::Ptr editItem;
        juce::File out;
    };
}

//==============================================================================
TEST_F (ExportDialogueTest, TheProposedArchiveCountsUpAndTheRowsFollowTheChoices)
{
    {
        ExportDialogue d (editItem, project, false);
        EXPECT_EQ (d.getDestinationFile(), project->getDefaultMediaFolder (4).getChildFile ("Song Archive 1.fvlnarch"));
        EXPECT_EQ (d.getPropertySet().getNumComponents(), 5);

        // Files in a folder: no compression row.
        d.setProperty ("Export Type", "Export as files in a directory");
        EXPECT_EQ (d.getPropertySet().getNumComponents(), 4);
        EXPECT_EQ (d.getProperty ("Destination").toString(), project->getDefaultMediaFolder (4).getFullPathName());

        // A typed archive name without an extension gets one, and its folder is remembered.
        d.setProperty ("Export Type", "Export as a single Fervaline Archive file");
        d.setProperty ("Destination", out.getChildFile ("mine").getFullPathName());
        EXPECT_EQ (d.getDestinationFile(), out.getChildFile ("mine.fvlnarch"));
        EXPECT_EQ (GlobalFunctions::getSettingValue ({ "lastExportFolder", juce::String() }).toString(), out.getFullPathName());
    }

    // The remembered folder, and a taken name counted up.
    ASSERT_TRUE (out.getChildFile ("Song Archive 1.fvlnarch").replaceWithText ("taken"));
    ExportDialogue next (editItem, project, false);
    EXPECT_EQ (next.getDestinationFile(), out.getChildFile ("Song Archive 2.fvlnarch"));

    // A whole project: neither handles nor library files.
    ExportDialogue whole (nullptr, project, true);
    EXPECT_EQ (whole.getPropertySet().getNumComponents(), 3);
    EXPECT_TRUE (whole.getDestinationFile().getFileName().startsWith ("Demo Archive"));

    // Of 25 failed files (and blank or repeated entries) the first 20 are named.
    juce::StringArray failures { "", "  ", "file 0.wav" };

    // Makes 28 entries in all. Dropping the two blank ones and the second "file 0.wav" leaves 25
    // names, of which the message may list "file 0.wav" to "file 19.wav".
    for (int i = 0; i < 25; ++i)
        failures.add ("file " + juce::String (i) + ".wav");

    services.clearShownItems();
    ExportDialogue::showExportFailures (failures);
    const auto shown = lastWarning();
    EXPECT_TRUE (shown.startsWith ("Errors whilst exporting: The following files couldn't be copied successfully:\n\nfile 0.wav\nfile 1.wav\n")) << shown;
    EXPECT_TRUE (shown.endsWith ("\nfile 19.wav")) << shown;
    EXPECT_FALSE (shown.contains ("file 0.wav\nfile 0.wav"));

    services.clearShownItems();
    // With nothing but blank entries there is nothing to name, so no warning may appear at all.
    ExportDialogue::showExportFailures ({ "", " " });
    EXPECT_EQ (lastWarning(), "");

    EXPECT_EQ (ExportDialogue::getHandleSeconds (1), 0.01);
    EXPECT_EQ (ExportDialogue::getHandleSeconds (5), 5.0);
    EXPECT_EQ (ExportDialogue::getCompressionCode (4), (int) ArchiveFile::stored);
}

// Runs one table of refusals against the same folder. A case must return false, show exactly its
// warning and leave the names in out as they were; names say nothing about contents, so the old
// archive's text is compared after the loop.
TEST_F (ExportDialogueTest, DestinationsThatCannotTakeTheExportAreRefusedBeforeAnythingIsWritten)
{
    auto existing = out.getChildFile ("old.fvlnarch");
    ASSERT_TRUE (existing.replaceWithText ("the old archive"));
    auto readOnly = out.getChildFile ("locked.fvlnarch");
    ASSERT_TRUE (readOnly.replaceWithText ("locked"));
    ASSERT_TRUE (readOnly.setReadOnly (true));
    auto plainFile = out.getChildFile ("plain.txt");
    ASSERT_TRUE (plainFile.replaceWithText ("text"));
    auto lockedFolder = out.getChildFile ("lockedFolder");
    ASSERT_TRUE (lockedFolder.createDirectory());
    fervaline_test::ScopedUnwritableFolder locked (lockedFolder);
    ASSERT_TRUE (locked.isUnwritable());
    const bool root = ::geteuid() == 0;     // writes to a read-only file all the same

    // An answer of -1 means that no question is expected and none is queued. An empty warning goes
    // with the user's own refusal: the export still returns false, but there is no error to
    // report.
    struct Case { const char* name; juce::File destination; bool archive; bool wholeProject; int answer; const char* warning; };
    const Case cases[] =
    {
        { "a folder as archive", out, true, false, -1, "Couldn't create archive: Couldn't create an archive as the file you chose was a directory" },
        { "a read-only archive", readOnly, true, false, -1,
          "Couldn't create archive: Can't write to the destination file - it may be read-only or in use by another application." },
        { "overwrite declined", existing, true, false, 0, "" },
        { "write-protected folder", lockedFolder.getChildFile ("new.fvlnarch"), true, false, -1,
          "Couldn't export: Couldn't create a temporary directory." },
        { "a file as folder", plainFile, false, false, -1, "Couldn't export: Couldn't create the target directory" },
        { "the project's own folder", project->getDirectory(), false, true, -1,
          "Couldn't export: The destination directory to export a project to must be different from its source directory" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        services.clearShownItems();

        if (root && c.destination == readOnly)
            continue;

        if (c.answer >= 0)
            services.addAnswer (c.answer);

        // Listed just before the call, so that a temporary file or folder left by this very
        // refusal shows as a difference.
        const auto before = namesIn (out);
        EXPECT_FALSE (exportEditOrProject (nullptr, c.wholeProject ? nullptr : editItem.get(), *project, c.wholeProject, c.archive,
                                           c.destination, false, 0, true, true, 0.5));
        EXPECT_EQ (lastWarning(), c.warning);
        EXPECT_EQ (namesIn (out), before);
    }

    EXPECT_EQ (existing.loadFileAsString(), "the old archive");
    readOnly.setReadOnly (false);
}

TEST_F (ExportDialogueTest, AnEditArchiveReplacesTheOldOneWholeAndUnpacksAsAProject)
{
    auto archiveFile = out.getChildFile ("Song.fvlnarch");
    ASSERT_TRUE (archiveFile.replaceWithText ("the old archive"));

    services.clearShownItems();
    services.addAnswer (1);     // "Overwrite"
    ASSERT_TRUE (exportEdit (archiveFile));
    EXPECT_EQ (lastWarning(), "");

    // Only the archive is left beside it: no work folder, no temporary.
    EXPECT_EQ (namesIn (out), juce::StringArray { "Song.fvlnarch" });

    ArchiveFile archive (archiveFile);
    ASSERT_TRUE (archive.isValid());
    juce::StringArray stored;

    for (int i = 0; i < archive.getNumFiles(); ++i)
        stored.add (archive.getEntryFileName (i));

    // The archive carries a project file named after the Edit, not after the project "Demo" it
    // came from, and this is what lets it be unpacked as a project in its own right.
    EXPECT_TRUE (stored.contains ("Song.fervalineedit")) << stored.joinIntoString (", ");
    EXPECT_TRUE (stored.contains ("Song.fervaline")) << stored.joinIntoString (", ");

    // Unpacked by the project list, it is a project holding the Edit and the used second of the tone.
    UnpackHost host;
    // The host is global and UnpackHost is a local, so the old one is put back straight after the
    // unpack, before a failed ASSERT can leave the test with the global pointing at a destroyed
    // object.
    auto& previous = ProjectHost::get();
    ProjectHost::setInstance (&host);
    host.folderToChoose = out.getChildFile ("unpacked");
    auto* manager = ProjectManager::getInstance();
    manager->unpackArchiveFile (archiveFile, manager->getActiveProjectsFolder());
    ProjectHost::setInstance (&previous);

    auto unpacked = out.getChildFile ("unpacked").findChildFiles (juce::File::findFiles, true, "*.fervaline");
    ASSERT_EQ (unpacked.size(), 1);
    Project copy (unpacked[0]);
    ASSERT_TRUE (copy.isValid());
    EXPECT_NE (copy.getProjectId(), project->getProjectId());
    EXPECT_EQ (copy.getProjectItemAt (0)->getName(), "Song");
    EXPECT_EQ (copy.getProjectItemAt (0)->getItemDescription(), "the song");

    auto tones = out.getChildFile ("unpacked").findChildFiles (juce::File::findFiles, true, "tone*.wav");
    ASSERT_EQ (tones.size(), 1);
    int exitCode = -1;
    // The clip uses 1 s to 2 s of the tone, and the 0.5 s handle is added on both sides, giving
    // 0.5 s to 2.5 s: 2.0 s in place of the source's 3. If soxi prints no number, the text reads
    // as 0 and the check fails.
    EXPECT_NEAR (fervaline_test::runProgram ({ "soxi", "-D", tones[0].getFullPathName() }, exitCode).getDoubleValue(), 2.0, 0.01);
}

// What brings the question is a file in the destination, not the folder's existence or a
// sub-folder in it. The same folder serves for the refusal and then the consent, so the second
// export starts from what the first left alone.
TEST_F (ExportDialogueTest, AFolderExportAsksBeforeWritingAmongTheUsersFiles)
{
    // Only a sub-folder: no question.
    auto onlySub = out.getChildFile ("onlySub");
    ASSERT_TRUE (onlySub.getChildFile ("inner").createDirectory());
    services.clearShownItems();
    ASSERT_TRUE (exportEdit (onlySub, false));
    EXPECT_TRUE (onlySub.getChildFile ("Song.fervalineedit").existsAsFile());

    bool asked = false;

    for (auto& shown : services.getShownItems())
        asked = asked || shown.kind == "okCancel";

    EXPECT_FALSE (asked);

    // A user's file: the question, and a Cancel writes nothing.
    auto withFile = out.getChildFile ("withFile");
    ASSERT_TRUE (withFile.createDirectory());
    ASSERT_TRUE (withFile.getChildFile ("notes.txt").replaceWithText ("mine"));
    services.clearShownItems();
    services.addAnswer (0);
    EXPECT_FALSE (exportEdit (withFile, false));
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().title, "Export");
    EXPECT_EQ (namesIn (withFile), juce::StringArray { "notes.txt" });

    // Yes: the export goes in beside the user's file, which stays.
    services.addAnswer (1);
    EXPECT_TRUE (exportEdit (withFile, false));
    EXPECT_EQ (withFile.getChildFile ("notes.txt").loadFileAsString(), "mine");
    EXPECT_EQ (withFile.findChildFiles (juce::File::findFiles, false, "*.fervaline").size(), 1);
    EXPECT_TRUE (withFile.getChildFile ("tone.wav").existsAsFile());
}

TEST_F (ExportDialogueTest, ThePanelsButtonsOpenTheDialoguesForTheirItems)
{
    // The export dialogue runs modally: a message posted before the click reads and closes it.
    const auto openedBy = [&] (std::function<void()> click)
    {
        juce::String seen;
        juce::MessageManager::callAsync ([&seen]
        {
            if (auto* d = dynamic_cast<ExportDialogue*> (juce::Component::getCurrentlyModalComponent()))
            {
                seen = d->getDestinationFile().getFileName();
                // Ends the modal loop that click() is waiting in; click() then returns with seen
                // filled. If another component were modal, seen would stay empty and the
                // comparison would fail.
                d->exitModalState (0);
            }
        });
        click();
        return seen;
    };

    EXPECT_EQ (openedBy ([&] { ProjectItemSelectableClass().setProperty ({ { editItem.get() }, PropertyId ("Archive Edit"), {}, {} }); }),
               "Song Archive 1.fvlnarch");
    EXPECT_EQ (openedBy ([&] { ProjectSelectableClass().setProperty ({ { project.get() }, PropertyId ("Create Archive..."), {}, {} }); }),
               "Demo Archive 1.fvlnarch");
    EXPECT_EQ (ProjectItemSelectableClass().getProperty ({ { editItem.get() }, PropertyId ("Archive Edit") }).toString(), "Archive Edit...");

    // Only an Edit item has an export of its own.
    auto wave = project->getProjectItemAt (1);
    ASSERT_EQ (wave->getType(), "wave");
    EXPECT_FALSE (showExportDialogueForEditItem (*wave));

    // The editor menu's "Basic editing operations..." (item 3) opens the operations dialogue.
    services.addAnswer (3);
    ProjectItemSelectableClass::showExternalAudioEditorMenu (*wave);
    // Unlike the export dialogue, this one is still open when the call returns, so it is looked up
    // as the current modal component and has to be closed by hand below.
    auto* opened = dynamic_cast<AudioFileOperationDialogue*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (opened, nullptr);
    EXPECT_EQ (opened->getSourceFile(), wave->getSourceFile());
    opened->closeButtonPressed();
}

TEST_F (ExportDialogueTest, AWholeProjectArchiveAndAnOpenEditsOwnStateAreWhatIsExported)
{
    // The whole project, as the project panel's "Create Archive..." sends it.
    auto whole = out.getChildFile ("Demo.fvlnarch");
    services.clearShownItems();
    ASSERT_TRUE (exportEditOrProject (nullptr, nullptr, *project, true, true, whole, false, 4, true, true, 1.0));
    EXPECT_EQ (lastWarning(), "");
    {
        ArchiveFile archive (whole);
        ASSERT_TRUE (archive.isValid());
        juce::StringArray names;

        for (int i = 0; i < archive.getNumFiles(); ++i)
            names.add (archive.getEntryFileName (i));

        // The project file keeps the project's own name here, where the archive of a single Edit
        // holds one named after the Edit.
        for (auto* name : { "Demo.fervaline", "Song.fervalineedit", "tone.wav" })
            EXPECT_TRUE (names.contains (name)) << names.joinIntoString (", ");
    }

    // An open Edit is written as it stands, not as its file last saved it (the template command).
    Edit edit (Edit::noPlayback, nullptr, 1, editItem->getID(), editItem->getSourceFile());
    juce::Array<Clip*> clips;

    for (auto* track : edit.getClipTracks())
        clips.addArray (track->getClips());

    ASSERT_EQ (clips.size(), 1);
    clips.getFirst()->removeFromParentTrack();

    auto folder = out.getChildFile ("fromOpenEdit");
    ASSERT_TRUE (exportEditOrProject (&edit, editItem.get(), *project, false, false, folder, false, 0, true, true, 0.01));
    EXPECT_FALSE (folder.getChildFile ("Song.fervalineedit").loadFileAsString().contains ("CLIP"));
    // The item's own file still has its clip: exporting an open Edit must not save it as a side
    // effect.
    EXPECT_TRUE (editItem->getSourceFile().loadFileAsString().contains ("CLIP"));
    // No clip in the open Edit uses the tone any more, so the choice of media to copy has to
    // follow the open state too, not the saved file.
    EXPECT_FALSE (folder.getChildFile ("tone.wav").exists());
}
