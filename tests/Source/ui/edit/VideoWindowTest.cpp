#include "../support/WindowTest.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/FakeMoviePlayer.h"
#include "../support/MouseDriver.h"
#include "ui/edit/VideoWindow.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using fervaline_test::FakeMoviePlayer;

namespace
{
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
                auto p = std::make_unique<FakeMoviePlayer>();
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

        VideoWindow& makeWithMovie()
        {
            make().setFile (juce::File ("/tmp/clip.mov"), nullptr);
            player->seeks.clear();
            return *window;
        }

        juce::String tickedItems() const
        {
            juce::StringArray ids;
            const auto menu = window->createMenu();

            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (it.getItem().isTicked)
                    ids.add (juce::String (it.getItem().itemID));

            return ids.joinIntoString (" ");
        }

        std::unique_ptr<VideoWindow> window;
        FakeMoviePlayer* player = nullptr;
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
    EXPECT_EQ (w.getName(), "Fervaline");
    w.setFile (juce::File ("/tmp/clip.mov"), &e.getViewState());
    EXPECT_TRUE (w.isMovieLoaded());
    EXPECT_EQ (w.getWidth(), 160);
    EXPECT_EQ (w.getHeight(), 120);
    EXPECT_EQ (player->seeks, juce::Array<double> ({ 2.5 }));
    EXPECT_EQ (player->level, MoviePlayer::silentLevel);
    EXPECT_TRUE (w.getMovieComponent().isVisible());
    EXPECT_EQ (player->frameSize, juce::Rectangle<int> (160, 120)) << "the picture comes at the window's size";
    EXPECT_EQ (w.getName(), "clip.mov");

    w.setFile (juce::File ("/tmp/clip.txt"), &e.getViewState());
    EXPECT_FALSE (w.isMovieLoaded());
    EXPECT_EQ (w.getWidth(), 400);
    EXPECT_EQ (w.getHeight(), 300);
    EXPECT_FALSE (w.getMovieComponent().isVisible());

    // Without a movie, play, stop and volume do nothing.
    const auto calls = player->volumeCalls;
    w.play();
    w.setMovieVolume (1.0f);
    EXPECT_FALSE (player->playing);
    EXPECT_EQ (player->volumeCalls, calls);
}

// During playback a constant lag builds the averaged drift (0.9 old, 0.1 new); the movie is
// sought only when it passes a frame (1/30 s) after more than ten updates. A jump seeks at once
// and starts the count and the average again.
TEST_F (VideoWindowTest, PlaybackReseeksOnlyWhenTheAveragedDriftPassesAFrameAfterTenUpdates)
{
    struct Case { const char* name; double lag; int firstSeek; };
    const Case cases[] = {
        { "50 ms lag: the average passes a frame on the 11th", 0.05, 11 },
        { "0.5 s lag: past a frame at once, but held for ten updates", 0.5, 11 },
        { "20 ms lag: never past a frame", 0.02, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& w = makeWithMovie();
        w.setPosition (1.0, true);
        player->seeks.clear();
        int firstSeek = 0;

        for (int i = 1; i <= 30 && firstSeek == 0; ++i)
        {
            player->position = 1.0;     // the movie stands still while the transport is ahead
            w.setPosition (1.0 + c.lag, false);

            if (! player->seeks.isEmpty())
                firstSeek = i;
        }

        EXPECT_EQ (firstSeek, c.firstSeek);
    }

    // A jump clears the average: a large drift before it does not make a small lag seek later.
    auto& w = makeWithMovie();

    for (int i = 0; i < 20; ++i)
    {
        player->position = 1.0;
        w.setPosition (1.5, false);
    }

    w.setPosition (4.0, true);
    EXPECT_EQ (player->seeks.getLast(), 4.0) << "a jump seeks at once";
    player->seeks.clear();

    for (int i = 0; i < 20; ++i)
    {
        player->position = 4.0;
        w.setPosition (4.02, false);
    }

    EXPECT_TRUE (player->seeks.isEmpty()) << "the drift before the jump was kept";
}

// Positions before the movie go to its start, positions at or past its end stop just short of
// it; the length itself is not past the end, beyond it the movie hides and "End of file" shows.
TEST_F (VideoWindowTest, TheEndOfTheMovieHidesItAndAPositionBeforeTheEndBringsItBack)
{
    auto& w = makeWithMovie();

    w.setPosition (-1.0, true);
    w.setPosition (10.0, true);
    EXPECT_EQ (player->seeks, juce::Array<double> ({ 0.0, 10.0 - 0.00001 }));
    EXPECT_FALSE (w.isPastEnd()) << "the length itself is still inside";
    EXPECT_TRUE (w.getMovieComponent().isVisible());

    w.setPosition (10.001, false);
    EXPECT_TRUE (w.isPastEnd());
    EXPECT_FALSE (w.getMovieComponent().isVisible());

    w.setPosition (1.0, true);
    EXPECT_FALSE (w.isPastEnd());
    EXPECT_TRUE (w.getMovieComponent().isVisible());
}

// The window says why there is no picture in the light text colour on the dark one; a playing
// movie draws no text.
TEST_F (VideoWindowTest, WithoutAPictureTheWindowSaysWhyInLightOnDark)
{
    struct Case { const char* name; bool load; double position; bool text; };
    const Case cases[] = { { "No movie open", false, 0.0, true },
                           { "End of file", true, 11.0, true },
                           { "a movie showing (control)", true, 1.0, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& w = make();
        w.setFile (juce::File (c.load ? "/tmp/clip.mov" : "/tmp/clip.txt"), nullptr);
        w.setPosition (c.position, false);

        // The window alone: the movie component is a child of its own.
        w.getMovieComponent().setVisible (false);
        const auto image = fervaline_test::paintToImage (w);
        EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), dark.getARGB());

        int lightPixels = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.7f)
                    ++lightPixels;

        EXPECT_EQ (lightPixels > 20, c.text) << lightPixels;
    }
}

// The menu ticks the size whose band holds the scale (0.3 is "Half size"); a size sets the
// scale; mute and hide act on the view's Edit, and mute writes no more than "videoMuted".
TEST_F (VideoWindowTest, TheMenuTicksTheSizeItsScaleFallsInAndActsOnTheView)
{
    auto& e = openEditFromXml ("<EDIT/>");
    GlobalFunctions::setSettingValue (SettingKeys::videoScale, 0.3);
    auto& w = make();
    EXPECT_EQ (tickedItems(), "128");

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
        EXPECT_EQ (tickedItems(), juce::String (size));
    }

    EXPECT_FALSE (muteEnabled()) << "no view: no Edit to mute";

    w.setFile (juce::File ("/tmp/clip.mov"), &e.getViewState());
    w.handleMenuResult (VideoWindow::normalSize);
    EXPECT_EQ (w.getWidth(), 320);
    w.handleMenuResult (VideoWindow::doubleSize);
    EXPECT_EQ (w.getWidth(), 640);
    EXPECT_TRUE (muteEnabled());

    const auto levelBefore = player->level;
    const auto viewBefore = e.getViewState().state.createCopy();
    w.handleMenuResult (VideoWindow::muteAudio);
    EXPECT_TRUE (e.videoMuted.get());
    EXPECT_EQ (player->level, levelBefore) << "the tab sets the volume, not the window";
    EXPECT_EQ (tickedItems(), "512 3");

    auto withoutMute = [] (juce::ValueTree v) { v = v.createCopy(); v.removeProperty (IDs::videoMuted, nullptr); return v; };
    EXPECT_TRUE (withoutMute (e.getViewState().state).isEquivalentTo (withoutMute (viewBefore)))
        << "the mute changed more than \"videoMuted\"";

    int hideRequests = 0;
    w.onHideRequest = [&] { ++hideRequests; };
    e.getViewState().videoActive = true;
    w.handleMenuResult (0);
    EXPECT_EQ (hideRequests, 0);
    w.handleMenuResult (VideoWindow::hideWindow);
    EXPECT_EQ (hideRequests, 1);
    EXPECT_FALSE (e.getViewState().videoActive.get());
}

// Dragging moves the window and its shared place; closing writes the place, scale and on-top
// switch. Mended: a place on no screen comes onto the main one, a scale out of the menu's
// range is held to it.
TEST_F (VideoWindowTest, DraggingStoresThePlaceAndClosingWritesTheSettings)
{
    GlobalFunctions::setSettingValue (SettingKeys::videoX, 120);
    GlobalFunctions::setSettingValue (SettingKeys::videoY, 80);
    GlobalFunctions::setSettingValue (SettingKeys::videoScale, 2.0);
    auto& w = makeWithMovie();
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (120, 80, 640, 480));

    // A window on the desktop follows the pointer itself, not the event's position.
    fervaline_test::MouseDriver mouse (w);
    juce::Desktop::setMousePosition (w.getPosition() + juce::Point<int> (10, 10));
    mouse.down ({ 10, 10 });
    juce::Desktop::setMousePosition (w.getPosition() + juce::Point<int> (40, 30));
    mouse.drag ({ 40, 30 });
    mouse.up ({ 40, 30 });
    EXPECT_EQ (w.getPosition(), juce::Point<int> (150, 100));

    window = nullptr;
    EXPECT_EQ ((int) GlobalFunctions::getSettingValue (SettingKeys::videoX), 150);
    EXPECT_EQ ((int) GlobalFunctions::getSettingValue (SettingKeys::videoY), 100);
    EXPECT_EQ ((double) GlobalFunctions::getSettingValue (SettingKeys::videoScale), 2.0);
    EXPECT_FALSE ((bool) GlobalFunctions::getSettingValue (SettingKeys::videoOnTop));

    const auto main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    struct Case { const char* name; int x, y; double scale; juce::Point<int> place; double storedScale; };
    const Case cases[] = {
        { "off every screen, scale too large", -40000, 30000, 50.0, main.getPosition() + juce::Point<int> (100, 100), 4.0 },
        { "scale too small", 120, 80, 0.01, { 120, 80 }, 0.25 },
        { "on the screen (control)", 130, 90, 0.5, { 130, 90 }, 0.5 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GlobalFunctions::setSettingValue (SettingKeys::videoX, c.x);
        GlobalFunctions::setSettingValue (SettingKeys::videoY, c.y);
        GlobalFunctions::setSettingValue (SettingKeys::videoScale, c.scale);
        make();
        EXPECT_EQ (window->getPosition(), c.place);
        window = nullptr;
        EXPECT_EQ ((double) GlobalFunctions::getSettingValue (SettingKeys::videoScale), c.storedScale);
    }
}

// A movie larger than the screen is shown smaller, keeping its shape.
TEST_F (VideoWindowTest, AMovieLargerThanTheScreenIsHeldToIt)
{
    GlobalFunctions::setSettingValue (SettingKeys::videoX, 0);
    GlobalFunctions::setSettingValue (SettingKeys::videoY, 0);
    auto& w = make();
    player->size = { 16384, 8192 };
    w.setFile (juce::File ("/tmp/big.mov"), nullptr);

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_LE (w.getWidth(), screen.getWidth());
    EXPECT_LE (w.getHeight(), screen.getHeight());
    EXPECT_NEAR (w.getWidth() / (double) w.getHeight(), 2.0, 0.01);
    EXPECT_GT (w.getWidth(), screen.getWidth() / 2) << "shrunk more than needed";
}
