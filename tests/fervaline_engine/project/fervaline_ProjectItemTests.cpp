/*
 * Exercises project items against files on disk: naming, stored paths, lengths, copies, trash,
 * sorting and lookup by file. A fresh listed project is made for each test, files are put in or
 * beside its folder, and the item's answers are compared with what is then on disk. Renames and
 * change notices arrive later through the message loop, so those tests pump it until a condition
 * holds. Saving resets the project's changed flag, which is how several tests show that a call
 * altered nothing.
 */
#include "fervaline_ProjectTestFixture.h"

#include <fervaline_engine/project/fervaline_DesktopTrash.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

using namespace fervaline_engine;
using fervaline_test::ProjectTest;

namespace
{
    // Gives each test a listed project called "Items". The base class supplies the outer folder,
    // the fake host and the application data folder, so files can be placed both inside and
    // outside the project.
    struct ItemTest  : public ProjectTest
    {
        void SetUp() override
        {
            // As at start-up: the updater exists before any selectable it is to tell about changes.
            SelectableUpdateTimer::getInstance();
            // The base set-up comes before makeListedProject, which belongs to the fixture. If the
            // assertion below fails, the test body is skipped but TearDown still runs.
            ProjectTest::SetUp();
            project = makeListedProject ("Items");
            ASSERT_NE (project, nullptr);
        }

        // Makes the file first and then the item that refers to it, with the path taken relative
        // to the project folder. Category 5 is used throughout, so tests that need another
        // category call createNewItem themselves.
        ProjectItem::Ptr addFile (const juce::String& relativePath, const juce::String& type = "wave", const juce::String& name = "Item")
        {
            return project->createNewItem (makeFile (project->getDirectory().getChildFile (relativePath)), type, name, {}, 5, false);
        }

        void TearDown() override
        {
            project = nullptr;   // saved while its folder still exists
            ProjectTest::TearDown();
        }

        Project::Ptr project;
    };

    // Writes a silent mono 16-bit file of numSamples at the given rate; 24000 samples at 48000 Hz
    // last 0.5 seconds. The writer owns the stream and is destroyed as the function returns, so
    // the header is complete by the time the caller uses the file.
    juce::File writeWave (const juce::File& f, int numSamples, double rate)
    {
        // A juce::FileOutputStream opened on an existing file continues at its end, so old
        // contents must go first or the new audio would follow them.
        f.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), rate, 1, 16, {}, 0));
        juce::AudioBuffer<float> b (1, numSamples);
        b.clear();
        w->writeFromAudioSampleBuffer (b, 0, numSamples);
        return f;
    }
}

TEST_F (ItemTest, DescriptionsNamedPropertiesAndCategories)
{
    auto item = addFile ("a.wav");
    item->setDescription ("my | words");
    // The bar separates the parts of the stored description, so it is dropped from the text; the
    // spaces on either side of it stay, which gives two in a row.
    EXPECT_EQ (item->getItemDescription(), "my  words");
    EXPECT_EQ (item->getCategory(), 5);

    item->setNamedProperty ("odd|key", "a|b");
    project->save();
    EXPECT_EQ (item->getNamedProperty ("odd|key"), "a|b");
    // In a named property the bar is escaped rather than dropped, in the key as well as the value,
    // so both come back unchanged while the separators between parts stay unambiguous.
    EXPECT_TRUE (item->getWholeDescription().contains ("odd[[slash]]key|a[[slash]]b"));

    item->setDescription ("other");
    EXPECT_EQ (item->getNamedProperty ("odd|key"), "a|b");      // survives a new description
    // Resets the changed flag, so that the check below measures only the repeated setNamedProperty
    // call.
    ASSERT_TRUE (project->save());

    item->setNamedProperty ("odd|key", "a|b");                  // the same value changes nothing
    EXPECT_FALSE (project->hasChanged());

    // An empty value takes the property out of the stored text, key included; reading it
    // afterwards gives an empty string, the same as for a key that was not set.
    item->setNamedProperty ("odd|key", {});
    EXPECT_EQ (item->getNamedProperty ("odd|key"), "");
    EXPECT_FALSE (item->getWholeDescription().contains ("odd"));

    Project::Ptr reopened = new Project (project->getFile());
    project->save();
    // A second Project object on the same file reads the description back from disk, not from the
    // item still in memory.
    reopened = new Project (project->getFile());
    EXPECT_EQ (reopened->getProjectItemAt (0)->getItemDescription(), "other");

    struct Case { const char* type; int category; int expected; const char* description; };
    // An "edit" given category 0 reports 1, while "wave" and "midi" keep 0. MIDI shares the audio
    // description, and an unknown type is named in the fallback text.
    const Case cases[] = { { "edit", 0, 1, "Edit" }, { "wave", 0, 0, "Audio File" }, { "midi", 0, 0, "Audio File" },
                           { "video", 8, 8, "Video File" }, { "odd", 0, 0, "Project item of type 'odd'" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        // The item is built directly and not added to the project, so category and description are
        // shown to depend only on the constructor's values.
        ProjectItem i ("n", c.type, {}, {}, c.category, 0, ProjectItemID (1, 2));
        EXPECT_EQ (i.getCategory(), c.expected);
        EXPECT_EQ (i.getDescription(), c.description);
    }
}

TEST_F (ItemTest, MarksAndLengthChangeOnlyWhenTheyDiffer)
{
    auto item = addFile ("m.wav");
    item->setMarks ({ 1.5, 2.0, 10.25 });
    EXPECT_EQ (item->getMarks(), juce::Array<double> ({ 1.5, 2.0, 10.25 }));

    item->setLength (4.0);
    ASSERT_TRUE (project->save());
    // A difference of 0.0005 seconds counts as the same length: the old value stays and the
    // project is not marked as changed. The 0.01 step further down is large enough to be taken.
    item->setLength (4.0005);
    EXPECT_EQ (item->getLength(), 4.0);
    EXPECT_FALSE (project->hasChanged());
    item->setLength (4.01);
    EXPECT_EQ (item->getLength(), 4.01);
}

TEST_F (ItemTest, LengthsComeFromAudioAndMidiFiles)
{
    // No length is passed in, so the 0.5 seconds must come from the file: 24000 samples divided by
    // 48000 per second.
    auto wave = project->createNewItem (writeWave (project->getDirectory().getChildFile ("tone.wav"), 24000, 48000), "wave", "Tone", {}, 5, false);
    EXPECT_NEAR (wave->getLength(), 0.5, 1e-6);

    auto midiFile = project->getDirectory().getChildFile ("song.mid");
    // Starts as a failure code, so the assertion below cannot pass on a value left over from here.
    int exitCode = -1;
    // Writes one note of 1920 ticks at 480 ticks per beat, which is four beats. The file holds no
    // tempo event, so the MIDI default of half a second per beat applies. This needs Python with
    // the mido module on the machine.
    fervaline_test::runProgram ({ "/usr/bin/python3", "-c",
        "import mido,sys\n"
        "m=mido.MidiFile(ticks_per_beat=480); t=mido.MidiTrack(); m.tracks.append(t)\n"
        "t.append(mido.Message('note_on',note=60,velocity=100,time=0))\n"
        "t.append(mido.Message('note_off',note=60,velocity=0,time=1920))\n"
        "m.save(sys.argv[1])\n", midiFile.getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0);

    auto midi = project->createNewItem (midiFile, "midi", "Song", {}, 5, false);
    EXPECT_NEAR (midi->getLength(), 2.0, 1e-6);   // four beats at 120 bpm
}

TEST_F (ItemTest, StoredPathsResolveInsideTheProjectIncludingWindowsForms)
{
    // Capturing starts before any path is resolved, because the last check wants the error logged
    // while the loop runs.
    fervaline_test::LogCapture log;
    auto dir = project->getDirectory();
    makeFile (dir.getChildFile ("Audio/kick.wav"));
    makeFile (folder.getChildFile ("abs/snare.wav"));
    makeFile (dir.getChildFile ("Audio/hat.flac"));
    // This file exists, so the empty results for the climbing paths below come from a refusal and
    // not from a file that is missing.
    makeFile (folder.getChildFile ("secret.txt"));

    struct Case { juce::String stored; juce::File expected; };
    // Backslashes count as separators, and a drive letter before an absolute path is dropped, so
    // "C:\...\abs\snare.wav" finds the file at "/.../abs/snare.wav". An absolute path may lie
    // outside the project, but a relative one may not climb out of it: "Audio\..\..\secret.txt"
    // goes down one level and up two. "Audio/hat.wav" does not exist, so the .flac of the same
    // base name stands in for it.
    const Case cases[] =
    {
        { "Audio/kick.wav",                                   dir.getChildFile ("Audio/kick.wav") },
        { "Audio\\kick.wav",                                  dir.getChildFile ("Audio/kick.wav") },
        { "C:" + folder.getChildFile ("abs/snare.wav").getFullPathName().replaceCharacter ('/', '\\'),
                                                              folder.getChildFile ("abs/snare.wav") },
        { folder.getChildFile ("abs/snare.wav").getFullPathName(), folder.getChildFile ("abs/snare.wav") },
        { "Audio/hat.wav",                                    dir.getChildFile ("Audio/hat.flac") },   // re-encoded copy
        { "../secret.txt",                                    {} },
        { "Audio\\..\\..\\secret.txt",                        {} },
        { "Audio/missing.wav",                                {} },
    };

    int number = 1000;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        // The item is not in the project's list; only the project number in its ID ties it to the
        // folder that relative paths start from. Counting up from 1001 gives each case an ID of
        // its own.
        ProjectItem item ("x", "wave", {}, c.stored, 5, 0, ProjectItemID (++number, project->getProjectId()));
        EXPECT_EQ (item.getSourceFile(), c.expected);
    }

    EXPECT_TRUE (log.hasError());   // the climbing paths were reported
}

TEST_F (ItemTest, RenamingFollowsTheRenameMode)
{
    auto inside = addFile ("Audio/inside.wav");
    auto outside = project->createNewItem (makeFile (folder.getChildFile ("out/outside.wav")), "wave", "Outside", {}, 5, false);

    struct Case { ProjectItem::Ptr item; int mode; int setting; bool renamed; };
    // An explicit mode wins over the user's setting: keepFileName leaves the file alone under
    // setting 1, and renameFileToo renames it under setting 2. When the mode defers to the
    // setting, 0 renames the outside file as well, 1 renames only the inside one, and 2 leaves
    // even that alone.
    const Case cases[] =
    {
        { inside,  ProjectItem::keepFileName,            1, false },
        { inside,  ProjectItem::renameFileToo,           2, true },
        { outside, ProjectItem::renameAsUserSettingSays, 1, false },
        { inside,  ProjectItem::renameAsUserSettingSays, 1, true },
        { outside, ProjectItem::renameAsUserSettingSays, 0, true },
        { inside,  ProjectItem::renameAsUserSettingSays, 2, false },
    };

    int n = 0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (n);
        host.setUserSettingValue (SettingKeys::renameMode, c.setting);
        // Read afresh for each case, since the same two items are used repeatedly and an earlier
        // case may already have renamed the file.
        auto before = c.item->getSourceFile();
        // The counter makes each name new, so a file name that stays the same means the file was
        // left alone and not that the names happened to match.
        auto newName = "Name: " + juce::String (++n);
        c.item->setName (newName, c.mode);
        EXPECT_EQ (c.item->getName(), newName);
        // The item's name changes at once but the file follows later, so the message loop has to
        // run until nothing is pending. Reading the source file earlier could still give the old
        // path.
        fervaline_test::pumpUntil ([&] { return ! c.item->isRenamePending(); });
        auto after = c.item->getSourceFile();
        EXPECT_EQ (after != before, c.renamed);

        if (c.renamed)
        {
            EXPECT_EQ (after.getFileName(), "Name " + juce::String (n) + ".wav");   // ":" is not legal
            EXPECT_FALSE (before.exists());
            EXPECT_TRUE (after.existsAsFile());
        }
    }

    // Over-long names are cut to maxNameLength and not refused.
    inside->setName (juce::String::repeatedString ("z", 300), ProjectItem::keepFileName);
    EXPECT_EQ (inside->getName().length(), ProjectItem::maxNameLength);
}

TEST_F (ItemTest, ARenameNeverOverwritesAnotherFile)
{
    auto a = addFile ("a.wav", "wave", "a");
    // Occupies the name that the rename is about to ask for, with contents that would reveal an
    // overwrite.
    auto taken = makeFile (project->getDirectory().getChildFile ("b.wav"), "other");
    a->setName ("b", ProjectItem::renameFileToo);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! a->isRenamePending(); }));
    EXPECT_EQ (taken.loadFileAsString(), "other");
    // The item's file goes to the next free name, with the number placed before the extension.
    EXPECT_EQ (a->getSourceFile().getFileName(), "b(2).wav");
}

TEST_F (ItemTest, CopiesGetFreeNamesAndFiles)
{
    struct Case { const char* name; juce::StringArray existing; const char* expected; };
    // Names are compared without regard to case, so "copy of bass(2)" makes (2) taken and leads to
    // (3). A number already at the end is not doubled: "Drums (2)" leads to "Copy of Drums (2)",
    // not "Copy of Drums (2)(2)". A name that already begins with "Copy of" does not get a second
    // prefix, only a number.
    const Case cases[] =
    {
        { "Bass",      {},                              "Copy of Bass" },
        { "Bass",      { "Copy of Bass" },              "Copy of Bass(2)" },
        { "Bass",      { "Copy of Bass", "copy of bass(2)" }, "Copy of Bass(3)" },
        { "Drums (2)", { "Copy of Drums " },            "Copy of Drums (2)" },
        { "Copy of X", {},                              "Copy of X(2)" },   // the original holds the name
    };

    int n = 0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A folder for each case keeps "orig(2).wav" free, so the expected file name is the same
        // every time.
        auto folderName = "case" + juce::String (++n);
        auto original = addFile (folderName + "/orig.wav", "wave", c.name);

        // These items exist only to occupy names; they share one path, and no file is made for it.
        for (auto& e : c.existing)
            project->createItemWithID (folderName + "/none.wav", "wave", e, {}, 5, ProjectItemID::createNewID (project->getProjectId()));

        auto copy = original->createCopy();
        ASSERT_NE (copy, nullptr);
        EXPECT_EQ (copy->getName(), c.expected);
        EXPECT_EQ (copy->getSourceFile().getFileName(), "orig(2).wav");
        // The copy is placed at the top of the project's list.
        EXPECT_EQ (project->getProjectItemAt (0), copy);

        // Empties the list so that names from this case do not count as taken in the next. It runs
        // backwards because removing an item would shift the index of those after it.
        for (int i = project->getNumItems(); --i >= 0;)
            project->removeProjectItem (false, project->getItemIDAt (i));
    }
}

TEST_F (ItemTest, DeletingTheSourceMovesItToTheDesktopTrashWithARecord)
{
    auto item = addFile ("Audio/gone.wav");
    // Fetched before the removal, since the path is needed afterwards to check both the file and
    // the trash record.
    auto file = item->getSourceFile();
    ASSERT_TRUE (project->removeProjectItem (true, item->getID()));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (project->getNumItems(), 0);

    auto trash = DesktopTrash::getHomeTrashFolder();
    // The trash lies under the test's own application data folder, so the test leaves the user's
    // desktop trash untouched.
    EXPECT_TRUE (trash.isAChildOf (appDataFolder));
    EXPECT_TRUE (trash.getChildFile ("files/gone.wav").existsAsFile());
    auto info = trash.getChildFile ("info/gone.wav.trashinfo").loadFileAsString();
    // The record names the full path the file came from. Only the beginning is compared, because
    // the deletion time differs on every run.
    EXPECT_TRUE (info.startsWith ("[Trash Info]\nPath=" + file.getFullPathName() + "\nDeletionDate="));

    // A second file of the same name gets its own place in the trash.
    auto again = addFile ("Audio/gone.wav");
    // Calls the item directly instead of going through removeProjectItem; this route uses the
    // trash too. The first "gone.wav" is still there, so the second becomes "gone.2.wav".
    ASSERT_TRUE (again->deleteSourceFile());
    EXPECT_TRUE (trash.getChildFile ("files/gone.2.wav").existsAsFile());
}

TEST_F (ItemTest, FilesOutsideTheProjectGoToTheTrashOnlyWhenTheUserAgrees)
{
    fervaline_test::LogCapture log;
    auto outsideFile = makeFile (folder.getChildFile ("precious/own.wav"));
    auto item = project->createNewItem (outsideFile, "wave", "own", {}, 5, false);

    // When the source may not be deleted, the removal fails as a whole: the file stays, the item
    // stays listed, and an error is logged.
    EXPECT_FALSE (project->removeProjectItem (true, item->getID()));
    EXPECT_TRUE (outsideFile.existsAsFile());
    EXPECT_EQ (project->getNumItems(), 1);
    EXPECT_TRUE (log.hasError());

    // Stands for the user's consent in the fake host; the same call as before now succeeds.
    host.allowOutsideDeletes = true;
    EXPECT_TRUE (project->removeProjectItem (true, item->getID()));
    EXPECT_FALSE (outsideFile.exists());
}

TEST_F (ItemTest, SearchPiecesKeepTheSeparatorBeforeEachWord)
{
    // Each word after the first keeps its leading space. The single letter "A" yields no piece,
    // yet the word after it still carries its space, and an empty text gives an empty array.
    EXPECT_EQ (ProjectItem::getSearchPieces ("Lead vocal take"), juce::StringArray ({ "Lead", " vocal", " take" }));
    EXPECT_EQ (ProjectItem::getSearchPieces ("A drum"), juce::StringArray ({ " drum" }));
    EXPECT_EQ (ProjectItem::getSearchPieces (""), juce::StringArray());
}

TEST_F (ItemTest, PreviewFilesAndOldEditConversion)
{
    auto item = addFile ("Old.edit", "edit", "Old");
    auto preview = item->getPreviewFile();
    EXPECT_EQ (preview.getFileName(), "preview_" + item->getID().toFileNameString() + ".ogg");
    // The folder for the preview has to exist by the time the path is handed out, so a caller can
    // write there at once.
    EXPECT_TRUE (preview.getParentDirectory().isDirectory());

    EXPECT_TRUE (item->convertToCurrentEditFormat());
    EXPECT_EQ (item->getSourceFile().getFileName(), "Old.fervalineedit");
    // Converting again reports success too, so callers need not ask first whether an edit is
    // already in the current format.
    EXPECT_TRUE (item->convertToCurrentEditFormat());
}

TEST_F (ItemTest, MediaIsSortedIntoItsCategoryFoldersOnlyInsideTheProject)
{
    // Category 2 belongs in "Recorded" and 6 in "Rendered". The second file starts in a subfolder,
    // which is not carried over: "Sub/mix.wav" becomes "Rendered/mix.wav".
    auto recorded = project->createNewItem (makeFile (project->getDirectory().getChildFile ("take.wav")), "wave", "Take", {}, 2, false);
    auto rendered = project->createNewItem (makeFile (project->getDirectory().getChildFile ("Sub/mix.wav")), "wave", "Mix", {}, 6, false);
    auto outside = project->createNewItem (makeFile (folder.getChildFile ("lib/loop.wav")), "wave", "Loop", {}, 5, false);
    auto edit = project->createNewEdit();
    auto editFile = edit->getSourceFile();

    project->sortMediaIntoFolders();

    EXPECT_EQ (recorded->getSourceFile(), project->getDirectory().getChildFile ("Recorded/take.wav"));
    EXPECT_EQ (rendered->getSourceFile(), project->getDirectory().getChildFile ("Rendered/mix.wav"));
    // The item must follow its file, and what it stores stays relative to the project folder, so
    // the project can still be moved as a whole.
    EXPECT_EQ (recorded->getStoredFileName(), "Recorded/take.wav");
    EXPECT_EQ (outside->getSourceFile(), folder.getChildFile ("lib/loop.wav"));
    EXPECT_EQ (edit->getSourceFile(), editFile);   // Edits belong in the project folder itself
    // The notice to the host comes through the message loop after sorting has returned, hence the
    // wait of up to two seconds.
    EXPECT_TRUE (fervaline_test::pumpUntil ([this] { return host.sourceFileNotices > 0; }, 2000));   // open Edits re-resolve
}

TEST_F (ItemTest, MovingToAnotherProjectKeepsTheItemNumber)
{
    auto item = addFile ("a.wav");
    auto number = item->getID().getItemNumber();
    // The arguments are the old and the new project number. The change is made only if the item
    // currently belongs to the old one, so the later call with 7 has no effect on an item now in
    // 42.
    item->moveToProject (project->getProjectId(), 42);
    EXPECT_EQ (item->getID(), ProjectItemID (number, 42));

    item->moveToProject (7, 43);   // not in project 7: unchanged
    EXPECT_EQ (item->getID(), ProjectItemID (number, 42));
}

TEST_F (ItemTest, EditsAreCopiedWholeForArchives)
{
    auto edit = project->createNewEdit();
    edit->getSourceFile().replaceWithText ("<EDIT/>");
    juce::File out;
    auto target = folder.getChildFile ("archive/edit.fervalineedit");
    // copyForArchive is given a target whose parent folder is already there.
    target.getParentDirectory().createDirectory();
    // The range 0 to 10 does not shorten an edit: the whole text arrives in the target, and "out"
    // reports the file that was written.
    EXPECT_TRUE (edit->copyForArchive (target, out, 0, 10));
    EXPECT_EQ (out, target);
    EXPECT_EQ (target.loadFileAsString(), "<EDIT/>");

    ProjectItem video ("v", "video", {}, "v.mp4", 8, 0, ProjectItemID (1, project->getProjectId()));
    // The same target as before, but a video item is refused.
    EXPECT_FALSE (video.copyForArchive (target, out, 0, 1));
}

// The lookup by file uses an index: it must find what trying every item in order finds, for
// every form a stored path takes, and follow new files, removals and a reopened project.
TEST_F (ItemTest, ItemsAreFoundByFileAsWhenEveryItemIsTried)
{
    auto dir = project->getDirectory();
    // The files cover the awkward forms: one without an extension, one whose name begins with a
    // dot, and a .flac that an item will name as .wav. "moved.wav" has no item at first.
    makeFile (dir.getChildFile ("Audio/kick.wav"));
    makeFile (dir.getChildFile ("Audio/hat.flac"));
    makeFile (dir.getChildFile ("Audio/snare.wav"));
    makeFile (dir.getChildFile ("Audio/moved.wav"));
    makeFile (dir.getChildFile ("noext"));
    makeFile (dir.getChildFile ("Audio/.hidden"));

    int number = 2000;

    for (auto* stored : { "Audio/kick.wav", "Audio\\snare.wav", "Audio/hat.wav", "noext", "Audio/.hidden", "Audio/missing.wav" })
        ASSERT_NE (project->createItemWithID (stored, "wave", stored, {}, 5, ProjectItemID (++number, project->getProjectId())), nullptr);

    auto outside = makeFile (folder.getChildFile ("abs/tom.wav"));
    auto tom = project->createNewItem (outside, "wave", "Tom", {}, 5, true);
    ASSERT_NE (tom, nullptr);

    // The slow control: asks the items in list order and returns the first that accepts the file.
    // It reads the project member on each call, so after the reopening below it searches the new
    // object.
    auto byTryingEveryItem = [this] (const juce::File& f) -> ProjectItem::Ptr
    {
        for (int i = 0; i < project->getNumItems(); ++i)
            if (auto item = project->getProjectItemAt (i); item != nullptr && item->refersToFile (f))
                return item;

        return {};
    };

    auto check = [&] (const char* when)
    {
        SCOPED_TRACE (when);

        for (auto& f : { dir.getChildFile ("Audio/kick.wav"), dir.getChildFile ("Audio/snare.wav"), dir.getChildFile ("Audio/hat.flac"),
                         dir.getChildFile ("Audio/hat.wav"), dir.getChildFile ("noext"), dir.getChildFile ("Audio/.hidden"),
                         dir.getChildFile ("Audio/missing.wav"), dir.getChildFile ("Audio/moved.wav"), outside })
        {
            SCOPED_TRACE (f.getFullPathName().toStdString());
            // Both sides may be null, as for a file that no item has, so the index must agree on
            // misses as well as on hits.
            EXPECT_EQ (project->getProjectItemForFile (f), byTryingEveryItem (f));
        }
    };

    check ("as made");
    // Without a definite hit, the comparison above would also pass if both ways of searching found
    // nothing.
    EXPECT_NE (project->getProjectItemForFile (dir.getChildFile ("Audio/hat.flac")), nullptr);   // the control finds them too
    EXPECT_EQ (project->getProjectItemForFile (outside), tom);

    // A new file for an item: found by the new one, no longer by the old.
    auto kick = project->getProjectItemForFile (dir.getChildFile ("Audio/kick.wav"));
    ASSERT_NE (kick, nullptr);
    kick->setSourceFile (dir.getChildFile ("Audio/moved.wav"));
    EXPECT_EQ (project->getProjectItemForFile (dir.getChildFile ("Audio/moved.wav")), kick);
    EXPECT_EQ (project->getProjectItemForFile (dir.getChildFile ("Audio/kick.wav")), nullptr);
    check ("after a new file");

    ASSERT_TRUE (project->removeProjectItem (false, tom->getID()));
    EXPECT_EQ (project->getProjectItemForFile (outside), nullptr);
    // The local pointer keeps the item alive after its removal, so its ID can still be asked for.
    EXPECT_EQ (project->getProjectItemForID (tom->getID()), nullptr);
    check ("after a removal");

    // Reopened from its file, every item found by number and by file again.
    auto ids = project->getAllItemIDs();
    auto file = project->getFile();
    ASSERT_TRUE (project->save());
    // Keeps the listed project alive while the member points at a second object read from the same
    // file. It is put back at the end so that TearDown releases the project that SetUp made.
    auto listed = project;
    project = new Project (file);
    ASSERT_EQ (project->getNumItems(), ids.size());

    for (auto id : ids)
        EXPECT_NE (project->getProjectItemForID (id), nullptr);

    check ("reopened");
    project = listed;
}

TEST_F (ItemTest, ProjectsAndItemsAreSelectedReadTheirLengthAndLeaveSelectionsWhenTheyGo)
{
    // An item made before its file held audio has no length until it is selected.
    auto late = project->getDirectory().getChildFile ("late.wav");
    ASSERT_TRUE (late.replaceWithText ("not audio yet"));
    auto item = project->createNewItem (late, "wave", "Late", {}, 5, false);
    ASSERT_NE (item, nullptr);
    ASSERT_EQ (item->getLength(), 0.0);
    // Turns the file into half a second of audio behind the item's back; the item is not told.
    writeWave (late, 24000, 48000);

    SelectionManager sm;
    // Selecting the item is what makes it read its length again: 0 before, 24000 / 48000 = 0.5
    // after.
    sm.selectOnly (item.get());
    EXPECT_TRUE (sm.isSelected (item.get()));
    EXPECT_NEAR (item->getLength(), 0.5, 1e-6);

    // A change of the project reaches its selection listeners.
    struct Counter  : public SelectableListener
    {
        void selectableObjectChanged (Selectable*) override            { ++changes; }
        void selectableObjectAboutToBeDeleted (Selectable*) override   {}
        int changes = 0;
    } counter;

    project->addSelectableListener (&counter);
    project->markChanged();
    EXPECT_TRUE (project->hasChanged());
    // Waits for both effects of markChanged: the listener's call, and the automatic save that
    // resets the changed flag.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return counter.changes > 0 && ! project->hasChanged(); }, 5000));   // told, and saved
    // The counter is a local object and the project outlives it, so it must be taken off before
    // the test ends.
    project->removeSelectableListener (&counter);

    // A released item or project leaves every selection.
    ProjectItem::Ptr loose = new ProjectItem ("loose", "wave", {}, late.getFullPathName(), 5, 0.0, ProjectItemID (3, 4));
    Project::Ptr other = new Project (folder.getChildFile ("Other.fervaline"));
    sm.selectOnly (loose.get());
    SelectionManager projects;
    projects.selectOnly (other.get());
    ASSERT_EQ (sm.getNumObjectsSelected() + projects.getNumObjectsSelected(), 2);

    // Drops the only references taken here. The selections received plain pointers, so they do not
    // keep the objects alive and must forget them as they go.
    loose = nullptr;
    other = nullptr;
    EXPECT_EQ (sm.getNumObjectsSelected(), 0);
    EXPECT_EQ (projects.getNumObjectsSelected(), 0);
    sm.deselectAll();
}
