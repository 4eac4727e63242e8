/*
 * Exercises bringing files into a project: when a file is copied, which kinds are taken, what a
 * cancel keeps and how often the project is saved. Real files are written outside the project,
 * answers and chosen files are queued in services, and an import function fills an ImportResults
 * list. The outcome is read from that list, the project's Imported folder and the items shown to
 * the user. The import mode and the hard disk check live outside the fixture and steer whether a
 * question is asked.
 */
#include "../support/WindowTest.h"
#include "ui/workspace/FileImport.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

using namespace fervaline_engine;

namespace
{
    //==============================================================================
    /** Counts the times a file is written whole: written in place or renamed over (the way a
        project saves). Read from the kernel, so it sees every write whoever makes it. */
    class FileWriteCounter
    {
    public:
        // Watches the parent folder, not the file: a save that renames a new file over the old one
        // replaces the file, and a watch on the file itself would stay with the replaced one. Has
        // to be constructed before the writes it is to count.
        explicit FileWriteCounter (const juce::File& f)
            : name (f.getFileName()), fd (inotify_init1 (IN_NONBLOCK))
        {
            if (fd >= 0)
                inotify_add_watch (fd, f.getParentDirectory().getFullPathName().toRawUTF8(), IN_MOVED_TO | IN_CLOSE_WRITE);
        }

        ~FileWriteCounter()     { if (fd >= 0) close (fd); }

        bool isWatching() const { return fd >= 0; }

        // Empties the kernel's queue, which has held the events since construction. The descriptor
        // is non-blocking, so read() returns -1 once nothing is left and the loop ends. The total
        // is kept in a member, so a later call adds to it and does not start again at zero.
        int count()
        {
            // Aligned because events are read through a cast pointer. read() hands over whole
            // events only, so none is split between two rounds.
            alignas (inotify_event) char buffer[8192];

            for (;;)
            {
                auto n = read (fd, buffer, sizeof (buffer));

                if (n <= 0)
                    break;

                for (char* p = buffer; p < buffer + n;)
                {
                    auto* e = reinterpret_cast<inotify_event*> (p);

                    // An event about the folder itself has no name, and those of other files in it
                    // are passed over, such as a temporary file written before its rename.
                    if (e->len > 0 && name == juce::String::fromUTF8 (e->name))
                        ++writes;

                    // Events vary in size, as len counts the name with its padding. For
                    // "Song.fervaline" that is 14 characters and a null, padded to 16, so the step
                    // is 16 + 16 = 32 bytes.
                    p += sizeof (inotify_event) + e->len;
                }
            }

            return writes;
        }

    private:
        juce::String name;
        int fd = -1, writes = 0;
    };

    //==============================================================================
    /** A listed project "Song" in a folder of its own, and a place outside it for the files
        a user brings in. */
    class FileImportTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            auto folder = appDataFolder.getChildFile ("Song");
            folder.createDirectory();
            auto* projects = ProjectManager::getInstance();
            project = projects->createProjectFile (folder.getChildFile ("Song.fervaline"), projects->getActiveProjectsFolder());
            ASSERT_NE (project, nullptr);
            ASSERT_TRUE (fervaline_test::deliverPendingMessages());
            outside = appDataFolder.getChildFile ("outside");
            outside.createDirectory();
            setHardDiskCheck (nullptr);
        }

        void TearDown() override
        {
            // A test's check can be a lambda that refers to the fixture, so it must be gone before
            // the fixture is.
            setHardDiskCheck (nullptr);
            project = nullptr;
            ProjectManager::resetForTests();
            WindowTest::TearDown();
        }

        static juce::File writeWav (const juce::File& file, int numSamples = 4410)
        {
            file.getParentDirectory().createDirectory();
            // FileOutputStream opens an existing file at its end, so without the delete a second
            // call would append to the old file.
            file.deleteFile();
            juce::WavAudioFormat wav;
            // The writer owns the stream and finishes the file when it is destroyed on return, so
            // the caller gets a complete WAV. The default 4410 samples last 0.1 s.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));

            if (writer != nullptr)
            {
                juce::AudioBuffer<float> silence (1, numSamples);
                silence.clear();
                writer->writeFromAudioSampleBuffer (silence, 0, numSamples);
            }

            return file;
        }

        /** A one-note MIDI file written by python3-mido, an outside writer; false without it. */
        static bool writeMidi (const juce::File& file)
        {
            auto script = "import mido\n"
                          "f = mido.MidiFile(ticks_per_beat=480)\n"
                          "t = mido.MidiTrack(); f.tracks.append(t)\n"
                          "t.append(mido.Message('note_on', note=60, velocity=100, time=0))\n"
                          "t.append(mido.Message('note_off', note=60, velocity=0, time=480))\n"
                          "f.save('" + file.getFullPathName() + "')\n";

            juce::ChildProcess python;
            // Takes the file's presence as proof of success, since Python also finishes, without
            // writing it, when the mido import fails.
            return python.start (juce::StringArray { "/usr/bin/python3", "-c", script })
                     && python.waitForProcessToFinish (20000) && file.existsAsFile();
        }

        juce::File importedFolder()     { return project->getDirectory().getChildFile ("Imported"); }

        /** The names of the files in the project's "Imported" folder, sorted. */
        juce::StringArray importedFiles()
        {
            juce::StringArray names;

            for (auto& f : importedFolder().findChildFiles (juce::File::findFiles, false))
                names.add (f.getFileName());

            names.sort (false);
            return names;
        }

        int countShown (const juce::String& kind)
        {
            int n = 0;

            for (auto& item : services.getShownItems())
                if (item.kind == kind)
                    ++n;

            return n;
        }

        // As the tests use it, 0 asks for each file, 1 copies without asking and 2 never copies,
        // except that a file on a network or removable drive still brings a question.
        void setImportMode (int mode)
        {
            GlobalFunctions::setUserSetting (SettingKeys::projectImportMode, mode);
        }

        int importMode()
        {
            return GlobalFunctions::getUserSetting (SettingKeys::projectImportMode).toString().getIntValue();
        }

        Project::Ptr project;
        juce::File outside;
    };

    // The copy question's queued answers: the button (1 Make Copy, 2 Don't Copy, 0 Cancel) plus
    // the toggles ticked.
    constexpr int makeCopy = 1, dontCopy = 2, cancel = 0, applyToAll = 10, remember = 20;
}

//==============================================================================
TEST_F (FileImportTest, TheCopyDecisionFollowsTheModeTheFilesPlaceAndTheAnswers)
{
    struct Case
    {
        const char* name;
        int mode;
        juce::StringArray files;        // "out:" a file outside the project, "in:" one inside
        // One for each question, in order. The units are the button and the tens the toggles: 11
        // is Make Copy applied to all, 20 is Cancel with Remember my Choice.
        std::vector<int> answers;
        int questions;                  // copy questions shown
        juce::StringArray copied;       // what the Imported folder holds afterwards
        int items, modeAfter;
    };

    // Applying to all settles the rest of this import only, so the mode stays 0; remembering
    // changes the setting as well. Answer 21 gives one question, two copies and mode 1. Answer 20
    // imports nothing, yet still leaves mode 2.
    const Case cases[] =
    {
        { "ask each file",                      0, { "out:a", "out:b" }, { makeCopy, dontCopy },   2, { "a.wav" },          2, 0 },
        { "Make Copy applied to all",           0, { "out:a", "out:b" }, { makeCopy + applyToAll }, 1, { "a.wav", "b.wav" }, 2, 0 },
        { "Don't Copy applied to all",          0, { "out:a", "out:b" }, { dontCopy + applyToAll }, 1, {},                  2, 0 },
        { "files inside are never asked",       0, { "in:a", "in:b" },   {},                        0, {},                  2, 0 },
        { "the copy flag skips files inside",   0, { "out:a", "in:b" },  { makeCopy + applyToAll }, 1, { "a.wav" },          2, 0 },
        { "mode 1 copies without asking",       1, { "out:a", "out:b" }, {},                        0, { "a.wav", "b.wav" }, 2, 1 },
        { "mode 2 never copies",                2, { "out:a", "out:b" }, {},                        0, {},                  2, 2 },
        { "Remember my Choice with Make Copy",  0, { "out:a", "out:b" }, { makeCopy + remember },   1, { "a.wav", "b.wav" }, 2, 1 },
        { "Remember my Choice with Cancel",     0, { "out:a", "out:b" }, { cancel + remember },     1, {},                  0, 2 },
        { "Cancel keeps the earlier items",     0, { "out:a", "out:b" }, { makeCopy, cancel },     2, { "a.wav" },          1, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        services.clearShownItems();
        // The cases share one project, so copies left by the case before would be listed again and
        // could force numbered names on the new ones.
        importedFolder().deleteRecursively();
        setImportMode (c.mode);

        juce::Array<juce::File> files;

        for (auto& f : c.files)
        {
            auto folder = f.startsWith ("in:") ? project->getDirectory().getChildFile ("takes") : outside;
            // The case name goes into the path, so no case meets a file that an earlier one has
            // already brought into the shared project. For "mode 1 copies without asking" the
            // folder is "modecopieswithoutasking".
            files.add (writeWav (folder.getChildFile (juce::String (c.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz")
                                                        + "/" + f.fromFirstOccurrenceOf (":", false, false) + ".wav")));
        }

        for (auto a : c.answers)
            services.addAnswer (a);

        ImportResults results;
        importFilesIntoProject (*project, files, results, false);

        EXPECT_EQ (countShown ("yesNoCancelToggles"), c.questions);
        EXPECT_EQ (importedFiles().joinIntoString (","), c.copied.joinIntoString (","));
        // Has to hold before the loop below pairs results[i] with files[i]. That pairing works
        // because a Cancel ends the import, so the files left out are the last ones.
        ASSERT_EQ (results.size(), c.items);
        EXPECT_EQ (importMode(), c.modeAfter);

        // Each item names the file in use: the copy when one was made, else the file itself.
        for (int i = 0; i < results.size(); ++i)
        {
            auto inUse = results[i]->getSourceFile();
            EXPECT_EQ (inUse.isAChildOf (importedFolder()), c.copied.contains (files[i].getFileName()));
            EXPECT_EQ (inUse.getFileName(), files[i].getFileName());
        }
    }
}

TEST_F (FileImportTest, AFileOnANetworkOrRemovableDriveIsOfferedALocalCopyEvenInNeverCopyMode)
{
    setImportMode (2);
    auto first = writeWav (outside.getChildFile ("stick/a/loop.wav"));
    auto second = writeWav (outside.getChildFile ("stick/b/loop.wav"));
    auto onDisk = writeWav (outside.getChildFile ("disk/loop.wav"));
    // True means a local hard disk. Whatever lies under "stick" plays the removable drive, so of
    // the three files only onDisk is left to mode 2.
    setHardDiskCheck ([&] (const juce::File& f) { return ! f.isAChildOf (outside.getChildFile ("stick")); });

    services.addAnswer (1);     // "Make local copy", twice
    services.addAnswer (1);
    ImportResults results;
    importFilesIntoProject (*project, { first, second, onDisk }, results, false);

    // The second copy of the same name gets a number in brackets; the file on the local disk
    // is used where it lies.
    EXPECT_EQ (countShown ("okCancel"), 2);
    ASSERT_EQ (results.size(), 3);
    EXPECT_EQ (importedFiles().joinIntoString (","), "loop(2).wav,loop.wav");
    EXPECT_EQ (results[2]->getSourceFile(), onDisk);
    EXPECT_TRUE (services.getShownItems().front().text.contains (first.getFullPathName()));
}

TEST_F (FileImportTest, AFolderImportMakesItemsOfAudioAndMidiOnlyAndSavesTheProjectOnce)
{
    auto folder = outside.getChildFile ("session");
    for (auto name : { "kick.wav", "snare.wav", "hat.wav", "deep/tom.wav" })
        writeWav (folder.getChildFile (name));

    folder.getChildFile ("notes.txt").replaceWithText ("not material");
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("deep/loop"), true));   // a link back up: a loop

    if (! writeMidi (folder.getChildFile ("riff.mid")))
        FERVALINE_SKIP_UNLESS_PROMISED ("python3-mido writes the MIDI file");

    setImportMode (1);
    // Made after the files exist and the project has been created, so it sees only what the import
    // causes.
    FileWriteCounter writes (project->getFile());
    ASSERT_TRUE (writes.isWatching());

    services.addFileAnswer (folder);
    services.addAnswer (1);     // search the sub-folders too
    ImportResults results;
    importDirectoryIntoProject (*project, results);
    // The save may come only after the import has returned, so messages are pumped until the
    // project has no unsaved change; the second delivery lets a further save happen before the
    // count.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! project->hasChanged(); }));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    juce::StringArray names;

    for (auto& item : results)
        names.add (item->getName() + ":" + item->getType());

    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "hat:wave,kick:wave,riff:midi,snare:wave,tom:wave");
    EXPECT_EQ (importedFiles().joinIntoString (","), "hat.wav,kick.wav,riff.mid,snare.wav,tom.wav") << "no copy of the text file";
    EXPECT_EQ (writes.count(), 1);

    for (auto& item : results)
        EXPECT_TRUE (item->getItemDescription().startsWith ("Imported from directory: " + folder.getFullPathName())) << item->getItemDescription();

    // The control: items made one at a time, each saved before the next, are counted apiece.
    FileWriteCounter oneByOne (project->getFile());

    for (auto name : { "a.wav", "b.wav" })
    {
        ImportBatch batch;
        ASSERT_NE (importFileIntoProject (*project, writeWav (outside.getChildFile (name)), true, batch), nullptr);
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! project->hasChanged(); }));
    }

    // Shows that the counter does see separate saves, so the 1 above means one save and not missed
    // ones.
    EXPECT_EQ (oneByOne.count(), 2);
}

TEST_F (FileImportTest, ACancelInTheMiddleOfAFolderKeepsTheItemsBeforeIt)
{
    auto folder = outside.getChildFile ("takes");
    for (auto name : { "1.wav", "2.wav", "3.wav" })
        writeWav (folder.getChildFile (name));

    services.addFileAnswer (folder);
    // The folder has no sub-folders, so no question about them comes first and this answer goes to
    // the first file's copy question.
    services.addAnswer (makeCopy);
    services.addAnswer (cancel);
    ImportResults results;
    importDirectoryIntoProject (*project, results);

    EXPECT_EQ (countShown ("yesNoCancelToggles"), 2);
    ASSERT_EQ (results.size(), 1);
    EXPECT_TRUE (results[0]->getSourceFile().isAChildOf (importedFolder()));
    EXPECT_EQ (importedFiles().size(), 1);
    // The kept item can be found in the project by the path of its copy, and is not merely present
    // in the results.
    EXPECT_EQ (project->getProjectItemForFile (results[0]->getSourceFile()), results[0]);
}

TEST_F (FileImportTest, WhatAFileBecomesFollowsItsContentsNotOnlyItsName)
{
    auto edit = [this] (const char* name, const char* text)
    {
        auto f = outside.getChildFile (name);
        f.replaceWithText (text);
        return f;
    };

    struct Case { juce::File file; const char* type; int category; };
    // A known extension is not enough: an Edit file needs an EDIT root tag, in capitals or small
    // letters, and a WAV file has to be one that an audio reader can open. So "other.fvlnedit"
    // with a PROJECT root and "noise.wav" with text inside get no kind, written here as an empty
    // type.
    const Case cases[] =
    {
        { writeWav (outside.getChildFile ("take.wav")),                             "wave", 5 },
        { edit ("song.fvlnedit", "<EDIT appVersion=\"1\"/>"),                       "edit", 1 },
        { edit ("lower.fervalineedit", "<edit/>"),                                  "edit", 1 },
        { edit ("other.fvlnedit", "<PROJECT/>"),                                    "",     0 },
        { edit ("broken.fvlnedit", "not xml at all"),                               "",     0 },
        { edit ("noise.wav", "RIFF but nothing a reader takes"),                    "",     0 },
        { edit ("notes.txt", "text"),                                               "",     0 },
        { outside.getChildFile ("missing.wav"),                                     "",     0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        auto kind = findImportedItemKind (c.file);
        EXPECT_EQ (kind.has_value() ? kind->type : juce::String(), c.type);

        if (kind.has_value())
            EXPECT_EQ (kind->category, c.category);
    }
}

TEST_F (FileImportTest, TheChooserImportNamesAFileItCantHandleAndGoesOn)
{
    // In mode 2 the good file stays where it lies, so the item can be compared with it directly
    // and no copy question comes up.
    setImportMode (2);
    auto bad = outside.getChildFile ("bad.wav");
    bad.replaceWithText ("not audio");
    auto good = writeWav (outside.getChildFile ("good.wav"));

    services.addFileAnswer (bad);
    services.addFileAnswer (good);
    ImportResults results;
    importFilesWithChooser (*project, results);

    ASSERT_EQ (results.size(), 1);
    EXPECT_EQ (results[0]->getSourceFile(), good);
    EXPECT_EQ (countShown ("warning"), 1);
    EXPECT_EQ (services.getShownItems().back().kind, "warning");
    EXPECT_EQ (GlobalFunctions::getLastPath ("importFile"), good);

    bool sawMessage = false;

    for (auto& item : services.getShownItems())
        sawMessage = sawMessage || item.text == "Couldn't handle this file format";

    EXPECT_TRUE (sawMessage);
}

TEST_F (FileImportTest, AReadOnlyProjectTakesNothingAndCopiesNothing)
{
    // A project file without write permission opens read-only.
    auto folder = appDataFolder.getChildFile ("Locked");
    folder.createDirectory();
    auto* projects = ProjectManager::getInstance();
    auto locked = projects->createProjectFile (folder.getChildFile ("Locked.fervaline"), projects->getActiveProjectsFolder());
    ASSERT_NE (locked, nullptr);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    auto file = locked->getFile();
    // The listed, writable project is removed and released before the permission changes, so that
    // the new Project below reads the file afresh.
    projects->removeProject (file);
    locked = nullptr;
    ASSERT_TRUE (file.setReadOnly (true));
    Project::Ptr readOnly = new Project (file);

    // Some users, root among them, can write the file all the same; the project then opens
    // writable and there is nothing to test.
    if (! readOnly->isReadOnly())
        GTEST_SKIP() << "the file system lets this user write a read-only file";

    // Mode 1 copies without asking, so a copy made before the read-only check would show up in
    // Imported.
    setImportMode (1);
    ImportResults results;
    importFilesIntoProject (*readOnly, { writeWav (outside.getChildFile ("x.wav")) }, results, false);

    EXPECT_TRUE (results.isEmpty());
    EXPECT_EQ (folder.getChildFile ("Imported").getNumberOfChildFiles (juce::File::findFiles), 0);
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().text, "Can't import into this project, because it's read-only");
    file.setReadOnly (false);
}

TEST_F (FileImportTest, TheMenuOffersFolderCdAndArchiveOnlyWhenAskedAndRecorderFilesOnlyWithAnEdit)
{
    struct Case { bool offerFolderAndArchive, withEdit; const char* ids; };
    // Entries 2 to 4 follow the first flag, and 5 and 6 an active Edit; 1 is offered in all four
    // cases.
    const Case cases[] = { { false, false, "1" }, { true, false, "1,2,3,4" }, { true, true, "1,2,3,4,5,6" }, { false, true, "1,5,6" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.ids);
        services.clearShownItems();

        if (c.withEdit)
            openEditFromXml ("<EDIT/>");
        else
            edit.reset();

        services.setActiveEdit (edit.get());
        juce::StringArray ids;
        auto menu = createImportMenu (c.offerFolderAndArchive);

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            ids.add (juce::String (item.itemID));
            EXPECT_TRUE (item.isEnabled && ! item.isTicked && item.image == nullptr && item.text.endsWith ("..."));
        }

        EXPECT_EQ (ids.joinIntoString (","), c.ids);

        // Dismissing the menu imports nothing, and the results are cleared first.
        ImportResults results;
        // A leftover entry, so that an empty list afterwards proves that the import cleared it.
        results.add (nullptr);
        importIntoProject (*project, results, c.offerFolderAndArchive, false);
        EXPECT_TRUE (results.isEmpty());
        EXPECT_EQ (countShown ("menu"), 1);
        EXPECT_EQ (countShown ("files"), 0);
    }

    // The services were given a plain pointer to the fixture's Edit, so it is withdrawn before the
    // Edit goes.
    services.setActiveEdit (nullptr);
}
