/*
 * Exercises the property panels of projects and project items, and the file operations behind
 * them, on a real project in a temporary application folder. A test makes its items with addItem,
 * queues answers in the fixture's headless services, calls the panel class or file operation, then
 * checks the project, the files on disk and the messages shown. Answers are used up in the order
 * the questions come, so they must be queued before the call and in that order. Shown items pile
 * up until they are cleared, so a test that needs to know a message is new, or absent, clears them
 * first.
 */
#include "../mainwindow/ProjectsTabTest.h"
#include "ui/propertypanels/ExternalWaveEditor.h"
#include "ui/propertypanels/ProjectItemSelectableClass.h"
#include "ui/propertypanels/ProjectSelectableClass.h"
#include "ui/workspace/EditItemOperations.h"
#include "ui/workspace/MediaFileOperations.h"
#include "ui/workspace/MediaListComponent.h"

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    //==============================================================================
    /** A listed project "Song" in a folder of its own, with media files made on request. */
    class ProjectItemPanelsTest  : public fervaline_test::ProjectsTabTest
    {
    protected:
        void SetUp() override
        {
            ProjectsTabTest::SetUp();
            // Picks a folder name not yet taken, so files left by another test can't be mistaken
            // for this one's. Creating it also creates the "panels" folder above it.
            auto folder = appDataFolder.getChildFile ("panels").getNonexistentChildFile ("Song", {}, false);
            folder.createDirectory();
            auto* projects = ProjectManager::getInstance();
            song = projects->createProjectFile (folder.getChildFile ("Song.fervaline"), projects->getActiveProjectsFolder());
            ASSERT_NE (song, nullptr);
        }

        void TearDown() override
        {
            // The fixture's reference goes before the base class tears down, so the project isn't
            // held alive past it by this member.
            song = nullptr;
            ProjectsTabTest::TearDown();
        }

        // Writes a file at a path relative to the project's folder, making the folders in between
        // and replacing what was there. The default content "data" lets a test tell this file from
        // one written with other text.
        juce::File makeFile (const juce::String& relativePath, const juce::String& content = "data")
        {
            auto f = song->getDirectory().getChildFile (relativePath);
            f.getParentDirectory().createDirectory();
            EXPECT_TRUE (f.replaceWithText (content));
            return f;
        }

        // Adds an item whose name is the file name without its extension: "Audio/Take 1.wav" gives
        // "Take 1". With makeIt false the item ends up pointing at a file that isn't there.
        ProjectItem::Ptr addItem (const juce::String& type, const juce::String& fileName, bool makeIt = true)
        {
            auto f = song->getDirectory().getChildFile (fileName);

            if (makeIt)
                makeFile (fileName);

            auto item = song->createNewItem (f, type, f.getFileNameWithoutExtension(), {}, type == "edit" ? 1 : 5, false);
            EXPECT_NE (item, nullptr);

            // Deleted after the item is created, so the file is missing even if creating the item
            // put one there.
            if (! makeIt)
                f.deleteFile();

            return item;
        }

        // Returns the property IDs in the order of the set, so a test that joins them checks the
        // order and number of rows as well as their names.
        static juce::StringArray rowIds (const PropertyCompSet& set)
        {
            juce::StringArray ids;

            for (int i = 0; i < set.getNumComponents(); ++i)
                ids.add (set.getComponent (i)->getPropertyId().getText());

            return ids;
        }

        // Searches from the newest item back and gives "title: text", or an empty string when
        // nothing of that kind has been shown since the last clear.
        juce::String lastShown (const juce::String& kind)
        {
            const auto shown = services.getShownItems();

            for (auto it = shown.rbegin(); it != shown.rend(); ++it)
                if (it->kind == kind)
                    return it->title + ": " + it->text;

            return {};
        }

        Project::Ptr song;
    };
}

//==============================================================================
TEST_F (ProjectItemPanelsTest, TheProjectPanelShowsItsRowsAndOnlyReadsAReadOnlyProject)
{
    ProjectSelectableClass projectClass;

    {
        auto set = projectClass.createPropertySet ({ song.get() });
        EXPECT_EQ (rowIds (set).joinIntoString ("|"),
                   "Name|Description|File|Create Archive...|Create a New Edit|Import Material<p>|Search for Unused Files|Find Lost Files..."
                   "|Move Project...|Delete Project...|Open Containing Folder");

        projectClass.setProperty ({ { song.get() }, PropertyId ("Description"), "Takes from Tuesday", {} });
        EXPECT_EQ (projectClass.getProperty ({ { song.get() }, PropertyId ("Description") }).toString(), "Takes from Tuesday");
        EXPECT_EQ (projectClass.getProperty ({ { song.get() }, PropertyId ("File") }).toString(), song->getFile().getFullPathName());

        // "Search for Unused Files": the spare take, not the project's unused Edit; removing the
        // take brings the list back to the project picked in the project list.
        auto spare = addItem ("wave", "Audio/spare.wav");
        // The project has to be picked in the list first, since that is what the media list
        // returns to once the search result has changed.
        ASSERT_TRUE (projectList().selectProject (*song));
        projectClass.setProperty ({ { song.get() }, PropertyId ("Search for Unused Files"), {}, {} });
        auto* mediaList = content->getProjectTab()->getMediaList();
        EXPECT_EQ (mediaList->getTitleLabel().getText(), "Orphaned material in project: '" + song->getName() + "'");
        EXPECT_EQ (mediaList->getTotalItemCount(), 1);
        EXPECT_EQ (mediaList->getProject(), nullptr);

        services.addAnswer (2);     // "Just Remove Clip"
        // The second argument says whether this is part of a cut; it must be false here, because a
        // cut leaves the items in place.
        ProjectItemSelectableClass().deleteSelected ({ spare.get() }, false);
        EXPECT_EQ (mediaList->getProject(), song);
    }

    // A project file without write permission opens read-only.
    ASSERT_TRUE (song->save());
    // The same file is opened below through a second Project object, so it is saved first and
    // write-protected before that object reads it.
    const auto file = song->getFile();
    ASSERT_TRUE (file.setReadOnly (true));
    Project::Ptr readOnly (new Project (file));
    ASSERT_TRUE (readOnly->isReadOnly());

    auto set = projectClass.createPropertySet ({ readOnly.get() });
    EXPECT_EQ (rowIds (set).joinIntoString ("|"), "Name|Description|File|Create Archive...|Open Containing Folder");
    EXPECT_EQ (projectClass.getProperty ({ { readOnly.get() }, PropertyId ("Name") }).toString(),
               readOnly->getName() + " (This project is read-only)");

    const auto name = readOnly->getName();
    // The write is ignored without an error, so the name is compared with the one read before. The
    // note about being read-only belongs to the displayed value and not to getName().
    projectClass.setProperty ({ { readOnly.get() }, PropertyId ("Name"), "Other", {} });
    EXPECT_EQ (readOnly->getName(), name);
    // Write permission is given back at the end, so the file isn't left protected when the fixture
    // is torn down.
    file.setReadOnly (false);
}

TEST_F (ProjectItemPanelsTest, TheItemPanelsRowsFollowTheItemsTypeAndWhetherItsFileIsThere)
{
    auto wave = addItem ("wave", "Audio/Take 1.wav");
    auto lostWave = addItem ("wave", "Audio/Gone.wav", false);
    auto video = addItem ("video", "Video/Clip.mp4");
    // A new project already holds an Edit as its first item, so none is added for this case. The
    // type check below guards that assumption.
    auto edit = song->getProjectItemAt (0);
    auto lostEdit = addItem ("edit", "Lost.fervalineedit", false);
    ASSERT_EQ (edit->getType(), "edit");

    // The selections are built from plain pointers, so the Ptr variables above have to outlive the
    // cases. In the mixed case the selection offers "Delete Source File" although the Edit alone
    // does not: with several items only the two deleting rows are left.
    struct Case { const char* name; SelectableList selection; const char* rows; };
    const Case cases[] =
    {
        { "wave",         { wave.get() },      "Name|Project|File|Description|Delete|Delete Source File|Edit Audio File<p>|preview" },
        { "missing wave", { lostWave.get() },  "Name|Project|File|Description|Delete|Find Missing File|preview" },
        { "video",        { video.get() },     "Name|Project|File|Description|Delete|Delete Source File|View Movie" },
        { "edit",         { edit.get() },      "Name|Project|File|Description|Delete|Open for Editing|Create a Copy|Archive Edit|Find Referenced Material"
                                              "|Import External Files...|Create a New Edit|Import Material<p>" },
        { "missing edit", { lostEdit.get() },  "Name|Project|File|Description|Delete|Create a New Edit|Import Material<p>" },
        { "two items",    { edit.get(), wave.get() }, "Delete|Delete Source File" },
    };

    ProjectItemSelectableClass itemClass;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (rowIds (itemClass.createPropertySet (c.selection)).joinIntoString ("|"), c.rows);
    }

    // The text of the "Delete" row depends on the selection: an Edit followed by a wave reads
    // "Delete Edit", the wave alone "Delete Item".
    EXPECT_EQ (itemClass.getProperty ({ { edit.get(), wave.get() }, PropertyId ("Delete") }).toString(), "Delete Edit");
    EXPECT_EQ (itemClass.getProperty ({ { wave.get() }, PropertyId ("Delete") }).toString(), "Delete Item");
    EXPECT_EQ (itemClass.getProperty ({ { wave.get() }, PropertyId ("Project") }).toString(), song->getName());

    // Built directly and never added to a project, so looking up its project finds nothing and the
    // row has to cope with that.
    ProjectItem::Ptr stray (new ProjectItem ("Stray", "wave", {}, "a.wav", 5, 1.0, ProjectItemID (77, 987654)));
    EXPECT_EQ (itemClass.getProperty ({ { stray.get() }, PropertyId ("Project") }).toString(), "(Project not found)");
}

TEST_F (ProjectItemPanelsTest, NamesThatNoFileCouldTakeAreNotStoredAndDescriptionsAreKept)
{
    auto wave = addItem ("wave", "Audio/Take 1.wav");
    ProjectItemSelectableClass itemClass;

    // Spaces only, slashes only, nothing at all and control characters only: each leaves no usable
    // name once cleaned, so the item keeps the "Take 1" that addItem gave it.
    for (auto* bad : { "   ", "///", "", "\x01\x1f" })
    {
        SCOPED_TRACE (bad);
        itemClass.setProperty ({ { wave.get() }, PropertyId ("Name"), juce::String (bad), {} });
        EXPECT_EQ (wave->getName(), "Take 1");
    }

    // Only the line break and the control character are dropped. The space after the line break
    // stays, which is why the words don't run together and the result is "Lead vocal".
    itemClass.setProperty ({ { wave.get() }, PropertyId ("Name"), "Lead\n vocal\x07", {} });
    EXPECT_EQ (wave->getName(), "Lead vocal");

    itemClass.setProperty ({ { wave.get() }, PropertyId ("Description"), "Second verse", {} });
    EXPECT_EQ (itemClass.getProperty ({ { wave.get() }, PropertyId ("Description") }).toString(), "Second verse");
}

TEST_F (ProjectItemPanelsTest, CopyingPutsOnlyAudioMidiAndEditItemsOnTheClipboardWithALengthTheyCanBeSeenAt)
{
    auto wave = addItem ("wave", "Audio/Empty.wav");
    auto video = addItem ("video", "Video/Clip.mp4");
    // A clip of no length couldn't be seen or picked up after pasting, so an item of length 0 is
    // expected to go on the clipboard as 5 seconds.
    wave->setLength (0.0);

    ProjectItemSelectableClass itemClass;
    SelectableClass::AddClipboardEntryParams both;
    both.items = { wave.get(), video.get() };
    itemClass.addClipboardEntriesFor (both);

    // The selection makes one clipboard entry with one child element for each item that can be
    // pasted. Two items were selected, but the video is skipped, so a single child remains.
    ASSERT_EQ (both.list.size(), 1);
    ASSERT_EQ (both.list[0]->getNumChildElements(), 1);
    auto* clip = both.list[0]->getFirstChildElement();
    EXPECT_EQ (clip->getStringAttribute ("source"), wave->getID().toString());
    EXPECT_DOUBLE_EQ (clip->getDoubleAttribute ("length"), 5.0);

    SelectableClass::AddClipboardEntryParams videoOnly;
    videoOnly.items = { video.get() };
    itemClass.addClipboardEntriesFor (videoOnly);
    // With nothing that can be pasted, no entry is added at all, rather than one without children.
    EXPECT_EQ (videoOnly.list.size(), 0);
}

TEST_F (ProjectItemPanelsTest, DeletingAsksWhetherTheFilesGoTooAndDoesNothingInACut)
{
    // The answer is the number of the button: 0 cancels, 1 removes the item and its file, 2
    // removes the item and leaves the file on disk.
    struct Case { const char* name; int answer; bool itemGoes; bool fileGoes; };
    const Case cases[] =
    {
        { "cancel",            0, false, false },
        { "delete file",       1, true,  true },
        { "just remove clip",  2, true,  false },
    };

    ProjectItemSelectableClass itemClass;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The case's name is part of the path, so each round has a file of its own and the item
        // kept by "cancel" doesn't get in the way of the next.
        auto wave = addItem ("wave", juce::String ("Audio/") + c.name + ".wav");
        // Path and ID are read before anything is deleted, because the checks afterwards look both
        // up again.
        const auto file = wave->getSourceFile();
        const auto id = wave->getID();

        // Cleared so that the empty list after the cut shows that the cut asked nothing. No answer
        // is queued until the real deletion either.
        services.clearShownItems();
        itemClass.deleteSelected ({ wave.get() }, true);
        EXPECT_TRUE (services.getShownItems().empty());     // a cut removes nothing here

        services.addAnswer (c.answer);
        itemClass.deleteSelected ({ wave.get() }, false);
        EXPECT_TRUE (lastShown ("yesNoCancel").contains (file.getFullPathName()));
        EXPECT_EQ (song->getProjectItemForID (id) == nullptr, c.itemGoes);
        EXPECT_EQ (! file.existsAsFile(), c.fileGoes);
    }

    // One Edit: an OK/Cancel question that says where its file goes.
    auto edit = song->createNewEdit();
    // The new Edit's file is given some content, so there is certainly a file on disk for the
    // deletion to take away.
    ASSERT_TRUE (edit->getSourceFile().replaceWithText ("<EDIT/>"));
    const auto editFile = edit->getSourceFile();
    services.clearShownItems();
    services.addAnswer (1);
    itemClass.deleteSelected ({ edit.get() }, false);
    EXPECT_TRUE (lastShown ("okCancel").contains ("moved to the trash")) << lastShown ("okCancel");
    EXPECT_EQ (song->getProjectItemForID (edit->getID()), nullptr);
    EXPECT_FALSE (editFile.existsAsFile());

    // Several items: one question for all, "Just Remove Items" keeps their files.
    auto a = addItem ("wave", "Audio/a.wav");
    auto b = addItem ("midi", "MIDI/b.mid");
    services.addAnswer (2);
    itemClass.deleteSelected ({ a.get(), b.get() }, false);
    EXPECT_EQ (song->getProjectItemForID (a->getID()), nullptr);
    EXPECT_EQ (song->getProjectItemForID (b->getID()), nullptr);
    // The items have left the project, but a and b still hold them, so their source files can be
    // asked for.
    EXPECT_TRUE (a->getSourceFile().existsAsFile());
    EXPECT_TRUE (b->getSourceFile().existsAsFile());
}

TEST_F (ProjectItemPanelsTest, DeletingSeveralItemsStopsAtTheFirstThatCannotGoAndKeepsTheOnesBefore)
{
    auto first = addItem ("wave", "Audio/first.wav");

    // A file outside the project folder goes only when the user says so (here: no).
    auto outside = appDataFolder.getChildFile ("elsewhere/outside.wav");
    outside.getParentDirectory().createDirectory();
    ASSERT_TRUE (outside.replaceWithText ("data"));
    // addItem places files below the project's folder, so an item with an outside file has to be
    // created directly.
    auto stuck = song->createNewItem (outside, "wave", "outside", {}, 5, false);
    ASSERT_NE (stuck, nullptr);
    auto last = addItem ("wave", "Audio/last.wav");

    ProjectItemSelectableClass itemClass;
    services.clearShownItems();
    // Only the question about the whole selection has an answer queued. The further one about the
    // outside file finds none, which counts as a refusal.
    services.addAnswer (1);     // "Delete Files"
    // The order of the list decides the outcome: "first" is gone with its file and isn't brought
    // back, "stuck" halts the loop, and "last" is never reached, so both its item and its file
    // stay.
    itemClass.deleteSelected ({ first.get(), stuck.get(), last.get() }, false);

    EXPECT_EQ (song->getProjectItemForID (first->getID()), nullptr);
    EXPECT_FALSE (first->getSourceFile().existsAsFile());
    EXPECT_NE (song->getProjectItemForID (stuck->getID()), nullptr);
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_NE (song->getProjectItemForID (last->getID()), nullptr);
    EXPECT_TRUE (last->getSourceFile().existsAsFile());
    EXPECT_TRUE (lastShown ("warning").contains ("Couldn't delete all the selected clips!"));
}

TEST_F (ProjectItemPanelsTest, DeleteSourceFileAsksThenMovesTheFilesAndKeepsTheItems)
{
    auto a = addItem ("wave", "Audio/a.wav");
    auto b = addItem ("wave", "Audio/b.wav");
    ProjectItemSelectableClass itemClass;

    // One question covers both files. Answering 0 must leave them in place, and the same call is
    // then repeated with 1.
    services.addAnswer (0);
    itemClass.setProperty ({ { a.get(), b.get() }, PropertyId ("Delete Source File"), {}, {} });
    EXPECT_TRUE (a->getSourceFile().existsAsFile());

    services.addAnswer (1);
    itemClass.setProperty ({ { a.get(), b.get() }, PropertyId ("Delete Source File"), {}, {} });
    EXPECT_FALSE (a->getSourceFile().existsAsFile());
    EXPECT_FALSE (b->getSourceFile().existsAsFile());
    // Unlike "Delete", this takes only the files away; the item stays in the project with its
    // source missing.
    EXPECT_NE (song->getProjectItemForID (a->getID()), nullptr);
}

TEST_F (ProjectItemPanelsTest, RenamingTheSourceFileKeepsItsFolderAndExtensionAndAsksBeforeReplacing)
{
    // What is typed, the file name that should result and the warning expected, if any. For
    // "sub\Take 2.mp3" the part up to the last separator and the typed extension are dropped,
    // leaving "Take 2", and the item's own extension makes it "Take 2.wav". "sub/" leaves nothing,
    // so the old name stays.
    struct Case { const char* name; const char* typed; const char* expected; const char* warning; };
    const Case cases[] =
    {
        { "folder and extension dropped", "sub\\Take 2.mp3", "Take 2.wav",  "" },
        { "slash path",                   "a/b/Take 3",      "Take 3.wav",  "" },
        { "case only",                    "take 1.wav",      "take 1.wav",  "" },
        { "nothing legal",                "sub/",            "Take 1.wav",  "The filename you entered wasn't legal" },
        { "dots",                         "..",              "Take 1.wav",  "The filename you entered wasn't legal" },
        { "control characters",           "Take\t4\x01",       "Take4.wav",   "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own folder, "case only" using "Audio/caseonly", so the check that
        // exactly one file is there isn't disturbed by the other cases.
        auto folder = juce::String ("Audio/") + juce::String (c.name).removeCharacters (" ");
        auto item = addItem ("wave", folder + "/Take 1.wav");
        services.clearShownItems();
        services.addTextAnswer (c.typed);

        // After a successful rename comes a question about the clip's name. A refused name never
        // gets that far, and an answer queued for it would be left over for the next case.
        if (juce::String (c.warning).isEmpty())
            services.addAnswer (0);     // keep the clip's name

        MediaFileOperations::renameSourceFile (*item);

        auto expected = song->getDirectory().getChildFile (folder).getChildFile (c.expected);
        // The names are compared as strings because two File objects differing only in case count
        // as equal on some platforms, which would let the "case only" rename pass without having
        // happened.
        EXPECT_EQ (item->getSourceFile().getFileName(), expected.getFileName());
        EXPECT_TRUE (expected.existsAsFile());
        // One file in the folder means the original was moved, not copied beside the new name.
        EXPECT_EQ (song->getDirectory().getChildFile (folder).findChildFiles (juce::File::findFiles, false).size(), 1);
        EXPECT_EQ (lastShown ("warning").contains (c.warning), true);

        if (juce::String (c.warning).isEmpty())
        {
            EXPECT_TRUE (lastShown ("warning").isEmpty());
        }
    }
}

TEST_F (ProjectItemPanelsTest, ReplacingAnExistingFileHappensOnlyAfterOverwriteAndTheClipNameFollowsOnRequest)
{
    auto item = addItem ("wave", "Audio/Take 1.wav");
    // The content differs from the "data" of the item's file, so reading this path later tells
    // which of the two files is there.
    auto other = makeFile ("Audio/Keeper.wav", "keep me");

    // Cancelled at the overwrite question: both files stay as they were.
    services.addTextAnswer ("Keeper");
    // "Keeper" is typed without an extension and gets the item's ".wav", so it meets the existing
    // file and the overwrite question is the first one asked.
    services.addAnswer (0);
    EXPECT_FALSE (MediaFileOperations::renameSourceFile (*item));
    EXPECT_EQ (other.loadFileAsString(), "keep me");
    EXPECT_TRUE (item->getSourceFile().existsAsFile());

    // Overwrite, then rename the clip too.
    services.addTextAnswer ("Keeper");
    // The first 1 agrees to overwrite and the second to rename the clip as well.
    services.addAnswer (1);
    services.addAnswer (1);
    EXPECT_TRUE (MediaFileOperations::renameSourceFile (*item));
    EXPECT_EQ (item->getSourceFile(), other);
    // The path is the same as before but now holds the bytes that were in "Take 1.wav".
    EXPECT_EQ (other.loadFileAsString(), "data");
    EXPECT_EQ (item->getName(), "Keeper");
    EXPECT_FALSE (song->getDirectory().getChildFile ("Audio/Take 1.wav").exists());

    // A folder in the way is never replaced.
    song->getDirectory().getChildFile ("Audio/Folder.wav").createDirectory();
    // Even with the overwrite agreed to, the rename has to fail, because the name belongs to a
    // folder. By now Keeper.wav is the item's own source, so finding it afterwards shows that it
    // wasn't moved.
    services.addTextAnswer ("Folder");
    services.addAnswer (1);
    EXPECT_FALSE (MediaFileOperations::renameSourceFile (*item));
    EXPECT_TRUE (lastShown ("warning").contains ("Couldn't overwrite the existing file"));
    EXPECT_TRUE (other.existsAsFile());
}

TEST_F (ProjectItemPanelsTest, AMoveThatFailsAfterTheOverwriteQuestionLeavesTheExistingFileAsItWas)
{
    auto item = addItem ("wave", "Audio/Take 1.wav");
    auto keeper = makeFile ("Audio/Keeper.wav", "keep me");

    /** Says "Overwrite", and takes the file away meanwhile, as another program might: the
        move then fails. */
    struct FileTakenAway  : public HeadlessApplicationServices
    {
        juce::File file;

        bool showOkCancelBox (const juce::String& title, const juce::String& message,
                              const juce::String& ok, const juce::String& cancel) override
        {
            // Called so that the question is recorded among the shown items; its result is
            // ignored, as this override always agrees.
            HeadlessApplicationServices::showOkCancelBox (title, message, ok, cancel);
            // At this point the rename has already decided to go ahead, so the loss of the source
            // shows up only when the file is to be moved. An existing file removed before that
            // would be lost for nothing.
            file.deleteFile();
            return true;
        }
    };

    FileTakenAway taking;
    taking.file = item->getSourceFile();
    taking.addTextAnswer ("Keeper");
    // The replacement is a local object, so the previous services are put back straight after the
    // call and before any check.
    auto* previous = ApplicationServices::setInstance (&taking);
    const bool renamed = MediaFileOperations::renameSourceFile (*item);
    ApplicationServices::setInstance (previous);

    EXPECT_FALSE (renamed);
    // This is the point of the test: the file that was to be overwritten still has its own content
    // although the move failed.
    EXPECT_EQ (keeper.loadFileAsString(), "keep me");
    bool warned = false;

    for (auto& shown : taking.getShownItems())
        warned = warned || shown.text.contains ("Couldn't rename the file");

    EXPECT_TRUE (warned);
}

TEST_F (ProjectItemPanelsTest, TheLostFileSearchOffersEveryMatchInTheOrderFound)
{
    auto item = addItem ("wave", "Audio/Take 1.wav", false);
    auto search = song->getDirectory().getChildFile ("Found");
    // Two files of the same name in different subfolders, so the search must look below the folder
    // it is given and can't settle on a single match. "Other.wav" must not be offered.
    makeFile ("Found/a/Take 1.wav");
    makeFile ("Found/b/Take 1.wav");
    makeFile ("Found/b/Other.wav");

    // The search is run directly first to learn the order of the matches. The order of folders on
    // disk isn't assumed; the second entry chosen below is simply compared with found[1].
    auto found = MediaFileOperations::findCandidateFiles (search, "Take 1.wav", "Take 1");
    ASSERT_EQ (found.size(), 2);

    // Three answers for three questions in turn: how to look for the file, which folder to search,
    // and which of the matches to use.
    services.addAnswer (1);             // "Search directory"
    services.addFileAnswer (search);
    services.addAnswer (2);             // the second entry of the choice
    EXPECT_TRUE (MediaFileOperations::searchForLostFile (*item));
    EXPECT_EQ (item->getSourceFile(), found[1]);

    // A folder with no match says so and leaves the item alone.
    auto empty = song->getDirectory().getChildFile ("Empty");
    empty.createDirectory();
    auto lost = addItem ("wave", "Audio/Nowhere.wav", false);
    services.addAnswer (1);
    services.addFileAnswer (empty);
    MediaFileOperations::searchForLostFile (*lost);
    EXPECT_TRUE (lastShown ("warning").contains ("No matching files were found in " + empty.getFullPathName()));
    EXPECT_FALSE (lost->getSourceFile().existsAsFile());

    // Cancel: nothing changes.
    services.addAnswer (0);
    // Nothing but the cancel is queued: the search must end there, without asking for a folder.
    EXPECT_FALSE (MediaFileOperations::searchForLostFile (*lost));
}

TEST_F (ProjectItemPanelsTest, TheExternalEditorGetsThePathAsItsOneArgumentWhateverTheNameHolds)
{
    auto out = appDataFolder.getChildFile ("editor-args.txt");
    auto editor = appDataFolder.getChildFile ("stub editor.sh");
    // The stub appends each argument on a line of its own and then END, so a path split in two
    // would show up as two lines. The line ending is given explicitly because a carriage return
    // after "#!/bin/sh" would keep the script from starting.
    ASSERT_TRUE (editor.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                                         + out.getFullPathName() + "'; done\nprintf 'END\\n' >> '" + out.getFullPathName() + "'\n",
                                         false, false, "\n"));

    // Not executable yet: refused with the message, nothing started.
    GlobalFunctions::setSettingValue (SettingKeys::audioEditor, editor.getFullPathName());
    auto plain = addItem ("wave", "Audio/plain.wav");
    services.clearShownItems();
    EXPECT_FALSE (ExternalWaveEditor::editClipInExternalWaveEditor (*plain));
    EXPECT_TRUE (lastShown ("bubble").contains ("No valid wave editor application has been selected"));

    ASSERT_TRUE (editor.setExecutePermission (true));
    GlobalFunctions::setUserSetting (SettingKeys::minimiseOnExtEditor, false);

    // A folder where the file should be is no file to edit.
    auto folderItem = addItem ("wave", "Audio/folder.wav", false);
    song->getDirectory().getChildFile ("Audio/folder.wav").createDirectory();
    services.clearShownItems();
    EXPECT_FALSE (ExternalWaveEditor::editClipInExternalWaveEditor (*folderItem));
    EXPECT_TRUE (lastShown ("bubble").contains ("Couldn't find the wave file this clip refers to"));

    // Names with characters that a shell or an option parser would treat specially: a space, both
    // quotes, a command substitution in two spellings, a semicolon and a leading dash. Passed
    // through a shell, "a;touch x.wav" would be split into two commands.
    const char* names[] = { "with space.wav", "quo\"te's.wav", "$(touch x).wav", "`touch x`.wav", "a;touch x.wav", "-rf.wav" };

    for (auto* name : names)
    {
        SCOPED_TRACE (name);
        // The stub only appends, so lines from the previous name have to be removed before the
        // next start.
        out.deleteFile();
        auto item = addItem ("wave", juce::String ("Hostile/") + name);
        ASSERT_TRUE (ExternalWaveEditor::editClipInExternalWaveEditor (*item));

        // The stub writes END last; a loaded machine may take a while to start it.
        for (int i = 0; i < 400 && ! out.loadFileAsString().contains ("END"); ++i)
            juce::Thread::sleep (25);

        // The whole text is compared: exactly one argument line, holding the full path unchanged,
        // followed by END.
        EXPECT_EQ (out.loadFileAsString(), item->getSourceFile().getFullPathName() + "\nEND\n");
    }

    // A "touch x" run by a shell would leave its file in the working directory or beside the media
    // files, so both places are checked.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("x").exists());
    EXPECT_FALSE (song->getDirectory().getChildFile ("Hostile/x").exists());
}

TEST_F (ProjectItemPanelsTest, AnEditsMaterialIsListedOnceWithItsUsedPartsAndOnlyUpdateEditRepointsItsClips)
{
    auto* projects = ProjectManager::getInstance();
    // The second project owns the take, which makes it external material as seen from an Edit in
    // "Song".
    auto libraryFolder = appDataFolder.getChildFile ("panels").getNonexistentChildFile ("Library", {}, false);
    libraryFolder.createDirectory();
    auto library = projects->createProjectFile (libraryFolder.getChildFile ("Library.fervaline"), projects->getActiveProjectsFolder());
    ASSERT_NE (library, nullptr);

    auto takeFile = libraryFolder.getChildFile ("take.wav");
    ASSERT_TRUE (takeFile.replaceWithText ("data"));
    auto take = library->createNewItem (takeFile, "wave", "take", {}, 5, false);
    take->setLength (3.0);
    auto local = addItem ("wave", "Audio/local.wav");
    local->setLength (10.0);

    auto edit = song->getProjectItemAt (0);
    ASSERT_EQ (edit->getType(), "edit");
    // Every clip lasts 1 second, so its offset alone decides which part of the source it uses.
    const auto clip = [] (const char* name, ProjectItemID id, double offset)
    {
        return "<CLIP type=\"wave\" name=\"" + juce::String (name) + "\" start=\"0\" length=\"1\" offset=\""
                 + juce::String (offset) + "\" source=\"" + id.toString() + "\"/>";
    };
    // Four clips: "a" and "c" use the library's take, "b" the project's own file, and "gone" an ID
    // that no project has. The last must be passed over without stopping the search.
    ASSERT_TRUE (edit->getSourceFile().replaceWithText ("<EDIT><TRACK>" + clip ("a", take->getID(), 0.0)
                                                         + clip ("b", local->getID(), 1.0) + clip ("c", take->getID(), 2.5)
                                                         + clip ("gone", ProjectItemID (9, 0x5151), 0.0) + "</TRACK></EDIT>"));

    // Listed from the last clip to the first, each item once; a range past the end is cut at it.
    auto material = EditItemOperations::findMaterialReferencedByEdit (*edit);
    // Two items come from four clips, since the take is used twice and "gone" leads nowhere. Clip
    // "c" would use 2.5 to 3.5 of a take 3 seconds long, so its range ends at 3.001, a millisecond
    // past the end. Clip "a" comes second with 0 to 1.
    ASSERT_EQ (material.size(), 2);
    EXPECT_EQ (material[0].itemID, take->getID());
    ASSERT_EQ (material[0].usedRanges.size(), 2);
    EXPECT_NEAR (material[0].usedRanges[0].getStart(), 2.5, 1e-9);
    EXPECT_NEAR (material[0].usedRanges[0].getEnd(), 3.001, 1e-9);
    EXPECT_NEAR (material[0].usedRanges[1].getEnd(), 1.0, 1e-9);
    EXPECT_EQ (material[1].itemID, local->getID());

    ProjectItemSelectableClass itemClass;
    itemClass.setProperty ({ { edit.get() }, PropertyId ("Find Referenced Material"), {}, {} });
    auto* mediaList = content->getProjectTab()->getMediaList();
    EXPECT_EQ (mediaList->getProject(), nullptr);
    EXPECT_TRUE (mediaList->getTitleLabel().getText().startsWith ("All material referenced by edit"));

    // The text and the number of items are kept as they are now, so that cancelling and importing
    // without an update can be compared with them.
    const auto editText = edit->getSourceFile().loadFileAsString();
    const auto numItems = song->getNumItems();

    services.addAnswer (0);     // "Cancel"
    itemClass.setProperty ({ { edit.get() }, PropertyId ("Import External Files..."), {}, {} });
    EXPECT_EQ (song->getNumItems(), numItems);

    services.addAnswer (2);     // "Just Import Files": a copy of the take, the Edit as it was
    itemClass.setProperty ({ { edit.get() }, PropertyId ("Import External Files..."), {}, {} });
    // One more item, although two clips use the take: it is copied once, and the project's own
    // file isn't copied again.
    EXPECT_EQ (song->getNumItems(), numItems + 1);
    EXPECT_EQ (edit->getSourceFile().loadFileAsString(), editText);

    services.addAnswer (1);     // "Update Edit": the clips name the copy
    itemClass.setProperty ({ { edit.get() }, PropertyId ("Import External Files..."), {}, {} });
    const auto updated = edit->getSourceFile().loadFileAsString();
    // With the take's ID gone from the text, both clips that used it have been repointed. The
    // local file's ID must still be there, as it needed no copy.
    EXPECT_FALSE (updated.contains (take->getID().toString()));
    EXPECT_TRUE (updated.contains (local->getID().toString()));

    // An Edit of this project's material only: said so.
    auto plain = song->createNewEdit();
    ASSERT_NE (plain, nullptr);
    // The only clip here uses a file of the same project, so there is nothing to import and a
    // warning is expected.
    ASSERT_TRUE (plain->getSourceFile().replaceWithText ("<EDIT><TRACK>" + clip ("b", local->getID(), 0.0) + "</TRACK></EDIT>"));
    services.clearShownItems();
    services.addAnswer (2);
    itemClass.setProperty ({ { plain.get() }, PropertyId ("Import External Files..."), {}, {} });
    EXPECT_TRUE (lastShown ("warning").contains ("No external clips were found in this edit."));
}

TEST_F (ProjectItemPanelsTest, SelectAllSelectsEveryRowOfTheMediaListAndOtherDirectionsNone)
{
    addItem ("wave", "Audio/a.wav");
    addItem ("midi", "MIDI/b.mid");
    auto* mediaList = content->getProjectTab()->getMediaList();
    mediaList->setProject (song);

    // The media list can have several trees, so the selected rows are added up over all of them.
    auto numSelected = [&]
    {
        int n = 0;

        for (auto* tree : mediaList->getTreeViews())
            n += tree->getNumSelectedItems();

        return n;
    };

    ProjectItemSelectableClass itemClass;
    SelectableClass::SelectOtherObjectsParams params;
    // This direction is tried first, while nothing is selected yet, so a count of 0 shows that the
    // call selected nothing.
    params.relationship = 1;    // down: not this class's
    itemClass.selectOtherObjects (params);
    EXPECT_EQ (numSelected(), 0);

    params.relationship = 6;    // all
    itemClass.selectOtherObjects (params);
    // The count includes the Edit a new project starts with, not just the two items added above.
    EXPECT_EQ (numSelected(), song->getNumItems());
}
