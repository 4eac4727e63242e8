/*
 * Works the project list through menu buttons, property rows, drops and clicks, and compares its
 * rows with the nodes that ProjectManager keeps. The nodes change at once while the rows follow
 * with a message, so tests deliver the pending messages before they look at rows that a change
 * should have altered. Answers to boxes and choosers are queued in services beforehand, and a box
 * that finds none counts as cancelled. Rows are found by their text, and casting them to a node
 * class checks which kind of row they are.
 */
#include "../mainwindow/ProjectsTabTest.h"
#include "ui/workspace/ProjectListClasses.h"
#include "ui/workspace/ProjectListSelectableClasses.h"
#include "ui/workspace/MediaListComponent.h"
#include "../support/MouseDriver.h"

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    using ProjectListComponentTest = fervaline_test::ProjectsTabTest;

    // Counts the rows at all depths below the item but not the item itself: a root with one folder
    // that holds two projects gives 1 + 2 = 3. The item must not be null.
    int countRows (juce::TreeViewItem* item)
    {
        int n = 0;

        for (int i = 0; i < item->getNumSubItems(); ++i)
            n += 1 + countRows (item->getSubItem (i));

        return n;
    }
}

TEST_F (ProjectListComponentTest, TheRowsFollowTheManagersListOncePerBurst)
{
    auto* root = projectList().getTreeView().getRootItem();
    ASSERT_NE (root, nullptr);
    const auto before = countRows (root);

    // Two projects listed behind the component's back: the rows catch up at the next message.
    auto* projects = ProjectManager::getInstance();
    auto a = makeUnlistedProject ("Alpha"), b = makeUnlistedProject ("Beta");
    projects->addProjectToFolder (a, true, -1, projects->getActiveProjectsFolder());
    // Both projects go in before any message is delivered, so a single update has to bring in both
    // rows.
    projects->addProjectToFolder (b, true, -1, projects->getActiveProjectsFolder());
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    // The root is fetched again and not reused, since the update may have built new items.
    root = projectList().getTreeView().getRootItem();
    EXPECT_EQ (countRows (root), before + 2);

    // And a row that goes is gone from the tree.
    projects->removeProject (a);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    // Alpha's row is gone and Beta's is left, hence one more than at the start.
    EXPECT_EQ (countRows (projectList().getTreeView().getRootItem()), before + 1);
}

TEST_F (ProjectListComponentTest, OpenProjectListsAndSelectsTheChosenFileOrSaysItCannot)
{
    auto song = makeUnlistedProject ("Song");
    auto broken = appDataFolder.getChildFile ("work").getNonexistentChildFile ("Broken", ".fervaline", false);
    // The file has to exist, so that the failure comes from reading its contents and not from a
    // missing path.
    broken.replaceWithText ("not a project");

    // The bubble stands for the message that the file could not be loaded. A cancelled chooser
    // must list nothing and also say nothing.
    struct Case { juce::File chosen; bool listed; bool bubble; };

    for (auto c : { Case { {}, false, false },              // the chooser was cancelled
                    Case { broken, false, true },
                    Case { song, true, false } })
    {
        SCOPED_TRACE (c.chosen.getFileName());
        services.clearShownItems();

        // An empty file means that no answer is queued, which the chooser takes as a cancel.
        if (c.chosen != juce::File())
            services.addFileAnswer (c.chosen);

        // The button counts as handled in all three cases, even when nothing gets opened.
        EXPECT_TRUE (content->getProjectTab()->handleMenuButton ("Open Project..."));
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());

        // All shown items are searched, so it does not matter where among them the message comes.
        bool bubbled = false;

        for (auto& item : services.getShownItems())
            bubbled = bubbled || item.text.startsWith ("Couldn't load the project file");

        EXPECT_EQ (bubbled, c.bubble);

        if (c.listed)
        {
            EXPECT_TRUE (isListed (c.chosen));
            EXPECT_EQ (selectedProjectFile(), c.chosen);
        }
    }

    EXPECT_FALSE (isListed (broken));
}

TEST_F (ProjectListComponentTest, CreateFolderPutsTheTypedNameFirstAndACancelMakesNone)
{
    // A ValueTree is a handle to shared data, so this one sees folders that are added later and
    // need not be fetched again.
    auto folders = ProjectManager::getInstance()->getFolders();
    const auto before = folders.getNumChildren();
    const auto rowsBefore = projectList().getTreeView().getRootItem()->getNumSubItems();

    // No answer queued: the box is cancelled.
    EXPECT_TRUE (content->getProjectTab()->handleMenuButton ("Create Folder..."));
    EXPECT_EQ (folders.getNumChildren(), before);

    // The slash would split a path, but this name is only text in the list and has to come through
    // as typed.
    services.addTextAnswer ("Gigs / 2026");
    EXPECT_TRUE (content->getProjectTab()->handleMenuButton ("Create Folder..."));
    ASSERT_EQ (folders.getNumChildren(), before + 1);
    // The new folder goes in front of the existing ones, so it is looked for at index 0.
    EXPECT_EQ (folders.getChild (0)["name"].toString(), "Gigs / 2026");

    // The node was there at once, as checked above, but its row only appears when the message has
    // been handled.
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (projectList().getTreeView().getRootItem()->getNumSubItems(), rowsBefore + 1);
}

//==============================================================================
namespace
{
    using namespace ProjectListClasses;

    /** The texts of a folder's entries as the list names them: folders by name, projects by
        their project's name, missing ones by their file name. */
    juce::StringArray entryNames (const juce::ValueTree& folder)
    {
        juce::StringArray names;

        for (auto child : folder)
        {
            // Folders are sorted out by type first. What is left is a project if the manager can
            // supply one for the node, and missing if not: an entry for /nowhere/m.fervaline gives
            // "missing m.fervaline".
            if (child.hasType ("FOLDER"))
                names.add ("folder " + child["name"].toString());
            else if (auto p = ProjectManager::getInstance()->getProjectForNode (child))
                names.add ("project " + p->getName());
            else
                names.add ("missing " + juce::File (child["file"].toString()).getFileName());
        }

        return names;
    }

    // Searches depth first and returns the first row whose whole text matches, so "Gone" does not
    // find "Gone.fervaline". The starting row itself is not compared, and a null start or no match
    // gives null.
    NodeBase* findRow (juce::TreeViewItem* row, const juce::String& text)
    {
        for (int i = 0; row != nullptr && i < row->getNumSubItems(); ++i)
        {
            // A row of another class is not returned, but the rows below it are still searched.
            if (auto* node = dynamic_cast<NodeBase*> (row->getSubItem (i)); node != nullptr && node->getText() == text)
                return node;

            if (auto* found = findRow (row->getSubItem (i), text))
                return found;
        }

        return nullptr;
    }
}

TEST_F (ProjectListComponentTest, SortingPutsFoldersFirstIgnoresCaseAndKeepsMissingProjectsWhereTheyWere)
{
    auto* projects = ProjectManager::getInstance();
    // The names differ in case on purpose: compared by character code, "Beta" would come before
    // "alpha", since B is 66 and a is 97.
    const auto alpha = makeUnlistedProject ("alpha"), beta = makeUnlistedProject ("Beta"), a = makeUnlistedProject ("a");

    // Each entry: "folder X", "project <file>" or "missing X".
    struct Case { juce::StringArray entries, sorted; };

    // In the last case Beta, z, m, Y becomes Y, z, Beta, m: the folders move up in order of name,
    // and the missing entry stays behind the project it followed. Two missing entries keep their
    // order even though "one" sorts before "two".
    const Case cases[] =
    {
        { { "project Beta", "project alpha" },     { "project alpha", "project Beta" } },
        { { "folder B", "folder a" },              { "folder a", "folder B" } },
        { { "project a", "folder b" },             { "folder b", "project a" } },
        { { "missing two.fervaline", "missing one.fervaline" }, { "missing two.fervaline", "missing one.fervaline" } },
        { { "project Beta", "folder z", "missing m.fervaline", "folder Y" },
          { "folder Y", "folder z", "project Beta", "missing m.fervaline" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.entries.joinIntoString (", "));
        juce::ValueTree folder ("FOLDER");
        projects->getActiveProjectsFolder().addChild (folder, -1, nullptr);

        for (auto& entry : c.entries)
        {
            // Only the first space splits the entry: "missing two.fervaline" gives the kind
            // "missing" and the name "two.fervaline". A project name other than Beta or alpha
            // stands for the project "a".
            auto kind = entry.upToFirstOccurrenceOf (" ", false, false), name = entry.fromFirstOccurrenceOf (" ", false, false);

            if (kind == "folder")
                folder.appendChild (juce::ValueTree ("FOLDER", { { "name", name } }), nullptr);
            else if (kind == "missing")
                folder.appendChild (juce::ValueTree ("PROJECT", { { "file", "/nowhere/" + name } }), nullptr);
            else
                projects->addProjectToFolder (name == "Beta" ? beta : name == "alpha" ? alpha : a, false, -1, folder);
        }

        sortFolderContents (folder);
        EXPECT_EQ (entryNames (folder), c.sorted);
        // Takes the folder's entries out of the list with it, so that the next case can add the
        // same three project files again.
        folder.getParent().removeChild (folder, nullptr);
    }
}

TEST_F (ProjectListComponentTest, RowsAreDraggedOntoFoldersOnlyAndNeverIntoThemselves)
{
    auto* projects = ProjectManager::getInstance();
    auto active = projects->getActiveProjectsFolder();
    projects->createFolder (active, "Second");
    projects->createFolder (active, "First");
    // The new folder is looked up in the list's nodes, because its row is not there until the
    // messages below are delivered.
    projects->createFolder (active.getChildWithProperty ("name", "First"), "Inside");
    auto song = projects->addProjectToFolder (makeUnlistedProject ("Song"), true, -1, active);
    // An entry whose file does not exist, which gives a row named after the file.
    active.appendChild (juce::ValueTree ("PROJECT", { { "file", "/nowhere/Gone.fervaline" }, { "uid", "4242" } }), nullptr);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    auto& tree = projectList().getTreeView();
    // Both helpers search by text on each call and hand back the list's node, not the row, so they
    // keep working when a drop has led to new rows. Text that is not found gives an invalid tree.
    auto parentOf = [&] (const juce::String& text) { auto* r = findRow (tree.getRootItem(), text); return r != nullptr ? r->getNode().getParent() : juce::ValueTree(); };
    auto nodeOf = [&] (const juce::String& text) { auto* r = findRow (tree.getRootItem(), text); return r != nullptr ? r->getNode() : juce::ValueTree(); };

    // Who drags what: the two top folders nothing.
    EXPECT_EQ (findRow (tree.getRootItem(), "Active Projects")->getDragSourceDescription().toString(), "");
    EXPECT_EQ (findRow (tree.getRootItem(), "First")->getDragSourceDescription().toString(), dragDescription);
    EXPECT_EQ (findRow (tree.getRootItem(), "Song")->getDragSourceDescription().toString(), dragDescription);

    // accepted only says that the target row takes the drop. In the first two cases it does, and
    // yet the parent afterwards is the old one.
    struct Case { const char* dragged; const char* target; bool accepted; const char* parentAfter; };

    // The cases build on each other, as no drop is undone. First has to stay under Active Projects
    // until the last case takes it to the library, and Song stays in Second.
    const Case cases[] =
    {
        { "First",  "Inside",          true,  "Active Projects" },    // into its own sub-folder: nothing
        { "First",  "First",           true,  "Active Projects" },    // onto itself: nothing
        { "First",  "Song",            false, "Active Projects" },    // project rows take no drops
        { "First",  "Gone.fervaline",  false, "Active Projects" },
        { "Song",   "Second",          true,  "Second" },
        { "First",  "Library Projects", true, "Library Projects" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dragged) + " onto " + c.target);
        auto* dragged = findRow (tree.getRootItem(), c.dragged);
        auto* target = findRow (tree.getRootItem(), c.target);
        ASSERT_TRUE (dragged != nullptr && target != nullptr);

        // The drop details carry the same description for all rows, so the selection is what says
        // which row is dragged. The second true drops the selection left by the previous case.
        dragged->setSelected (true, true);
        juce::DragAndDropTarget::SourceDetails details (juce::var (dragDescription), &tree, {});
        EXPECT_EQ (target->isInterestedInDragSource (details), c.accepted);

        // A drop is only delivered to a row that showed interest, just as the tree itself would do
        // it.
        if (c.accepted)
            target->itemDropped (details, 0);

        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
        auto parent = parentOf (c.dragged);
        // The two top folders come straight from the manager, and any other name is looked up
        // among the rows.
        auto expected = juce::String (c.parentAfter) == "Active Projects" ? active
                      : juce::String (c.parentAfter) == "Library Projects" ? projects->getLibraryProjectsFolder()
                      : nodeOf (c.parentAfter);
        EXPECT_EQ (parent, expected);
    }

    juce::ignoreUnused (song);
}

TEST_F (ProjectListComponentTest, OpeningAListedProjectAgainSelectsItWithoutASecondEntry)
{
    auto file = makeUnlistedProject ("Twice");
    auto* projects = ProjectManager::getInstance();
    projects->addProjectToFolder (file, true, -1, projects->getActiveProjectsFolder());
    // Counted after the first listing, so opening the file again must leave the number as it is.
    const auto entries = projects->getActiveProjectsFolder().getNumChildren();
    // With the selection cleared, the project can only be selected at the end because opening it
    // did so.
    projectList().getTreeView().clearSelectedItems();

    services.addFileAnswer (file);
    content->getProjectTab()->handleMenuButton ("Open Project...");
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    EXPECT_EQ (projects->getActiveProjectsFolder().getNumChildren(), entries);
    EXPECT_EQ (selectedProjectFile(), file);
}

TEST_F (ProjectListComponentTest, AMissingProjectsTextIsHalfAsBrightAndASelectedRowIsHighlighted)
{
    auto* projects = ProjectManager::getInstance();
    auto active = projects->getActiveProjectsFolder();
    // A project that is there shows its name, "Gone", and the missing one its file name,
    // "Gone.fervaline", which gives two rows that begin with the same four letters.
    projects->addProjectToFolder (makeUnlistedProject ("Gone"), true, -1, active);
    active.appendChild (juce::ValueTree ("PROJECT", { { "file", "/nowhere/Gone.fervaline" }, { "uid", "777" } }), nullptr);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    auto& tree = projectList().getTreeView();
    auto* present = dynamic_cast<ProjectNode*> (findRow (tree.getRootItem(), "Gone"));
    auto* missing = dynamic_cast<MissingProjectNode*> (findRow (tree.getRootItem(), "Gone.fervaline"));
    ASSERT_TRUE (present != nullptr && missing != nullptr);

    auto paintRow = [] (NodeBase& row)
    {
        // The image starts out black, so any brightness found in it comes from the row's own
        // painting.
        juce::Image image (juce::Image::RGB, 200, 20, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        row.paintItem (g, 200, 20);
        return image;
    };

    // The brightest pixel of the text (right of the icon); the texts start alike ("Gone").
    auto brightestText = [] (const juce::Image& image)
    {
        // Only columns 26 to 59 are read, which leaves out the icon and most of the longer file
        // name, so that about the same letters are compared.
        float brightest = 0.0f;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 26; x < 60; ++x)
                brightest = juce::jmax (brightest, image.getPixelAt (x, y).getBrightness());

        return brightest;
    };

    const auto full = brightestText (paintRow (*present));
    const auto half = brightestText (paintRow (*missing));
    // Makes sure that text was painted at all, and keeps the division below away from zero.
    ASSERT_GT (full, 0.3f);
    // Accepts ratios from 0.38 to 0.62. Smoothed letter edges blend with the background, so the
    // brightest pixels of two texts need not come out at exactly one half.
    EXPECT_NEAR (half / full, 0.5f, 0.12f);

    // A selected row has its highlight out to the right edge, where no text is; the unselected row is black there.
    EXPECT_EQ (paintRow (*present).getPixelAt (196, 10), juce::Colours::black);
    present->setSelected (true, true);
    EXPECT_NE (paintRow (*present).getPixelAt (196, 10), juce::Colours::black);
}

TEST_F (ProjectListComponentTest, FolderRowsOfferTheMenusActionsAndTheTopFoldersCannotBeRenamedOrDeleted)
{
    auto* projects = ProjectManager::getInstance();
    auto active = projects->getActiveProjectsFolder();
    projects->createFolder (active, "Gigs");
    active.appendChild (juce::ValueTree ("PROJECT", { { "file", "/nowhere/Gone.fervaline" }, { "uid", "4711" } }), nullptr);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    auto& tree = projectList().getTreeView();
    auto* activeRow = dynamic_cast<FolderNode*> (findRow (tree.getRootItem(), "Active Projects"));
    auto* gigsRow = dynamic_cast<FolderNode*> (findRow (tree.getRootItem(), "Gigs"));
    auto* goneRow = dynamic_cast<MissingProjectNode*> (findRow (tree.getRootItem(), "Gone.fervaline"));
    // A cast gives null when the row is missing and also when it is of another class, so this
    // checks both.
    ASSERT_TRUE (activeRow != nullptr && gigsRow != nullptr && goneRow != nullptr);

    // The menu's "Delete folder" and the rows: none for the two top folders.
    auto deleteEnabled = [] (const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == 8)
                return it.getItem().isEnabled;

        return true;
    };

    auto activeMenu = activeRow->createMenu(), gigsMenu = gigsRow->createMenu();
    EXPECT_FALSE (deleteEnabled (activeMenu));
    EXPECT_TRUE (deleteEnabled (gigsMenu));

    FolderNodeSelectableClass folderClass;
    struct Case { FolderNode* row; int rows, gridHeight; };

    // The top folder has two properties fewer than Gigs, 3 against 5, and in both sets the grid is
    // one row higher than the number of properties.
    for (auto c : { Case { activeRow, 3, 4 }, Case { gigsRow, 5, 6 } })
    {
        SCOPED_TRACE (c.row->getText());
        auto set = folderClass.createPropertySet ({ c.row });
        EXPECT_EQ (set.getNumComponents(), c.rows);
        EXPECT_EQ (set.getNumRows(), c.gridHeight);
    }

    // The buttons' texts, the hidden library key too; a rename goes into the list's node.
    auto read = [&] (const char* key) { return folderClass.getProperty ({ { gigsRow }, PropertyId (key), {} }).toString(); };
    EXPECT_EQ (read ("addproj"), "Load a project or archive...");
    EXPECT_EQ (read ("addlibraryproj"), "Load a library project...");
    EXPECT_EQ (read ("Name"), "Gigs");

    // This handle refers to the node itself: it shows the new name without a fresh lookup, and it
    // stays usable after the folder has left the list.
    auto gigs = gigsRow->getNode();
    folderClass.setProperty ({ { gigsRow }, PropertyId ("Name"), "Tours", {} });
    EXPECT_EQ (gigs["name"].toString(), "Tours");

    // "addlibraryproj" asks first; cancelled, it lists nothing.
    services.clearShownItems();
    const auto listed = active.getNumChildren();
    // No answer is queued, so the question is cancelled. That nothing was listed shows in the
    // count at the end of the folder's part.
    folderClass.setProperty ({ { gigsRow }, PropertyId ("addlibraryproj"), {}, {} });
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().title, "Load library projects");

    // "deletefolder" asks too: "No" keeps the folder, "Delete" removes it.
    services.addAnswer (0);
    folderClass.setProperty ({ { gigsRow }, PropertyId ("deletefolder"), {}, {} });
    EXPECT_TRUE (gigs.getParent().isValid());
    services.addAnswer (1);
    folderClass.setProperty ({ { gigsRow }, PropertyId ("deletefolder"), {}, {} });
    EXPECT_FALSE (gigs.getParent().isValid());
    // One entry fewer than before the library question: Gigs has gone, and nothing was added in
    // between.
    EXPECT_EQ (active.getNumChildren(), listed - 1);

    // A missing project's rows: its file, and "Close Project" takes the entry off the list.
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    // The deleted folder has led to an update of the rows, so the pointer from before is looked up
    // again and not used any further.
    goneRow = dynamic_cast<MissingProjectNode*> (findRow (tree.getRootItem(), "Gone.fervaline"));
    ASSERT_NE (goneRow, nullptr);
    MissingProjectNodeSelectableClass missingClass;
    EXPECT_EQ (missingClass.createPropertySet ({ goneRow }).getNumComponents(), 2);
    EXPECT_EQ (missingClass.getProperty ({ { goneRow }, PropertyId ("File"), {} }).toString(), "/nowhere/Gone.fervaline");
    // Kept because the entry is about to go: a node without a parent is one that is no longer in
    // the list.
    auto gone = goneRow->getNode();
    missingClass.setProperty ({ { goneRow }, PropertyId ("Close Project"), {}, {} });
    EXPECT_FALSE (gone.getParent().isValid());
}

TEST_F (ProjectListComponentTest, AnEntryWhoseFileIsAFolderShowsAsMissingAndRecentProjectsOfferOnlyFilesThatAreThere)
{
    auto* projects = ProjectManager::getInstance();
    auto active = projects->getActiveProjectsFolder();
    auto folderAsFile = appDataFolder.getChildFile ("work").getChildFile ("Folder.fervaline");
    // The path exists but is a folder, so testing for mere existence would take this entry for a
    // project that is there.
    folderAsFile.createDirectory();
    active.appendChild (juce::ValueTree ("PROJECT", { { "file", folderAsFile.getFullPathName() }, { "uid", "31" } }), nullptr);
    active.appendChild (juce::ValueTree ("PROJECT", { { "file", "" }, { "uid", "32" } }), nullptr);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    auto& tree = projectList().getTreeView();
    EXPECT_NE (dynamic_cast<MissingProjectNode*> (findRow (tree.getRootItem(), "Folder.fervaline")), nullptr);

    // Two recent projects, one of whose files has gone since: the menu offers the other, and
    // choosing it lists and selects it.
    auto gone = makeUnlistedProject ("Gone Since"), kept = makeUnlistedProject ("Kept");
    projects->addToRecentProjects (gone);
    projects->addToRecentProjects (kept);
    // Deleted only after it was added, so the recent projects still name it while its file is no
    // longer there.
    gone.deleteFile();

    auto* activeRow = dynamic_cast<FolderNode*> (findRow (tree.getRootItem(), "Active Projects"));
    ASSERT_NE (activeRow, nullptr);
    juce::StringArray offered;
    auto menu = activeRow->createMenu();

    // The true makes the iterator go into submenus as well. Item numbers from 100 up belong to the
    // recent projects.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID >= 100)
            offered.add (it.getItem().text);

    EXPECT_EQ (offered, juce::StringArray { "Kept" });

    // Number 100 is the first recent project on offer, here "Kept". The call takes the folder's
    // node, so neither a row nor an open menu is needed.
    FolderNode::performMenuItemOn (active, 100);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_TRUE (isListed (kept));
    EXPECT_EQ (selectedProjectFile(), kept);
}

TEST_F (ProjectListComponentTest, ARightClickOnAProjectRowShowsItAndItsMenuClosesOrDeletesIt)
{
    auto* projects = ProjectManager::getInstance();
    auto file = makeUnlistedProject ("Song");
    auto& tree = projectList().getTreeView();
    auto& media = *content->getProjectTab()->getMediaList();

    // Brings the test back to the same start for each click: project listed, nothing selected,
    // media list empty. The answers are used in order, first the menu's item number and then the
    // button of the question it leads to; 0 dismisses the menu. A failed ASSERT in here leaves the
    // lambda only.
    auto rightClickSongWith = [&] (std::initializer_list<int> answers)
    {
        // The closing case takes the project off the list, so it has to be listed again before the
        // next click.
        if (! isListed (file))
            projects->addProjectToFolder (file, true, -1, projects->getActiveProjectsFolder());

        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
        tree.clearSelectedItems();
        // Emptied along with the selection, so that a project found there afterwards was put there
        // by the click.
        media.clear();

        auto* row = findRow (tree.getRootItem(), "Song");
        ASSERT_NE (row, nullptr);

        for (auto a : answers)
            services.addAnswer (a);

        // The position is relative to the tree's whole content, not to its visible part. The click
        // goes to the component that holds this content, so scrolling makes no difference.
        auto centre = row->getItemPosition (false).getCentre().toFloat();
        fervaline_test::MouseDriver (*tree.getViewport()->getViewedComponent())
            .click (centre, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    };

    // Dismissed: the click still selected the project and showed its items.
    rightClickSongWith ({ 0 });
    EXPECT_EQ (selectedProjectFile(), file);
    // Has to hold before the next line asks the project for its file.
    ASSERT_NE (media.getProject(), nullptr);
    EXPECT_EQ (media.getProject()->getFile(), file);

    // "Close this project": off the list and out of the media list, its files kept.
    rightClickSongWith ({ 2 });
    EXPECT_FALSE (isListed (file));
    EXPECT_EQ (media.getProject(), nullptr);
    EXPECT_TRUE (file.existsAsFile());

    // "Delete the folder containing this project...", then "Delete": the project's own folder goes.
    rightClickSongWith ({ 5, 1 });
    EXPECT_FALSE (isListed (file));
    EXPECT_FALSE (file.getParentDirectory().exists());
}
