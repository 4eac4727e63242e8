#include "ui/mainwindow/EditTab.h"
#include "ui/edit/VideoWindow.h"
#include "MainWindowTest.h"
#include "../support/FakeMoviePlayer.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    struct LoadedTab  : public EditTab
    {
        LoadedTab (MainWindow& w, ProjectItem::Ptr item, std::unique_ptr<Edit> e)
            : EditTab (w, std::move (item), std::move (e)) {}
    };

    /** A shown Edit tab whose Edit names a movie file of its project. */
    class EditTabVideoTest  : public fervaline_test::MainWindowTest
    {
    protected:
        void SetUp() override
        {
            MainWindowTest::SetUp();

            if (IsSkipped())
                return;

            VideoWindow::createPlayer = [this]
            {
                auto p = std::make_unique<fervaline_test::FakeMoviePlayer>();
                p->suffix = {};
                p->duration = 60.0;
                player = p.get();
                return p;
            };

            project = fervaline_test::addListedDemoProject (appDataFolder);
            auto file = project->getDirectory().getChildFile ("Song.fervalineedit");
            file.replaceWithText ("<EDIT/>");
            auto item = project->createNewItem (file, "edit", "Song", {}, 1, false);
            movie = project->getDirectory().getChildFile ("movie.mov");
            movie.replaceWithText ("not really a movie");

            tab = new LoadedTab (*window, item, std::make_unique<Edit> (Edit::noPlayback, nullptr, 30, item->getID(), file));
            content->addTab (tab, "Song", -1, nullptr);
            content->setCurrentTab (tab);
            tab->getEdit()->setVideoFile (movie, "movie");
        }

        void TearDown() override
        {
            tab = nullptr;
            manager = nullptr;
            project = nullptr;
            VideoWindow::createPlayer = nullptr;
            ProjectManager::resetForTests();
            MainWindowTest::TearDown();
        }

        EditViewState& view() const     { return *tab->getEditViewState(); }

        /** Waits for the tab's watcher to follow the view's last change. */
        bool settles (bool windowWanted)
        {
            return fervaline_test::pumpUntil ([&] { return (tab->getVideoWindow() != nullptr) == windowWanted; }, 5000);
        }

        Project::Ptr project;
        LoadedTab* tab = nullptr;
        fervaline_test::FakeMoviePlayer* player = nullptr;
        juce::File movie;
    };
}

// The window exists while the view's switch is on and the Edit's movie exists; the mute follows
// the Edit, and the transport's position reaches the movie less the Edit's video offset.
TEST_F (EditTabVideoTest, TheVideoWindowFollowsTheSwitchTheMovieTheMuteAndTheTransport)
{
    ASSERT_EQ (tab->getEdit()->getVideoFile(), movie);
    EXPECT_EQ (tab->getVideoWindow(), nullptr);

    view().videoActive = true;
    ASSERT_TRUE (settles (true)) << "no video window";
    EXPECT_EQ (tab->getVideoWindow()->getFile(), movie);
    EXPECT_TRUE (tab->getVideoWindow()->isVisible());
    EXPECT_EQ (player->level, 0) << "full volume";

    tab->getEdit()->videoMuted = true;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return player->level == MoviePlayer::silentLevel; }, 5000)) << "the mute did not reach the movie";

    tab->getEdit()->videoOffset = 2.0;
    player->seeks.clear();
    tab->getTransport()->setCurrentPosition (5.0, false, false);
    tab->getTransport()->setCurrentPosition (1.0, false, false);
    EXPECT_EQ (player->seeks, juce::Array<double> ({ 3.0, 0.0 })) << "offset taken off, never below 0";

    // Hidden with the tab, back when it shows.
    tab->setVisible (false);
    EXPECT_FALSE (tab->getVideoWindow()->isVisible());
    tab->setVisible (true);
    EXPECT_TRUE (tab->getVideoWindow()->isVisible());

    view().videoActive = false;
    EXPECT_TRUE (settles (false)) << "the window stays with the switch off";
}

// A movie that is not there, or a folder, gives no window.
TEST_F (EditTabVideoTest, AMissingMovieGivesNoWindow)
{
    movie.deleteFile();
    view().videoActive = true;
    tab->updateVideoWindow();
    EXPECT_EQ (tab->getVideoWindow(), nullptr);

    // Control: the movie back gives the window.
    movie.replaceWithText ("back");
    tab->updateVideoWindow();
    EXPECT_NE (tab->getVideoWindow(), nullptr);
}

// The window's mute writes only the Edit's flag; the tab's next update sets the movie's volume.
// "Keep window on top" makes the tab's window again, on top, and keeps the switch for later.
TEST_F (EditTabVideoTest, TheWindowsMuteReachesTheMovieThroughTheTabAndOnTopRemakesTheWindow)
{
    view().videoActive = true;
    ASSERT_TRUE (settles (true));
    auto* first = tab->getVideoWindow();
    const auto callsBefore = player->volumeCalls;

    first->handleMenuResult (VideoWindow::muteAudio);
    EXPECT_TRUE (tab->getEdit()->videoMuted.get());
    EXPECT_EQ (player->volumeCalls, callsBefore) << "the window set the volume itself";
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return player->level == MoviePlayer::silentLevel; }, 5000));

    ASSERT_FALSE (first->isAlwaysOnTop());
    const juce::Component::SafePointer<VideoWindow> old (first);
    first->handleMenuResult (VideoWindow::keepOnTop);
    EXPECT_EQ (tab->getVideoWindow(), first) << "the window went inside its own menu's call";

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return old == nullptr; }, 5000)) << "the window was not made again";
    ASSERT_NE (tab->getVideoWindow(), nullptr);
    EXPECT_TRUE (tab->getVideoWindow()->isAlwaysOnTop());
    EXPECT_EQ (tab->getVideoWindow()->getFile(), movie);
    EXPECT_EQ (player->level, MoviePlayer::silentLevel) << "the new window's movie is muted as the Edit says";
    EXPECT_TRUE ((bool) GlobalFunctions::getSettingValue (SettingKeys::videoOnTop));

    // Back off again.
    tab->getVideoWindow()->handleMenuResult (VideoWindow::keepOnTop);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return tab->getVideoWindow() != nullptr && ! tab->getVideoWindow()->isAlwaysOnTop(); }, 5000));
}

// A new "mediaId" of the Edit makes the tab look at its movie again: a window hidden while the
// switch stays on shows again.
TEST_F (EditTabVideoTest, ANewMediaIdRefreshesTheVideoWindow)
{
    view().videoActive = true;
    ASSERT_TRUE (settles (true));

    tab->hideVideoWindow();
    fervaline_test::pumpFor (200);     // fixed: nothing is to happen before the change
    ASSERT_FALSE (tab->getVideoWindow()->isVisible()) << "the window came back without a change (the control)";

    tab->getEdit()->state.setProperty (IDs::mediaId, "1234/5678", nullptr);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return tab->getVideoWindow()->isVisible(); }, 5000))
        << "the new mediaId did not reach the video window";
}
