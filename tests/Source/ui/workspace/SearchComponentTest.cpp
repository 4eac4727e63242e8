/*
 * Runs the search box against a real project list: a search is started, the message queue is
 * pumped until it ends, and the media list is then read for its title and items. A search works
 * off the test's thread, so flags it shares with the test are atomic and a finished search still
 * needs its pending messages delivered before the list can be judged. The last test opens the
 * project panel directly and follows its ticks into the search component's exclusion list.
 */
#include "../mainwindow/ProjectsTabTest.h"
#include "ui/workspace/MediaListComponent.h"
#include "ui/workspace/SearchComponent.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace fervaline_engine;

namespace
{
    class SearchComponentTest  : public fervaline_test::ProjectsTabTest
    {
    protected:
        SearchComponent& search()       { return projectList().getSearchComponent(); }
        MediaListComponent& media()     { return *content->getProjectTab()->getMediaList(); }

        // Puts a new project into the active projects folder, where the searches and the panel
        // find it. The result can be null, so the tests assert on it before using the project.
        Project::Ptr listProject (const juce::String& name)
        {
            auto* projects = ProjectManager::getInstance();
            return projects->addProjectToFolder (makeUnlistedProject (name), true, -1, projects->getActiveProjectsFolder());
        }

        juce::String shownTitle()       { return media().getTitleLabel().getText(); }
    };
}

TEST_F (SearchComponentTest, ANewTextStopsTheOldSearchAndNothingItFoundArrivesAfterwards)
{
    auto slow = listProject ("Slow");
    ASSERT_NE (slow, nullptr);
    const auto oldFind = slow->getItemIDAt (0);

    std::atomic<bool> entered { false };
    search().setProjectSearcher ([&] (Project&, juce::Array<ProjectItemID>& results, SearchOperation&)
    {
        // A project that takes its time: it finds something, but the user types on meanwhile.
        results.add (oldFind);
        // Set after the find is stored, so the test goes on only once there is an old result that
        // could leak through.
        entered = true;

        // Leaves the loop only when its thread is asked to stop. A new search that did not stop
        // the old one would leave this running.
        while (! juce::Thread::currentThreadShouldExit())
            juce::Thread::sleep (1);
    });

    search().search ("old");
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return entered.load(); }, 10000));

    std::atomic<int> newSearches { 0 };
    // The new searcher finds nothing, so an item in the list could only come from the old search.
    search().setProjectSearcher ([&] (Project&, juce::Array<ProjectItemID>&, SearchOperation&) { ++newSearches; });
    search().search ("new");
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! search().isSearching() && shownTitle().isNotEmpty(); }, 10000));
    // Gives a late message from the old search its chance to arrive; without this the zero count
    // could simply be too early.
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    EXPECT_EQ (shownTitle(), SearchComponent::getResultTitle ("new"));
    EXPECT_EQ (media().getTotalItemCount(), 0) << "the old search's find arrived";
    EXPECT_GE (newSearches.load(), 1);
}

TEST_F (SearchComponentTest, ResultsArrivePerProjectUnderTheTitleAndAClearedBoxShowsTheSelectedProjectAgain)
{
    auto drums = listProject ("Drums"), bass = listProject ("Bass");
    ASSERT_TRUE (drums != nullptr && bass != nullptr);
    drums->getProjectItemAt (0)->setName ("Groove", ProjectItem::keepFileName);
    bass->getProjectItemAt (0)->setName ("Groove line", ProjectItem::keepFileName);

    search().search ("groove");
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! search().isSearching(); }, 10000));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    EXPECT_EQ (shownTitle(), "Search Results for \"groove\"");
    EXPECT_EQ (media().getTotalItemCount(), 2);
    EXPECT_EQ (media().getProject(), nullptr);

    // Every project switched off: the search still runs through and posts its empty results.
    search().setExcludedProjects ({ drums->getProjectId(), bass->getProjectId() });
    // The title is the same as after the first search, so the fall from 2 items to 0 is what shows
    // that this one ran.
    search().search ("groove");
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! search().isSearching(); }, 10000));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (shownTitle(), "Search Results for \"groove\"");
    EXPECT_EQ (media().getTotalItemCount(), 0);

    // Must come before the box is cleared, since the empty text brings back whichever project is
    // selected.
    ASSERT_TRUE (projectList().selectProject (*bass));
    search().search ({});
    EXPECT_EQ (media().getProject(), bass);
    EXPECT_EQ (shownTitle(), "All items in project: 'Bass'");
}

TEST_F (SearchComponentTest, TheProjectPanelTicksAndExcludesProjectsAndGrowsToAtMost600Pixels)
{
    auto a = listProject ("A"), b = listProject ("B"), c = listProject ("C");
    ASSERT_TRUE (a != nullptr && b != nullptr && c != nullptr);

    {
        SearchComponent::ProjectPanel panel (search());
        int w = 0, h = 0;
        panel.getIdealSize (w, h);
        EXPECT_EQ (w, 320);
        // Rows 0 and 1 are the two commands and projects start at row 2; three projects make 18 *
        // 5 + 30 = 120.
        EXPECT_EQ (h, 18 * panel.getNumRows() + 30);

        panel.clickRow (1);                 // select none
        EXPECT_FALSE (panel.isTicked (2));
        panel.clickRow (0);                 // select all
        EXPECT_TRUE (panel.isTicked (2) && panel.isTicked (3) && panel.isTicked (4));

        for (int row = 2; row < panel.getNumRows(); ++row)
            if (panel.getRowText (row) == "B")
                panel.clickRow (row);
    }

    // Read after the panel is gone, so the choice must have reached the search component itself.
    EXPECT_EQ (search().getExcludedProjects(), juce::Array<int> { b->getProjectId() });

    // A panel shows the exclusion it was opened with; 40 projects would need more than 600 pixels.
    for (int i = 0; i < 37; ++i)
        listProject ("P" + juce::String (i));

    SearchComponent::ProjectPanel panel (search());
    int w = 0, h = 0;
    panel.getIdealSize (w, h);
    // 40 projects and the two command rows would give 18 * 42 + 30 = 786.
    EXPECT_EQ (h, 600);

    for (int row = 2; row < panel.getNumRows(); ++row)
        EXPECT_EQ (panel.isTicked (row), panel.getRowText (row) != "B") << panel.getRowText (row);
}
