#include "../mainwindow/ProjectsTabTest.h"

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    using ProjectListComponentTest = fervaline_test::ProjectsTabTest;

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
    projects->addProjectToFolder (b, true, -1, projects->getActiveProjectsFolder());
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    root = projectList().getTreeView().getRootItem();
    EXPECT_EQ (countRows (root), before + 2);

    // And a row that goes is gone from the tree.
    projects->removeProject (a);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (countRows (projectList().getTreeView().getRootItem()), before + 1);
}

TEST_F (ProjectListComponentTest, OpenProjectListsAndSelectsTheChosenFileOrSaysItCannot)
{
    auto song = makeUnlistedProject ("Song");
    auto broken = appDataFolder.getChildFile ("work").getNonexistentChildFile ("Broken", ".fervaline", false);
    broken.replaceWithText ("not a project");

    struct Case { juce::File chosen; bool listed; bool bubble; };

    for (auto c : { Case { {}, false, false },              // the chooser was cancelled
                    Case { broken, false, true },
                    Case { song, true, false } })
    {
        SCOPED_TRACE (c.chosen.getFileName());
        services.clearShownItems();

        if (c.chosen != juce::File())
            services.addFileAnswer (c.chosen);

        EXPECT_TRUE (content->getProjectTab()->handleMenuButton ("Open Project..."));
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());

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
    auto folders = ProjectManager::getInstance()->getFolders();
    const auto before = folders.getNumChildren();
    const auto rowsBefore = projectList().getTreeView().getRootItem()->getNumSubItems();

    // No answer queued: the box is cancelled.
    EXPECT_TRUE (content->getProjectTab()->handleMenuButton ("Create Folder..."));
    EXPECT_EQ (folders.getNumChildren(), before);

    services.addTextAnswer ("Gigs / 2026");
    EXPECT_TRUE (content->getProjectTab()->handleMenuButton ("Create Folder..."));
    ASSERT_EQ (folders.getNumChildren(), before + 1);
    EXPECT_EQ (folders.getChild (0)["name"].toString(), "Gigs / 2026");

    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (projectList().getTreeView().getRootItem()->getNumSubItems(), rowsBefore + 1);
}
