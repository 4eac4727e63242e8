#include "../support/WindowTest.h"
#include "ui/edit/VideoWindow.h"
#include "ui/ColourScheme.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** A movie of 320 x 240 and 10 s that loads files whose name ends ".mov"; it records its seeks. */
    struct FakePlayer  : public VideoWindow::Player
    {
        juce::Component& getComponent() override            { return component; }
        bool load (const juce::File& f) override            { return f.getFileName().endsWith (".mov"); }
        void play() override                                { playing = true; }
        void stop() override                                { playing = false; }
        void setPosition (double t) override                { seeks.add (t); position = t; }
        double getPosition() const override                 { return position; }
        double getDuration() const override                 { return 10.0; }
        juce::Rectangle<int> getMovieSize() const override  { return { 320, 240 }; }
        void setVolume (float v) override                   { volume = v; }

        juce::Component component;
        juce::Array<double> seeks;
        double position = 0.0;
        float volume = -1.0f;
        bool playing = false;
    };

    class VideoWindowTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            applyColourScheme (ColourScheme());

            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display");

            VideoWindow::createPlayer = [this]
            {
                auto p = std::make_unique<FakePlayer>();
                player = p.get();
                return p;
            };
        }

        void TearDown() override
        {
            window = nullptr;
            VideoWindow::createPlayer = nullptr;
            WindowTest::TearDown();
        }

        VideoWindow& make()
        {
            window = std::make_unique<VideoWindow>();
            return *window;
        }

        std::unique_ptr<VideoWindow> window;
        FakePlayer* player = nullptr;
    };
}

// A movie sizes the window to itself times the scale and starts at the view's cursor, muted as
// the Edit says; one that does not load leaves a 400 x 300 window without a movie.
TEST_F (VideoWindowTest, AMovieSizesTheWindowAndStartsAtTheCursorAndOneThatFailsShowsNone)
{
    auto& e = openEditFromXml ("<EDIT/>");
    e.getViewState().cursorPosition = 2.5;
    e.videoMuted = true;
    GlobalFunctions::setSettingValue (SettingKeys::videoScale, 0.5);

    auto& w = make();
    w.setFile (juce::File ("/tmp/clip.mov"), &e.getViewState());
    EXPECT_TRUE (w.isMovieLoaded());
    EXPECT_EQ (w.getWidth(), 160);
    EXPECT_EQ (w.getHeight(), 120);
    EXPECT_EQ (player->seeks, juce::Array<double> ({ 2.5 }));
    EXPECT_EQ (player->volume, 0.0f);
    EXPECT_TRUE (player->component.isVisible());
    EXPECT_EQ (w.getName(), "clip.mov");

    w.setFile (juce::File ("/tmp/clip.txt"), &e.getViewState());
    EXPECT_FALSE (w.isMovieLoaded());
    EXPECT_EQ (w.getWidth(), 400);
    EXPECT_EQ (w.getHeight(), 300);
    EXPECT_FALSE (player->component.isVisible());

    // Without a movie, play, stop and volume do nothing.
    w.play();
    w.setMovieVolume (1.0f);
    EXPECT_FALSE (player->playing);
    EXPECT_EQ (player->volume, 0.0f);
}

// The transport's position: a jump seeks at once; during playback the movie is left alone until
// the averaged drift passes a frame (1/30 s) after ten updates; past the end the movie hides.
TEST_F (VideoWindowTest, APlayHeadJumpSeeksAndPlaybackSeeksOnlyOnceTheDriftPassesAFrame)
{
    auto& w = make();
    w.setFile (juce::File ("/tmp/clip.mov"), nullptr);
    player->seeks.clear();

    w.setPosition (-1.0, true);
    w.setPosition (12.0, true);
    EXPECT_EQ (player->seeks, juce::Array<double> ({ 0.0, 10.0 - 0.00001 })) << "clamped to the movie";
    player->seeks.clear();
    EXPECT_TRUE (w.isPastEnd());
    EXPECT_FALSE (player->component.isVisible());

    w.setPosition (1.0, true);
    EXPECT_FALSE (w.isPastEnd());
    EXPECT_TRUE (player->component.isVisible());
    player->seeks.clear();

    // The movie stays at 1 s while the transport runs 0.5 s ahead: the drift average passes a
    // frame on the first update, but only the eleventh may seek.
    for (int i = 1; i <= 11; ++i)
    {
        w.setPosition (1.5, false);
        EXPECT_EQ (player->seeks.size(), i < 11 ? 0 : 1) << "update " << i;
    }

    // In step with the movie: never a seek.
    player->seeks.clear();
    w.setPosition (1.5, true);
    player->seeks.clear();

    for (int i = 0; i < 30; ++i)
        w.setPosition (1.5, false);

    EXPECT_TRUE (player->seeks.isEmpty());
}

// The menu: the size whose band holds the scale is ticked; a size sets the scale; mute and hide
// act on the view's Edit.
TEST_F (VideoWindowTest, TheMenuTicksTheSizeItsScaleFallsInAndActsOnTheView)
{
    auto& e = openEditFromXml ("<EDIT/>");
    auto& w = make();

    auto ticked = [&]
    {
        juce::StringArray ids;
        const auto menu = w.createMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                ids.add (juce::String (it.getItem().itemID));

        return ids.joinIntoString (" ");
    };

    auto muteEnabled = [&]
    {
        const auto menu = w.createMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == VideoWindow::muteAudio)
                return it.getItem().isEnabled;

        return false;
    };

    for (auto size : { 64, 128, 256, 512, 1024 })
    {
        w.handleMenuResult (size);
        EXPECT_EQ (ticked(), juce::String (size));
    }

    EXPECT_FALSE (muteEnabled()) << "no view: no Edit to mute";

    w.setFile (juce::File ("/tmp/clip.mov"), &e.getViewState());
    w.handleMenuResult (VideoWindow::normalSize);
    EXPECT_EQ (w.getWidth(), 320);
    w.handleMenuResult (VideoWindow::doubleSize);
    EXPECT_EQ (w.getWidth(), 640);
    EXPECT_TRUE (muteEnabled());

    w.handleMenuResult (VideoWindow::muteAudio);
    EXPECT_TRUE (e.videoMuted.get());
    EXPECT_EQ (player->volume, 0.0f);
    EXPECT_EQ (ticked(), "512 3");

    int hideRequests = 0;
    w.onHideRequest = [&] { ++hideRequests; };
    e.getViewState().videoActive = true;
    w.handleMenuResult (0);
    EXPECT_EQ (hideRequests, 0);
    w.handleMenuResult (VideoWindow::hideWindow);
    EXPECT_EQ (hideRequests, 1);
    EXPECT_FALSE (e.getViewState().videoActive.get());

    w.handleMenuResult (VideoWindow::normalSize);
}
