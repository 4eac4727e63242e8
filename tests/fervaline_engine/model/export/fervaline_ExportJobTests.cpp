/*
 * Runs ExportJob on a small Edit or a whole project and checks the files it writes, where the
 * clips then point, what an archive holds and what a stopped job reports. The fixture has SoX make
 * a 70 s tone in a source project, and the folder of a second, new project is the export target.
 * openEdit writes an Edit there as XML and loads it, run hands a job to the test services, and
 * soxi measures the resulting files. A job changes the Edit it is given, so a test that runs
 * several jobs on an Edit opens a fresh one before each.
 */
#include "../edit/fervaline_EditFileTestFixture.h"

#include <fervaline_engine/model/export/fervaline_ExportJob.h>
#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>

using namespace fervaline_engine;

namespace
{
    /** A listed source project holding a 70 s tone, and a new project in the export folder with
        the Edit to export. */
    class ExportJobTest  : public fervaline_test::EditFileTest
    {
    protected:
        // The projects are made after the base class has set up, and the source is saved with its
        // item listed before a job reads from it. A failed assertion here makes GoogleTest skip
        // the test body, so the tests use toneItem without checking it.
        void SetUp() override
        {
            EditFileTest::SetUp();
            sourceProject = makeListedProject ("Source");
            tone = sourceProject->getDirectory().getChildFile ("tone.wav");
            // One channel of 16 bits at 8000 Hz keeps the 70 s to about 1.1 MB. The length matters
            // to the tests: uses at 10 s and 60 s lie inside the tone, one at 100 s lies outside.
            ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "8000", "-c", "1", "-b", "16", tone.getFullPathName(), "synth", "70", "sine", "440" }));
            toneItem = sourceProject->createNewItem (tone, "wave", "tone", "a tone", 2, false);
            ASSERT_NE (toneItem, nullptr);
            ASSERT_TRUE (sourceProject->save());

            newProject = makeListedProject ("Export");
            target = newProject->getDirectory();
        }

        // Undoes SetUp backwards: the Edit goes before the item and projects its clips refer to,
        // and the base class comes last. Audio files are released once the fixture's Edit is gone.
        void TearDown() override
        {
            edit = nullptr;
            toneItem = nullptr;
            newProject = nullptr;
            sourceProject = nullptr;
            AudioFileManager::getInstance().releaseAllFiles();
            EditFileTest::TearDown();
        }

        // Output that is no number reads as 0, so a missing or unreadable file fails the length
        // checks, which expect 1 s or more.
        static double secondsOf (const juce::File& f)
        {
            int exitCode = -1;
            return fervaline_test::runProgram ({ "soxi", "-D", f.getFullPathName() }, exitCode).trim().getDoubleValue();
        }

        /** The Edit in the export folder, its clips given as XML ("$tone" is the tone's item). */
        void openEdit (const juce::String& clips)
        {
            auto editFile = target.getChildFile ("Song.fervalineedit");
            // The marker at 4 s is in every Edit, so a test can tell an export without clips from
            // one that loses the markers too.
            editFile.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\">" + clips.replace ("$tone", toneItem->getID().toString())
                                      + "</TRACK><MARKERTRACK mediaId=\"1/5\" trackType=\"0\">"
                                        "<CLIP type=\"marker\" name=\"Verse\" start=\"4\" length=\"1\" mediaId=\"1/6\"/>"
                                        "</MARKERTRACK></EDIT>");
            auto editItem = newProject->createNewItem (editFile, "edit", "Song", {}, 1, false);
            // Assigning the new Edit alone would build it while the old one still existed, with
            // both open on the same file. The reset ends the old one first.
            edit = nullptr;
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, editItem->getID(), editFile);
        }

        // Lists the wave clips of the first audio track, in the track's order, and skips clips of
        // other kinds. The pointers belong to the Edit, so they must be fetched again after
        // openEdit.
        juce::Array<AudioClipBase*> audioClips() const
        {
            juce::Array<AudioClipBase*> clips;

            for (auto* c : collectAudioTracks (*edit)[0]->getClips())
                if (auto* a = dynamic_cast<AudioClipBase*> (c))
                    clips.add (a);

            return clips;
        }

        bool run (ExportJob& job)
        {
            return services.runTaskWithProgressBar (job);
        }

        // Searches subfolders too but returns bare names. Sorting makes the list comparable with a
        // fixed one: "tone.wav" comes before "tone_1.wav" because '.' sorts before '_'.
        juce::StringArray filesInTarget (const juce::String& pattern = "*.wav") const
        {
            juce::StringArray names;

            for (auto& f : target.findChildFiles (juce::File::findFiles, true, pattern))
                names.add (f.getFileName());

            names.sort (false);
            return names;
        }

        Project::Ptr sourceProject, newProject;
        juce::File tone, target;
        ProjectItem::Ptr toneItem;
        // Jobs get a raw pointer to it, so it has to outlive them.
        std::unique_ptr<Edit> edit;
    };
}

//==============================================================================
TEST_F (ExportJobTest, EditExportsCopyTheUsedSectionsWithHandles)
{
    struct Case
    {
        const char* name;
        const char* clips;
        ExportJob::Options options;
        juce::StringArray expectedFiles;
        juce::Array<double> expectedSeconds;
        juce::Array<double> expectedOffsets;   // of the clips, in their order
    };

    // A clip starts on the timeline at the same second as its offset into the tone, so the order
    // on the track is also the order in the source.
    const auto clip = [] (const char* name, double offset, double length)
    {
        return juce::String ("<CLIP type=\"wave\" name=\"") + name + "\" start=\"" + juce::String (offset) + "\" length=\""
                 + juce::String (length) + "\" offset=\"" + juce::String (offset) + "\" source=\"$tone\"/>";
    };

    // With 1 s handles, uses of 10 to 12 s and 60 to 61 s become sections of 9 to 13 s and 59 to
    // 62 s: files of 4 s and 3 s, each clip starting 1 s in. Uses of 10 to 12 s and 11 to 14 s
    // widen to 9 to 13 s and 10 to 15 s, which meet and become one 6 s file from 9 s, with offsets
    // 10 - 9 = 1 and 11 - 9 = 2. A whole file keeps offsets 10 and 60.
    const Case cases[] =
    {
        { "apart", nullptr, { .handleLength = 1.0 }, { "tone.wav", "tone_1.wav" }, { 4.0, 3.0 }, { 1.0, 1.0 } },
        { "overlapping", nullptr, { .handleLength = 1.0 }, { "tone.wav" }, { 6.0 }, { 1.0, 2.0 } },
        { "whole", nullptr, { .handleLength = 1.0, .keepWholeFiles = true }, { "tone.wav" }, { 70.0 }, { 10.0, 60.0 } },
    };

    // Matches cases index by index. The first and last use the same clips, so only keepWholeFiles
    // accounts for their different results.
    const juce::String clipsOf[] = { clip ("a", 10, 2) + clip ("b", 60, 1),
                                     clip ("a", 10, 2) + clip ("b", 11, 3),
                                     clip ("a", 10, 2) + clip ("b", 60, 1) };

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        auto& c = cases[i];
        SCOPED_TRACE (c.name);

        // Copies from the case before would be counted by filesInTarget: a leftover "tone_1.wav"
        // would fail the overlapping case, which expects a single file.
        for (auto& f : target.findChildFiles (juce::File::findFiles, false, "*.wav"))
            f.deleteFile();

        openEdit (clipsOf[i]);
        juce::Array<juce::File> files;
        juce::StringArray failures;
        ExportJob job (edit.get(), target, newProject, nullptr, nullptr, c.options, files, failures);
        EXPECT_TRUE (run (job));
        EXPECT_EQ (job.getProgress(), 1.0f);
        EXPECT_TRUE (failures.isEmpty()) << failures.joinIntoString (", ");

        ASSERT_EQ (filesInTarget(), c.expectedFiles);

        // The tolerance of 0.01 s is 80 samples at 8000 Hz, far less than a missing handle would
        // take off.
        for (int f = 0; f < c.expectedFiles.size(); ++f)
            EXPECT_NEAR (secondsOf (target.getChildFile (c.expectedFiles[f])), c.expectedSeconds[f], 0.01) << c.expectedFiles[f];

        // A file kept whole has to be an exact copy, not audio written anew.
        if (juce::String (c.name) == "whole")
            EXPECT_EQ (bytesOf (tone), bytesOf (target.getChildFile ("tone.wav")));

        // Every clip now plays the copy, from as far into it as the section started later.
        auto clips = audioClips();
        // Has to stop the test on a mismatch, since juce::Array returns null for an index past its
        // end and the loop dereferences each entry.
        ASSERT_EQ (clips.size(), 2);

        for (int k = 0; k < 2; ++k)
        {
            // The lookup goes through newProject, so the clip's source has to be an item of the
            // export, with the name and description of the original.
            auto item = newProject->getProjectItemForID (clips[k]->getSourceID());
            ASSERT_NE (item, nullptr) << k;
            EXPECT_EQ (item->getName(), "tone");
            EXPECT_EQ (item->getItemDescription(), "a tone");
            EXPECT_NEAR (clips[k]->getOffset(), c.expectedOffsets[k], 1.0e-6) << k;
        }

        // The Edit was saved and is the new project's first item.
        EXPECT_EQ (newProject->getItemIDAt (0), edit->getProjectItemID());
        // Reads the file from disk, so it shows that the Edit was saved after its clips got their
        // new sources.
        EXPECT_TRUE (edit->getFile().loadFileAsString().contains (clips[0]->getSourceID().toString()));
    }
}

// Exports the same clip three times with different options. By default library media is not copied
// and the clip keeps its source and offset; with clips left out nothing is copied; with library
// media included the clip moves to a copy.
TEST_F (ExportJobTest, LibraryMediaAndClipsStayAsTheOptionsSay)
{
    // The source project moves into the library folder.
    auto* pm = ProjectManager::getInstance();
    // The file is noted before the project is removed, because the same file is then listed again
    // under the library folder. The tone's ID is kept to tell later whether a clip still has its
    // old source.
    auto sourceFile = sourceProject->getFile();
    auto toneID = toneItem->getID();
    pm->removeProject (sourceFile);
    ASSERT_NE (pm->addProjectToFolder (sourceFile, true, -1, pm->getLibraryProjectsFolder()), nullptr);

    {
        openEdit ("<CLIP type=\"wave\" name=\"a\" start=\"0\" length=\"2\" offset=\"10\" source=\"$tone\"/>");
        juce::Array<juce::File> files;
        juce::StringArray failures;
        ExportJob job (edit.get(), target, newProject, nullptr, nullptr, { .handleLength = 1.0 }, files, failures);
        run (job);

        EXPECT_TRUE (filesInTarget().isEmpty());
        ASSERT_EQ (audioClips().size(), 1);
        EXPECT_EQ (audioClips()[0]->getSourceID(), toneID);
        EXPECT_NEAR (audioClips()[0]->getOffset(), 10.0, 1.0e-9);
    }

    {
        openEdit ("<CLIP type=\"wave\" name=\"a\" start=\"0\" length=\"2\" offset=\"10\" source=\"$tone\"/>");
        juce::Array<juce::File> files;
        juce::StringArray failures;
        ExportJob job (edit.get(), target, newProject, nullptr, nullptr,
                       { .handleLength = 1.0, .includeLibraryMedia = true, .includeClips = false }, files, failures);
        run (job);

        // Without clips nothing is used, and only the marker is left.
        EXPECT_TRUE (filesInTarget().isEmpty());
        EXPECT_TRUE (audioClips().isEmpty());
        // Counts across every clip track, so a wave clip left anywhere shows up in others, while
        // the marker is found on its own track.
        int markers = 0, others = 0;

        for (auto* track : edit->getClipTracks())
            for (auto* c : track->getClips())
                ++(c->type == TrackItem::Type::marker ? markers : others);

        EXPECT_EQ (markers, 1);
        EXPECT_EQ (others, 0);
    }

    {
        openEdit ("<CLIP type=\"wave\" name=\"a\" start=\"0\" length=\"2\" offset=\"10\" source=\"$tone\"/>");
        juce::Array<juce::File> files;
        juce::StringArray failures;
        ExportJob job (edit.get(), target, newProject, nullptr, nullptr,
                       { .handleLength = 1.0, .includeLibraryMedia = true }, files, failures);
        run (job);
        EXPECT_EQ (filesInTarget(), juce::StringArray ({ "tone.wav" }));
        EXPECT_NE (audioClips()[0]->getSourceID(), toneID);
    }
}

TEST_F (ExportJobTest, ArchivingPacksTheFolderAndACancelSaysWhatToDelete)
{
    openEdit ("<CLIP type=\"wave\" name=\"a\" start=\"0\" length=\"2\" offset=\"10\" source=\"$tone\"/>");
    auto archiveFile = folder.getChildFile ("out.fvlnarch");

    {
        // The scope destroys this ArchiveFile before the same file is opened again below, so the
        // second reading depends on what reached the disk.
        ArchiveFile archive (archiveFile);
        juce::Array<juce::File> files;
        juce::StringArray failures;
        ExportJob job (edit.get(), target, newProject, nullptr, &archive,
                       { .handleLength = 1.0, .audioCompression = ArchiveFile::lossless }, files, failures);

        // Progress runs to a half while copying and on to one while archiving.
        juce::Array<float> seen;
        std::atomic<bool> running { true };
        // Samples the progress about once a millisecond while the job runs. The array has no lock:
        // the watcher alone touches it until the join, after which this thread reads it.
        std::thread watcher ([&] { while (running) { seen.add (job.getProgress()); juce::Thread::sleep (1); } });
        // Must not be an ASSERT: returning here would destroy a std::thread that has not been
        // joined, which terminates the program.
        EXPECT_TRUE (run (job));
        running = false;
        watcher.join();

        EXPECT_TRUE (failures.isEmpty()) << failures.joinIntoString (", ");
        // A finished archive job lists just the folder it packed; the cancelled one below lists
        // its archive as well.
        EXPECT_EQ (files, juce::Array<juce::File> { target });
        EXPECT_EQ (job.getProgress(), 1.0f);

        // Equal neighbours are allowed, since the watcher can read twice between two steps of the
        // job.
        for (int i = 1; i < seen.size(); ++i)
            EXPECT_GE (seen[i], seen[i - 1]);

        juce::StringArray stored;

        for (int i = 0; i < archive.getNumFiles(); ++i)
            stored.add (archive.getStoredName (i));

        // The project and Edit files are stored with "gz" in place of their own extension, and
        // lossless compression turns tone.wav into tone.flac.
        for (auto* name : { "Export.gz", "Song.gz", "tone.flac" })
            EXPECT_TRUE (stored.contains (name)) << stored.joinIntoString (", ");
    }

    ArchiveFile reread (archiveFile);
    EXPECT_GE (reread.getNumFiles(), 3);

    // A job stopped before it starts leaves the archive and the folder to delete, and no failures.
    ArchiveFile second (folder.getChildFile ("cancelled.fvlnarch"));
    juce::Array<juce::File> files;
    // The old entry shows that the job clears the list it is given, even when it stops at once.
    juce::StringArray failures { "stale" };
    ExportJob job (edit.get(), target, newProject, nullptr, &second, { .handleLength = 1.0 }, files, failures);
    // The stop is requested first and runJob is then called directly on this thread, so the job
    // finds the request already there when it begins.
    job.signalJobShouldExit();
    job.runJob();
    EXPECT_EQ (files, juce::Array<juce::File> ({ second.getFile(), target }));
    EXPECT_TRUE (failures.isEmpty());
}

TEST_F (ExportJobTest, ProjectExportsRenumberTheCopyAndWarnOnceWhenTheDiskIsLow)
{
    auto second = sourceProject->getDirectory().getChildFile ("second.wav");
    ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "8000", "-c", "1", "-b", "16", second.getFullPathName(), "synth", "1", "sine", "220" }));
    sourceProject->createNewItem (second, "wave", "second", {}, 2, false);
    ASSERT_TRUE (sourceProject->save());

    auto exportFolder = folder.getChildFile ("projectExport");
    exportFolder.createDirectory();
    juce::Array<juce::File> files;
    juce::StringArray failures;
    // With no Edit and no new project, the job exports the project given as its fourth argument,
    // copying that project's files into the folder.
    ExportJob job (nullptr, exportFolder, nullptr, sourceProject, nullptr, { .includeLibraryMedia = true }, files, failures);

    int asked = 0;
    // Claims 1 << 20 bytes free, 1,048,576, which is less than the 1,120,000 bytes of samples in
    // the tone. The first answer therefore brings the warning, yet the export goes on and
    // succeeds.
    job.setFreeSpaceFunction ([&] (const juce::File&) { ++asked; return (juce::int64) 1 << 20; });
    EXPECT_TRUE (run (job));
    // The warning need not be shown by the time the job returns, so messages are pumped until it
    // is the latest item.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! services.getShownItems().empty()
                                                           && services.getShownItems().back().kind == "warning"; }));
    EXPECT_TRUE (failures.isEmpty()) << failures.joinIntoString (", ");

    int warnings = 0;

    for (auto& shown : services.getShownItems())
        if (shown.kind == "warning")
        {
            ++warnings;
            EXPECT_EQ (shown.title, "Exporting");
            EXPECT_EQ (shown.text, "Disk space is critically low!\n\nNot all files may be exported correctly.");
        }

    EXPECT_EQ (warnings, 1);
    EXPECT_EQ (asked, 1);    // asked until it warned once

    // The copies are there and the copied project has a number of its own.
    EXPECT_TRUE (exportFolder.getChildFile ("tone.wav").existsAsFile());
    EXPECT_TRUE (exportFolder.getChildFile ("second.wav").existsAsFile());
    // Opens the written project file itself, which should list the tone and second.wav.
    Project copy (exportFolder.getChildFile ("Source.fervaline"));
    ASSERT_TRUE (copy.isValid());
    EXPECT_NE (copy.getProjectId(), sourceProject->getProjectId());
    EXPECT_EQ (copy.getNumItems(), 2);
}

TEST_F (ExportJobTest, AUseOutsideItsItemEndsUpPointingAtNoItem)
{
    // The tone is 70 s long: a use from 100 s has an empty section; the one at 5 s is copied.
    openEdit ("<CLIP type=\"wave\" name=\"a\" start=\"0\" length=\"1\" offset=\"100\" source=\"$tone\"/>"
              "<CLIP type=\"wave\" name=\"b\" start=\"2\" length=\"1\" offset=\"5\" source=\"$tone\"/>");
    juce::Array<juce::File> files;
    juce::StringArray failures;
    // The default options add no handles, so clip b's section runs from 5 to 6 s and its file
    // lasts 1 s.
    ExportJob job (edit.get(), target, newProject, nullptr, nullptr, {}, files, failures);
    EXPECT_TRUE (run (job));

    auto clips = audioClips();
    ASSERT_EQ (clips.size(), 2);
    // A section that starts after the tone's end yields no file, and its clip gets an invalid
    // source ID instead of keeping the old one. The job still succeeds, and clip b is exported as
    // usual.
    EXPECT_FALSE (clips[0]->getSourceID().isValid());
    EXPECT_NE (newProject->getProjectItemForID (clips[1]->getSourceID()), nullptr);
    EXPECT_EQ (filesInTarget(), juce::StringArray ({ "tone.wav" }));
    EXPECT_NEAR (secondsOf (target.getChildFile ("tone.wav")), 1.0, 0.01);
}

TEST_F (ExportJobTest, AStoppedFolderExportListsOnlyTheFilesItWrote)
{
    auto second = sourceProject->getDirectory().getChildFile ("second.wav");
    ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "8000", "-c", "1", "-b", "16", second.getFullPathName(), "synth", "1", "sine", "220" }));
    sourceProject->createNewItem (second, "wave", "second", {}, 2, false);
    ASSERT_TRUE (sourceProject->save());

    // The user's own files, there before the export.
    auto exportFolder = folder.getChildFile ("projectExport");
    // Creating "sub" creates exportFolder above it too.
    ASSERT_TRUE (exportFolder.getChildFile ("sub").createDirectory());
    // One of the two is a .wav in a subfolder, so a job that listed whatever it found in the
    // folder, or every audio file there, would fail the comparison below.
    auto notes = exportFolder.getChildFile ("notes.txt"), kept = exportFolder.getChildFile ("sub/kept.wav");
    ASSERT_TRUE (notes.replaceWithText ("mine"));
    ASSERT_TRUE (kept.replaceWithText ("mine too"));

    juce::Array<juce::File> files;
    juce::StringArray failures { "stale" };
    ExportJob job (nullptr, exportFolder, nullptr, sourceProject, nullptr, { .includeLibraryMedia = true }, files, failures);

    // Stopped while the first item is copied.
    job.setFreeSpaceFunction ([&] (const juce::File&) { job.signalJobShouldExit(); return (juce::int64) 1 << 40; });
    // The free space function serves as a hook that requests the stop from inside the job. Its
    // answer of 1 << 40 bytes, 1 TiB, keeps low disk space out of the test. The cast comes before
    // the shift because 40 places do not fit in a 32-bit int.
    run (job);

    // The order of the list is not under test here, so both sides are sorted. The project file and
    // the tone, whose copying was under way at the stop, both belong in it.
    files.sort();
    juce::Array<juce::File> expected { exportFolder.getChildFile ("Source.fervaline"), exportFolder.getChildFile ("tone.wav") };
    expected.sort();
    EXPECT_EQ (files, expected);
    EXPECT_TRUE (failures.isEmpty());
    EXPECT_FALSE (exportFolder.getChildFile ("second.wav").exists());
    EXPECT_TRUE (notes.existsAsFile());
    EXPECT_TRUE (kept.existsAsFile());
}
