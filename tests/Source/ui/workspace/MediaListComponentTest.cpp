/*
 * Exercises the media list of the Projects tab inside a test window: which panel or folder an item
 * lands in, sorting, stored view options, layout, selection, clipboard, file drops and painting.
 * The fixture builds one project with an Edit and two WAV items, shows the workspace and selects
 * the project, and the tests then drive the list through its public methods. Row changes reach the
 * application's SelectionManager only after a delay, and header or project changes arrive as
 * messages, so tests pump the message loop before they read results. Settings and the clipboard
 * are shared by the whole process, which is why tests write or clear them before relying on them.
 */
#include "../mainwindow/ProjectsTabTest.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/macros/FervalineCommandManager.h"
#include "ui/workspace/MediaListComponent.h"
#include "ui/workspace/MediaListItems.h"
#include "ui/ColourVariables.h"
#include "ui/propertypanels/ProjectItemSelectableClass.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using Media = MediaListComponent;

namespace
{
    /** Silence of the length as a 16-bit WAV file. */
    juce::File writeWav (const juce::File& file, int numSamples = 4410)
    {
        file.getParentDirectory().createDirectory();
        // A FileOutputStream opens an existing file at its end, so an old file has to go first or
        // the new WAV would be appended to it.
        file.deleteFile();
        juce::WavAudioFormat wav;
        // The writer takes over the stream and completes the WAV header when it is destroyed on
        // return, so callers get a finished file. At 16 bits mono, the default 4410 samples are
        // 0.1 seconds and 8820 bytes of audio data.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));

        if (writer != nullptr)
        {
            juce::AudioBuffer<float> silence (1, numSamples);
            silence.clear();
            writer->writeFromAudioSampleBuffer (silence, 0, numSamples);
        }

        return file;
    }

    // Keeps order, duplicates and empty texts, so the result can be compared element by element
    // with what describe() returns.
    juce::StringArray lines (std::initializer_list<juce::String> texts)
    {
        juce::StringArray result;

        for (auto& t : texts)
            result.add (t);

        return result;
    }

    //==============================================================================
    /** The Projects tab's media list over a project "Media" with an Edit, a recording and an
        export (and whatever a test adds). */
    class MediaListComponentTest  : public fervaline_test::ProjectsTabTest
    {
    protected:
        void SetUp() override
        {
            ProjectsTabTest::SetUp();

            // A skip in the base class only returns from its own SetUp(), so without this check
            // the code below would run on a fixture that was never built.
            if (IsSkipped())
                return;

            // Comes before any item is selected, as the selection code looks up the class
            // registered for an object.
            ProjectItemSelectableClass::registerWith (selectableClasses);

            auto* projects = ProjectManager::getInstance();
            project = projects->addProjectToFolder (makeUnlistedProject ("Media"), true, -1, projects->getActiveProjectsFolder());
            ASSERT_NE (project, nullptr);
            // Read before addWave() runs, while index 0 is still the Edit. Items created later can
            // take the front places, as the paste test shows when it finds its two new items at 0
            // and 1.
            editItem = project->getProjectItemAt (0);
            recording = addWave ("Recorded/take 1.wav", "take 1", 2);
            exported = addWave ("Exported/mix.wav", "mix", 3);
            content->showWorkspace();
            // Selecting the project here is what makes the media list show it; from then on
            // media() has rows for the three items.
            ASSERT_TRUE (projectList().selectProject (*project));
            // A hidden list does not pass its row selection on to the application, so the
            // selection tests depend on the window being visible.
            window->setVisible (true);
        }

        void TearDown() override
        {
            // The counted references are dropped before the base class takes its surroundings
            // down, so that no item or project outlives them through this fixture. This also runs
            // after a skipped SetUp(), when they are all still null.
            editItem = recording = exported = nullptr;
            project = nullptr;
            ProjectsTabTest::TearDown();

            // The lists store their column layout when they go; the next test starts without it.
            GlobalFunctions::removeSettingValue (SettingKeys::projectListColumns);
        }

        // Writes the file under the project's folder and makes a "wave" item for it. The category
        // picks the folder: 2 shows under "Recorded Audio" and 3 under "Exported Audio/MIDI",
        // while 4 has no panel and appears under "Recorded Audio" in the single list only. The
        // rows may follow later, so tests deliver pending messages before looking for them.
        ProjectItem::Ptr addWave (const juce::String& path, const juce::String& name, int category, int samples = 4410)
        {
            auto file = writeWav (project->getDirectory().getChildFile (path), samples);
            return project->createNewItem (file, "wave", name, {}, category, false);
        }

        // Neither pointer is checked: the workspace must have been shown first, as SetUp() does.
        Media& media()      { return *content->getProjectTab()->getMediaList(); }

        /** The item rows of a root, folder by folder: "Folder name: row, row". */
        static juce::StringArray describe (Media::RootItem& root)
        {
            juce::StringArray lines;

            for (int i = 0; i < root.getNumSubItems(); ++i)
            {
                // Relies on the tree being exactly root, folder, item row; a different kind of
                // child would give a null pointer here.
                auto* folder = dynamic_cast<Media::FolderItem*> (root.getSubItem (i));
                juce::StringArray rows;

                for (int j = 0; j < folder->getNumSubItems(); ++j)
                    rows.add (dynamic_cast<Media::MediaItem*> (folder->getSubItem (j))->getColumnText (MediaListColumns::name));

                // A folder without rows still gives a line, ending in a colon and a space, such as
                // "Movies: ".
                lines.add (folder->getCategoryName() + ": " + rows.joinIntoString (", "));
            }

            return lines;
        }

        // Returns the first row with that name, or null. The row belongs to the tree and is gone
        // once the list rebuilds its rows, so tests look it up again instead of keeping it across
        // a project change.
        Media::MediaItem* findRow (const juce::String& name)
        {
            for (auto* root : media().getRootItems())
                for (int i = 0; i < root->getNumSubItems(); ++i)
                    for (int j = 0; j < root->getSubItem (i)->getNumSubItems(); ++j)
                        if (auto* row = dynamic_cast<Media::MediaItem*> (root->getSubItem (i)->getSubItem (j));
                            row->getColumnText (MediaListColumns::name) == name)
                            return row;

            return nullptr;
        }

        void waitForTheSelectionUpdate()
        {
            // A failed assertion here leaves only this helper; the test is marked as failed but
            // carries on with its next line.
            ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! media().isSelectionUpdatePending(); }, 5000));
        }

        // Names come in the order of the selection, and selected objects that are not project
        // items are left out. Tests that don't care about the order sort the result.
        juce::StringArray selectedNames()
        {
            juce::StringArray names;

            for (auto* s : content->getProjectTab()->getSelectionManager()->getSelectedObjects())
                if (auto* item = dynamic_cast<ProjectItem*> (s))
                    names.add (item->getName());

            return names;
        }

        Project::Ptr project;
        ProjectItem::Ptr editItem, recording, exported;
        SelectableClass::Registrations selectableClasses;     // as the application's start-up makes them
    };
}

//==============================================================================
TEST_F (MediaListComponentTest, EachItemGoesToItsPanelOrToItsFolderOfTheSingleList)
{
    // Category 4 tells the two views apart: the panels count 3 items without it, the single list
    // counts 4 with it.
    auto archived = addWave ("Archived/old.wav", "old", 4);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    const auto editName = editItem->getName();

    ASSERT_TRUE (media().isDetailed());
    auto roots = media().getRootItems();
    ASSERT_EQ (roots.size(), 3);
    EXPECT_EQ (describe (*roots[0]), juce::StringArray { "Edits: " + editName });
    EXPECT_EQ (describe (*roots[1]), lines ({ "Recorded Audio: take 1", "Imported Audio/MIDI: ", "Rendered Audio/MIDI: ", "Movies: " }));
    EXPECT_EQ (describe (*roots[2]), juce::StringArray { "Exported Audio/MIDI: mix" });
    EXPECT_EQ (media().getTotalItemCount(), 3) << "an archived item has no panel";

    // Choice 241 switches to the single list and 242 goes back to the panels. The roots are
    // fetched again afterwards because there is now one instead of three.
    media().viewOptionChosen (241);
    roots = media().getRootItems();
    ASSERT_EQ (roots.size(), 1);
    EXPECT_EQ (describe (*roots[0]), lines ({ "Edits: " + editName, "Recorded Audio: old, take 1", "Imported Audio/MIDI: ",
                                              "Rendered Audio/MIDI: ", "Exported Audio/MIDI: mix", "Movies: " }));
    EXPECT_EQ (media().getTitleLabel().getText(), "All items in project: 'Media'");
    EXPECT_EQ (media().getCountLabel().getText(), "4 items");
}

TEST_F (MediaListComponentTest, TheComparatorSortsEachColumnBothWaysWithNamesInNaturalOrder)
{
    // Both "Take" files hold 100 samples, so their sizes are equal and only the names can decide
    // between them. "big" has 40000 samples, which is 80000 bytes of audio data against 200.
    auto small = addWave ("Imported/Take 10.wav", "Take 10", 5, 100);
    auto same = addWave ("Imported/Take 2.wav", "Take 2", 5, 100);
    auto big = addWave ("Imported/big.wav", "big", 5, 40000);
    auto gone = addWave ("Imported/gone.wav", "gone", 5, 100);
    // Deleted only after the item was made, so the item still exists but has no file to take a
    // size or date from.
    gone->getSourceFile().deleteFile();
    // The content is WAV data whatever the extension says; the type column goes by the type string
    // given to the item.
    auto midi = project->createNewItem (writeWav (project->getDirectory().getChildFile ("Imported/tune.mid")), "midi", "tune", {}, 5, false);
    auto video = project->createNewItem (writeWav (project->getDirectory().getChildFile ("Movies/clip.mov")), "video", "clip", {}, 8, false);
    // Sets lengths that differ from the files' own, since both recordings are equally long and the
    // length column would otherwise fall back to the names.
    small->setLength (10.0);
    same->setLength (2.0);
    big->getSourceFile().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (3));
    small->setDescription ("b part|x");
    same->setDescription ("a part|z");

    // These rows stand alone, outside any tree: a row needs only the list and an item ID. The
    // false asks for the single-list form.
    auto row = [&] (const ProjectItem::Ptr& item) { return std::make_unique<Media::MediaItem> (media(), false, item->getID()); };
    auto rSmall = row (small), rSame = row (same), rBig = row (big), rGone = row (gone), rEdit = row (editItem),
         rMidi = row (midi), rVideo = row (video);
    Media::MediaItem rNone (media(), false, ProjectItemID (12345, 54321));     // an item that is not found

    // The expected value is compared exactly, so the comparator has to return -1 or 1 and not just
    // a number of the right sign. When sizes tie, the direction turns the name order round as
    // well: "Take 2" against "Take 10" gives -1 ascending and 1 descending.
    struct Case { int column, direction; Media::MediaItem* a; Media::MediaItem* b; int expected; };
    namespace C = MediaListColumns;

    const Case cases[] =
    {
        { C::size, 1,  rSmall.get(), rBig.get(),  -1 },
        { C::size, -1, rSmall.get(), rBig.get(),   1 },        // descending: the largest first
        { C::size, -1, rGone.get(),  rSmall.get(), 1 },        // a missing file (-1) last when descending
        { C::size, 1,  rGone.get(),  rSmall.get(), -1 },       // ... and first when ascending
        { C::size, 1,  rSame.get(),  rSmall.get(), -1 },       // equal sizes: Take 2 before Take 10
        { C::size, -1, rSame.get(),  rSmall.get(),  1 },
        { C::name, 1,  rSame.get(),  rSmall.get(), -1 },
        { C::type, 1,  rEdit.get(),  rMidi.get(),  -1 },       // "edit" < "midi" < "video" < "wave"
        { C::type, 1,  rMidi.get(),  rVideo.get(), -1 },
        { C::type, 1,  rVideo.get(), rBig.get(),   -1 },
        { C::type, -1, rEdit.get(),  rMidi.get(),   1 },
        { C::modified, 1, rBig.get(), rSmall.get(), -1 },      // three days older
        { C::length, 1, rSame.get(), rSmall.get(), -1 },
        { C::length, -1, rSame.get(), rSmall.get(),  1 },
        { C::description, 1, rSame.get(), rSmall.get(), -1 },  // "a part" before "b part"
        { C::project, 1, rSame.get(), rSmall.get(), -1 },      // same project: the names decide
        { C::size, 1,  &rNone,       rSmall.get(), -1 },       // no item: first, whatever the direction
        { C::size, -1, &rNone,       rSmall.get(), -1 },
        { C::size, -1, rSmall.get(), &rNone,        1 },
    };

    for (auto& c : cases)
    {
        // Names the failing case in the output, as all cases share the one expectation below.
        SCOPED_TRACE ("column " + juce::String (c.column) + (c.direction > 0 ? " up: " : " down: ")
                       + c.a->getColumnText (C::name) + " vs " + c.b->getColumnText (C::name));
        EXPECT_EQ (MediaItemComparator (c.column, c.direction).compareElements (*c.a, *c.b), c.expected);
    }

    EXPECT_EQ (rGone->getColumnText (C::size), "??");
    EXPECT_EQ (rGone->getColumnText (C::created), "??");
    EXPECT_EQ (rEdit->getColumnText (C::length), "0 secs");
}

TEST_F (MediaListComponentTest, AClickOnAColumnHeaderSortsEveryFolderStably)
{
    // The audio data comes to 200 bytes for each of these two, 160000 for "huge" and 8820 for the
    // fixture's "take 1", so exactly one pair ties on size.
    addWave ("Recorded/take 10.wav", "take 10", 2, 100);
    addWave ("Recorded/take 2.wav", "take 2", 2, 100);
    addWave ("Recorded/huge.wav", "huge", 2, 80000);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    // Walks the tree anew on each call, so it sees the order after the latest sort. Root 1 is the
    // middle panel and its first folder is "Recorded Audio".
    auto recordedFolder = [&] { return describe (*media().getRootItems()[1])[0]; };
    EXPECT_EQ (recordedFolder(), "Recorded Audio: huge, take 1, take 2, take 10") << "sorted by name at first";

    media().getHeader().setSortColumnId (MediaListColumns::size, false);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());     // the header tells its listeners later
    // Descending by size, the tied pair is also in descending name order, so "take 10" stands
    // before "take 2". The ascending sort below is the exact reverse of this list.
    EXPECT_EQ (recordedFolder(), "Recorded Audio: huge, take 1, take 10, take 2");

    media().getHeader().setSortColumnId (MediaListColumns::size, true);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (recordedFolder(), "Recorded Audio: take 2, take 10, take 1, huge");
}

TEST_F (MediaListComponentTest, FormatMediaDateSaysTodayWeekdayDateOrYear)
{
    // Months count from 0 in juce::Time, so 2 is March. Passing the present time in as a parameter
    // keeps the expected texts independent of the day the test runs.
    const juce::Time now (2026, 2, 13, 12, 0, 0, 0, true);      // Friday 13 March 2026, noon
    const auto hours = [] (double h) { return juce::RelativeTime::hours (h); };

    struct Case { juce::Time t; const char* expected; };

    // The choice goes by calendar day and not by elapsed hours: 20 hours before Friday noon is
    // Thursday 16:00, so it gets a weekday and not "Today". 121 hours back is Sunday 11:00, still
    // a weekday, while ten days back needs the date, and another year adds the year. A time of
    // zero counts as unknown.
    const Case cases[] =
    {
        { juce::Time(),                                 "??" },
        { now - hours (3),                              "Today 09:00" },
        { now - hours (20),                             "Thu 16:00" },          // under a day, but yesterday
        { now - hours (24 * 5 + 1),                     "Sun 11:00" },
        { now - hours (24 * 10),                        "03 Mar 12:00" },
        { juce::Time (2025, 2, 3, 11, 0, 0, 0, true),   "03 Mar 2025 11:00" },
        { now + hours (2),                              "13 Mar 14:00" },       // in the future
    };

    for (auto& c : cases)
        EXPECT_EQ (formatMediaDate (c.t, now), c.expected);

    EXPECT_EQ (getItemCountText (1), "1 item");
    EXPECT_EQ (getItemCountText (3), "3 items");
    EXPECT_EQ (getItemCountText (0), "0 items");
}

TEST_F (MediaListComponentTest, ViewOptionsAndColumnsAreStoredAndComeBack)
{
    // Reads the stored setting and not the list's own flags, so the checks show that a choice was
    // saved at once.
    auto flags = [] { return GlobalFunctions::getUserSetting (SettingKeys::projectTabFlags).toString(); };

    // First start: the three panels, sorted by name.
    EXPECT_EQ (media().getPanelFlags().toString (2), "111");
    // The flags print in base 2 with panel 0 as the rightmost digit, so "101" means the first and
    // the third panel.
    EXPECT_EQ (media().getHeader().getSortColumnId(), MediaListColumns::name);

    media().viewOptionChosen (241);
    EXPECT_EQ (GlobalFunctions::getUserSetting (SettingKeys::singleListProjects).toString(), "1");
    EXPECT_EQ (flags(), "111");

    // In the single list the panel items are disabled but keep their ticks.
    auto menu = media().createViewOptionsMenu();

    // Choices from 243 up are the three panel entries; the two view entries before them are passed
    // over.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (auto& item = it.getItem(); item.itemID >= 243)
            EXPECT_TRUE (! item.isEnabled && item.isTicked) << item.text;

    // Back to the panels first, then each of the three choices turns one panel off. Starting from
    // 111, the third would leave none, so flag 0 is set again and "1" is stored.
    media().viewOptionChosen (242);
    for (auto id : { 243, 244, 245 })
        media().viewOptionChosen (id);

    EXPECT_EQ (flags(), "1") << "with every panel off the Edits come back";
    EXPECT_TRUE (media().getPanelTree (0).isVisible());
    EXPECT_FALSE (media().getPanelTree (1).isVisible());

    struct Case { const char* storedFlags; const char* columns; const char* flagsSeen; bool sizeHidden; };

    const Case cases[] =
    {
        { "101", nullptr,                "101", false },
        { "000", nullptr,                "0",   false },      // no panel until the next choice
        { "1x1", "not a layout <<",      "11",  false },      // other characters skipped; the columns as added
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.storedFlags);
        // Stored before the list is made, because a list reads its flags and columns when it is
        // constructed.
        GlobalFunctions::setUserSetting (SettingKeys::projectTabFlags, juce::String (c.storedFlags));

        // Has to be written in the same pass that uses it: the list of the pass before stored its
        // own layout when it went, which would replace anything written earlier. A null leaves the
        // stored layout as it is.
        if (c.columns != nullptr)
            GlobalFunctions::setSettingValue (SettingKeys::projectListColumns, juce::String (c.columns));

        // Declared before the list, which holds on to it, so that it is destroyed after the list.
        SelectionManager selection;
        Media list (selection);
        EXPECT_EQ (list.getPanelFlags().toString (2), c.flagsSeen);
        EXPECT_EQ (list.getHeader().isColumnVisible (MediaListColumns::size), ! c.sizeHidden);
        // Counts visible columns only, so this also shows that no column was hidden by the
        // unreadable layout.
        EXPECT_EQ (list.getHeader().getNumColumns (true), 8);

        list.viewOptionChosen (0);          // dismissed: flag 0 is forced back on
        EXPECT_TRUE (list.getPanelFlags()[0]);
    }

    // The user's layout is stored when a list goes and taken by the next one.
    {
        // The block ends the first list's life before the next is made; without it the layout
        // would not be stored yet when the second list reads it.
        SelectionManager selection;
        Media list (selection);
        list.getHeader().setColumnVisible (MediaListColumns::description, false);
        list.getHeader().setColumnWidth (MediaListColumns::name, 333);
        list.getHeader().setSortColumnId (MediaListColumns::size, false);
    }

    SelectionManager selection;
    Media next (selection);
    EXPECT_FALSE (next.getHeader().isColumnVisible (MediaListColumns::description));
    EXPECT_EQ (next.getHeader().getColumnWidth (MediaListColumns::name), 333);
    EXPECT_EQ (next.getHeader().getSortColumnId(), MediaListColumns::size);
    // The false given to setSortColumnId() above, a descending sort, must survive the round trip
    // along with the column.
    EXPECT_FALSE (next.getHeader().isSortedForwards());
}

TEST_F (MediaListComponentTest, TwoPanelsShareTheBodyWithAGapAndTheLastIsCutAtItsEdge)
{
    // Panels 0 and 2 are on and the middle one is off, so the third panel has to move up beside
    // the first.
    GlobalFunctions::setUserSetting (SettingKeys::projectTabFlags, juce::String ("101"));
    SelectionManager selection;
    Media list (selection);

    // A list 624 wide has a body of 600 (4 + 8 on each side).
    list.setBounds (0, 0, 624, 400);
    auto& edits = list.getPanelTree (0);
    auto& exports = list.getPanelTree (2);

    // The first panel takes half the body, 300 pixels from x 12, so it ends at 312. After a gap of
    // 16 the other starts at 328, where a full 300 would reach 628; it is cut at the body's edge,
    // 612, which leaves 284. The height is 400 less 52 above and 12 below.
    EXPECT_EQ (edits.getBounds(), juce::Rectangle<int> (12, 52, 300, 336));
    EXPECT_EQ (exports.getX(), edits.getX() + 316);
    EXPECT_EQ (exports.getWidth(), 284);
    EXPECT_FALSE (list.getPanelTree (1).isVisible());
}

TEST_F (MediaListComponentTest, RowSelectionsBecomeTheApplicationsOnceTheButtonIsUp)
{
    ASSERT_TRUE (media().isShowing()) << "the selection follows only a list on the screen";
    auto& selection = *content->getProjectTab()->getSelectionManager();
    auto* editFolder = media().getRootItems()[0]->getSubItem (0);
    auto* recordedFolder = media().getRootItems()[1]->getSubItem (0);
    const auto editName = editItem->getName();

    struct Case
    {
        const char* name;
        std::function<void()> select;
        juce::StringArray expected;
    };

    auto rowOf = [&] (const juce::String& name) { return findRow (name); };
    // Row selection reads the global modifier state, so it is set for the one call and put back,
    // or every later selection would count as a ctrl-click.
    auto withCtrl = [] (std::function<void()> f)
    {
        const auto previous = juce::ModifierKeys::currentModifiers;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
        f();
        juce::ModifierKeys::currentModifiers = previous;
    };

    // The argument is the tree to spare; null spares none, so the rows of all panels are
    // deselected.
    auto clearRows = [&] { media().deselectInOtherTrees (nullptr); };

    // The actions look up their rows when they run, and the order inside one action matters: the
    // last selection decides whether the rows of other panels stay. Folder rows never reach the
    // application's selection themselves. One alone leaves it as it was, two empty it, and next to
    // an item row only the item counts.
    const Case cases[] =
    {
        { "one row",                      [&] { rowOf ("take 1")->setSelected (true, true); },                   { "take 1" } },
        { "ctrl-click in a second panel", [&] { rowOf ("take 1")->setSelected (true, true);
                                                withCtrl ([&] { rowOf ("mix")->setSelected (true, false); }); }, { "take 1", "mix" } },
        { "a click without ctrl",         [&] { rowOf ("take 1")->setSelected (true, true);
                                                rowOf ("mix")->setSelected (true, true); },                      { "mix" } },
        { "a folder row with an item row", [&] { recordedFolder->setSelected (true, true);
                                                 rowOf ("take 1")->setSelected (true, false); },                 { "take 1" } },
        { "one folder row alone keeps the selection", [&] { editFolder->setSelected (true, true); },            { editName } },
        { "two folder rows empty it",     [&] { editFolder->setSelected (true, true);
                                                recordedFolder->setSelected (true, true); },                     {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearRows();
        // Gives each case a known earlier selection. It is what separates "kept", which yields the
        // Edit's name, from "emptied", which yields no names.
        selection.selectOnly (editItem.get());      // what was selected before
        c.select();
        media().scheduleSelectionUpdate (1);        // as a row's change does (folder rows start none)
        waitForTheSelectionUpdate();
        EXPECT_EQ (selectedNames(), c.expected);
    }

    // While the button is held (a drag over the rows) nothing changes; the release brings it.
    selection.deselectAll();
    // From here the button counts as held, so the update that the row's selection starts stays
    // pending.
    services.setMouseButtonDown (true);
    rowOf ("mix")->setSelected (true, true);
    fervaline_test::pumpFor (200);      // nothing may happen meanwhile: the timer keeps waiting
    EXPECT_TRUE (selectedNames().isEmpty());
    EXPECT_TRUE (media().isSelectionUpdatePending());
    // No row changes again after this: the pending update notices the release by itself and then
    // applies the selection.
    services.setMouseButtonDown (false);
    waitForTheSelectionUpdate();
    EXPECT_EQ (selectedNames(), juce::StringArray { "mix" });
}

TEST_F (MediaListComponentTest, CopiedItemsPasteIntoAnotherProjectAndReplaceOnlyOlderClipSets)
{
    auto* clipboard = Clipboard::getInstance();
    // The clipboard is one object for the whole process, so entries left by an earlier test have
    // to go before the counts below mean anything.
    clipboard->clear();
    clipboard->addEntry (juce::XmlElement ("TRACKSET"));
    clipboard->addEntry (juce::XmlElement ("CLIPSET"));

    // A description set on the source item, so that the paste can be seen to carry it over; "mix"
    // has none and pastes with an empty one.
    recording->setDescription ("first take");
    findRow ("take 1")->setSelected (true, true);
    const auto previous = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    findRow ("mix")->setSelected (true, false);     // ctrl keeps the other panel's row
    juce::ModifierKeys::currentModifiers = previous;
    media().copySelectionToClipboard();

    // Still two entries: the copy removed the old CLIPSET and added its own at the end, and left
    // the TRACKSET alone.
    ASSERT_EQ (clipboard->getNumEntries(), 2);
    EXPECT_EQ (clipboard->getEntry (0)->getTagName(), "TRACKSET");
    auto* clipSet = clipboard->getEntry (1);
    ASSERT_EQ (clipSet->getNumChildElements(), 2);
    // The clip refers to its item by ID, which is how the paste finds the recording again from
    // another project.
    EXPECT_EQ (clipSet->getChildElement (0)->getStringAttribute ("source"), recording->getID().toString());

    // A clip whose source is garbage is passed over.
    juce::XmlElement garbage ("CLIPSET");
    // This source does not parse as an item ID. The paste below reads this entry too, yet the
    // project grows by two and not three.
    garbage.createNewChildElement ("CLIP")->setAttribute ("source", "zz/not an id");
    clipboard->addEntry (garbage);

    auto* projects = ProjectManager::getInstance();
    auto other = projects->addProjectToFolder (makeUnlistedProject ("Other"), true, -1, projects->getActiveProjectsFolder());
    ASSERT_NE (other, nullptr);
    const auto before = other->getNumItems();
    // Only the list's project changes here; the paste goes into whichever project the list shows,
    // not the one the items were copied from.
    media().setProject (other);
    media().pasteFromClipboard();

    ASSERT_EQ (other->getNumItems(), before + 2);
    juce::StringArray pasted;

    // The pasted items are found at the front of the project, ahead of the ones it already had.
    // The names are sorted afterwards because their order among themselves is not part of the
    // check.
    for (int i = 0; i < 2; ++i)
        pasted.add (other->getProjectItemAt (i)->getName() + " / " + other->getProjectItemAt (i)->getItemDescription());

    pasted.sort (false);
    EXPECT_EQ (pasted.joinIntoString ("; "), "mix / ; take 1 / first take");

    // Nothing shown: the user is told, and nothing is added.
    media().clear();
    // Emptied first, so that the last message shown can only come from the paste below.
    services.clearShownItems();
    media().pasteFromClipboard();
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_TRUE (services.getShownItems().back().text.startsWith ("You need to view a project's contents"));
    EXPECT_EQ (other->getNumItems(), before + 2);
}

TEST_F (MediaListComponentTest, PastingIntoTheEditRunsThePasteAndGivesTheUserBackTheirClipboard)
{
    // Hands the tab an Edit that is already made, without playback, so that the window has a
    // current Edit and no file needs loading.
    struct LoadedEditTab  : public EditTab
    {
        LoadedEditTab (MainWindow& w, ProjectItem::Ptr item)
            : EditTab (w, item, std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, item->getID(), item->getSourceFile())) {}
    };

    // A stand-in for the paste command: what the clipboard holds when it runs.
    struct PasteRecorder  : public juce::ApplicationCommandTarget
    {
        // Null ends the chain of targets, so a command this one does not list goes nowhere else.
        juce::ApplicationCommandTarget* getNextCommandTarget() override             { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override            { ids.add (0x6581e93); }
        // No flags means the command is not disabled; a disabled one would never get to perform().
        void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo& info) override { info.flags = 0; }
        bool perform (const InvocationInfo&) override
        {
            auto* c = Clipboard::getInstance();
            // Expects exactly one entry holding a CLIP. If the user's own entry were still on the
            // clipboard during the paste, "wrong" would be recorded.
            auto* clip = c->getNumEntries() == 1 ? c->getEntry (0)->getChildByName ("CLIP") : nullptr;
            seen.add (clip != nullptr ? clip->getStringAttribute ("name") : "wrong");
            return true;
        }

        juce::StringArray seen;
    };

    FervalineCommandManager commands;
    commands.registerBuiltInCommands();
    PasteRecorder recorder;
    commands.setFirstCommandTarget (&recorder);

    auto* tab = new LoadedEditTab (*window, editItem);
    content->addTab (tab, "Song", -1, nullptr);
    // Brings the workspace back after the tab was added, so that the rows are on show while the
    // Edit still counts as the current one, which is checked below.
    content->showWorkspace();
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    auto* clipboard = Clipboard::getInstance();
    clipboard->clear();
    juce::XmlElement users ("TRACKSET");
    // A mark that shows whether the entry found afterwards is the user's own and not the copied
    // clips.
    users.setAttribute ("mine", "yes");
    clipboard->addEntry (users);

    findRow ("take 1")->setSelected (true, true);
    ASSERT_NE (content->getCurrentEdit(), nullptr);
    ASSERT_NE (commands.getCommandForID (0x6581e93), nullptr);
    media().pasteSelectionIntoCurrentEdit (*window);

    // No messages are delivered between the call and this check, so the command must have run
    // inside the call. A paste left for later would find the user's clipboard already restored.
    EXPECT_EQ (recorder.seen.joinIntoString ("|"), "take 1") << "the paste ran at once, with the selection alone";
    ASSERT_EQ (clipboard->getNumEntries(), 1);
    EXPECT_EQ (clipboard->getEntry (0)->getStringAttribute ("mine"), "yes");
    // The recorder is declared after the command manager and so destroyed before it; the manager
    // must not keep a pointer to it.
    commands.setFirstCommandTarget (nullptr);
}

TEST_F (MediaListComponentTest, DroppedFilesBecomeItemsOfTheShownProjectAndTheFirstIsSelected)
{
    auto drops = appDataFolder.getChildFile ("drops");
    auto a = writeWav (drops.getChildFile ("kick.wav")), b = writeWav (drops.getChildFile ("snare.wav"));
    drops.getChildFile ("a folder").createDirectory();
    const auto before = project->getNumItems();

    // The folder comes first among the three paths but makes no item: the project grows by two,
    // and the selected "first" is the first file, "kick".
    media().importDroppedFiles ({ drops.getChildFile ("a folder"), a, b });
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (project->getNumItems(), before + 2);

    auto* kick = findRow ("kick");
    ASSERT_NE (kick, nullptr);
    EXPECT_TRUE (kick->isSelected());
    EXPECT_FALSE (findRow ("snare")->isSelected());

    // With no project shown there is nowhere to put a file, so the drop only shows a message and
    // the project's count stays.
    media().clear();
    services.clearShownItems();
    media().importDroppedFiles ({ writeWav (drops.getChildFile ("hat.wav")) });
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().text,
               "Before drag-and-dropping audio files, select a project to which they should be added.");
    EXPECT_EQ (project->getNumItems(), before + 2);
}

TEST_F (MediaListComponentTest, RowsPaintStripesHeadingsAndTheHighlight)
{
    // The single list is used because its rows have the Type column, which the detailed rows
    // further down leave out.
    media().viewOptionChosen (241);
    media().setBounds (0, 0, 1400, 400);
    auto& header = media().getHeader();

    // Starts from a black image, so a pixel that is still black was not painted, and a faint
    // stripe shows as any other colour.
    auto paintRow = [] (juce::TreeViewItem& item, int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        item.paintItem (g, width, height);
        return image;
    };

    auto* row = findRow ("take 1");
    ASSERT_NE (row, nullptr);

    // Every second visible column has a faint stripe: the Name column (index 1) has, the Description (2) not.
    auto nameColumn = header.getColumnPosition (1), descriptionColumn = header.getColumnPosition (2);
    auto image = paintRow (*row, 1400, 18);
    // Sampled 3 pixels inside the column's right end and 1 below the top, away from the short
    // text, so that only the background is compared.
    auto stripe = image.getPixelAt (nameColumn.getRight() - 3, 1);
    auto plain = image.getPixelAt (descriptionColumn.getRight() - 3, 1);
    EXPECT_NE (stripe, plain);
    EXPECT_EQ (plain, juce::Colours::black);

    // In the detailed view the Type column is left out: the stripes move left by its width.
    auto detailedRow = std::make_unique<Media::MediaItem> (media(), true, recording->getID());
    auto detailedImage = paintRow (*detailedRow, 1400, 18);
    // The 80 pixels are the width of the missing Type column: the Name stripe now ends that much
    // further left, and its old place is black.
    EXPECT_EQ (detailedImage.getPixelAt (nameColumn.getRight() - 3 - 80, 1), stripe);
    EXPECT_EQ (detailedImage.getPixelAt (nameColumn.getRight() - 3, 1), juce::Colours::black);

    // The selected row's highlight reaches into the Description column's empty end.
    row->setSelected (true, true);
    EXPECT_NE (paintRow (*row, 1400, 18).getPixelAt (descriptionColumn.getRight() - 3, 1), plain);

    // A folder's heading is drawn in its colour across the row.
    auto* folder = media().getRootItems()[0]->getSubItem (1);
    auto heading = paintRow (*folder, 600, 18).getPixelAt (300, 1);
    EXPECT_NE (heading, juce::Colours::black);
    // The heading colour is blended over the image's black before comparing, and each channel may
    // be 2 off for rounding.
    const auto expected = juce::Colours::black.overlaidWith (mediaListHeading);
    EXPECT_NEAR (heading.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (heading.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR (heading.getBlue(), expected.getBlue(), 2);
}

TEST_F (MediaListComponentTest, AnEditFileThatIsNotXmlUsesItsFileTimeAndGoneItemsGetNoRow)
{
    auto broken = project->getDirectory().getChildFile ("Broken.fervalineedit");
    broken.replaceWithText ("not an Edit at all");
    auto item = project->createNewItem (broken, "edit", "Broken", {}, 1, false);
    ASSERT_NE (item, nullptr);

    Media::MediaItem row (media(), true, item->getID());
    // Text that does not parse as XML has no creation time to offer, so the row falls back to the
    // file's own.
    EXPECT_EQ (row.getCreated(), broken.getCreationTime());
    EXPECT_NE (row.getColumnText (MediaListColumns::created), "??");

    // An Edit file that names its creation time in its outer element: that time.
    auto named = project->getDirectory().getChildFile ("Named.fervalineedit");
    named.replaceWithText ("<EDIT creationTime=\"1500000000000\"><TRACK/></EDIT>");
    auto namedItem = project->createNewItem (named, "edit", "Named", {}, 1, false);
    Media::MediaItem namedRow (media(), true, namedItem->getID());
    // The attribute is in milliseconds since 1970 and is read from the outer element, whatever the
    // file's own time says.
    EXPECT_EQ (namedRow.getCreated().toMilliseconds(), 1500000000000);

    // IDs no project knows: no rows, the count as it was.
    const auto before = media().getTotalItemCount();
    // Both IDs name a project that is not there: the second flips some bits of the real project's
    // number, so it is sure to differ from it. Such IDs are dropped without a row or a change in
    // the count.
    media().addItems ({ ProjectItemID (999, 777), ProjectItemID (1, project->getProjectId() ^ 0x5a5a) }, "gone", nullptr);
    EXPECT_EQ (media().getTotalItemCount(), before);
}

TEST_F (MediaListComponentTest, EditRowsAreTallerInThePanelsAndSelectAllSelectsEveryItem)
{
    // An Edit row: 36 pixels in the panels, 60 once its preview file exists, 18 in the single list.
    struct Case { bool detailed, preview; int height; };
    auto preview = editItem->getPreviewFile();

    // The preview only matters in the panels: the last case has the file and still gets 18 pixels.
    for (auto c : { Case { true, false, 36 }, Case { true, true, 60 }, Case { false, true, 18 } })
    {
        SCOPED_TRACE (juce::String (c.detailed ? "panels" : "single") + (c.preview ? ", preview" : ""));

        if (c.preview)
            ASSERT_TRUE (preview.getParentDirectory().createDirectory() && preview.replaceWithText ("ogg"));
        else
            preview.deleteFile();

        // Made after the preview file was written or deleted, so that each case's row meets the
        // state it is meant for.
        Media::MediaItem row (media(), c.detailed, editItem->getID());
        EXPECT_EQ (row.getItemHeight(), c.height);
        EXPECT_EQ (row.getPreviewFileForEdit() != juce::File(), c.preview);
    }

    preview.deleteFile();
    Media::MediaItem waveRow (media(), true, recording->getID());
    EXPECT_EQ (waveRow.getItemHeight(), 18);

    // Select all: every row of the panels, then every item in the application's selection.
    media().selectAllItems();
    // Selecting all marks the rows at once, but the application's selection follows with the
    // delayed update, so it must be awaited.
    waitForTheSelectionUpdate();
    auto names = selectedNames();
    names.sort (false);
    auto expected = juce::StringArray { editItem->getName(), "mix", "take 1" };
    // Both lists are sorted the same way, since the order in which the panels hand over their rows
    // does not matter here.
    expected.sort (false);
    EXPECT_EQ (names, expected);
}

TEST_F (MediaListComponentTest, AChangeOfTheProjectListKeepsTheUsersSelectionOfItems)
{
    findRow ("take 1")->setSelected (true, true);
    waitForTheSelectionUpdate();
    ASSERT_EQ (selectedNames(), juce::StringArray { "take 1" });

    // Another project listed: the list's rows are rebuilt, the project row selected again.
    auto* projects = ProjectManager::getInstance();
    // Listing a second project makes the project list rebuild its rows and select the project
    // again, which could easily reset the media list and lose the selected item.
    projects->addProjectToFolder (makeUnlistedProject ("Other"), true, -1, projects->getActiveProjectsFolder());
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! media().isSelectionUpdatePending(); }, 5000));

    EXPECT_EQ (projectList().getSelectedProject(), project);
    EXPECT_EQ (media().getProject(), project);
    // Looked up afresh, as the row may not be the same object any more. Both sides are checked,
    // the row and the application's selection, because one could survive without the other.
    ASSERT_NE (findRow ("take 1"), nullptr);
    EXPECT_TRUE (findRow ("take 1")->isSelected());
    EXPECT_EQ (selectedNames(), juce::StringArray { "take 1" });
}
