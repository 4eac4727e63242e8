#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/LanePixels.h"
#include "../support/ExampleProject.h"

namespace
{
    using fervaline_test::Rgb;
    using fervaline_test::parseRgb;

    // The bounds of the pixels of an area that pass a test (readPixels lists them row by row).
    juce::Rectangle<int> findPixels (const juce::StringArray& pixels, juce::Rectangle<int> area, std::function<bool (Rgb)> test)
    {
        juce::Rectangle<int> found;

        for (int i = 0; i < pixels.size(); ++i)
        {
            if (test (parseRgb (pixels[i])))
            {
                juce::Rectangle<int> p (area.getX() + i % area.getWidth(), area.getY() + i / area.getWidth(), 1, 1);
                found = found.isEmpty() ? p : found.getUnion (p);
            }
        }

        return found;
    }

    bool isRed (Rgb c)      { return c.r > 200 && c.g < 120 && c.b < 120; }
    bool isReddish (Rgb c)  { return c.r > c.g + 80 && c.r > c.b + 80; }
    bool isGreen (Rgb c)    { return c.g > 170 && c.r < 120; }
}

//==============================================================================
// The main road of a track header: the Edit's first track shows its mute and solo buttons at
// the right end of its row, an unlit red "M" above a green "S"; a click on the "M" lights the
// whole mute shape red and a second click puts it out.
TEST (TrackHeaderEndToEnd, AClickOnATracksMuteButtonLightsItAndASecondPutsItOut)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile);
    ASSERT_FALSE (window.isEmpty());

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p, int clicks)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "--repeat", juce::String (clicks), "1" });
    };

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    // The track rows: the buttons sit at the right end of each row, an unlit "M" in red; the
    // first track's is the topmost red at the right (clips lie further left, in the lanes).
    // The Edit's rows are too low for them at first: a double click on the first drum track's
    // name makes its row tall (given again when a loaded server parts the two clicks; right of
    // the name lies the input block, which takes clicks itself). The
    // green "S" is the only green there (the selected row's outline is red too).
    const juce::Rectangle<int> rows (900, 60, 300, 240);
    juce::Rectangle<int> s;
    auto buttonsShow = [&]
    {
        s = findPixels (run.readPixels (rows + window.getPosition()), rows, isGreen);
        return ! s.isEmpty();
    };

    run.takeScreenshot ("track-header-1-loaded");
    EXPECT_FALSE (buttonsShow()) << "the control: rows this low show no buttons";
    const bool shown = fervaline_test::pumpUntil ([&]
    {
        click ({ 435, 99 }, 2);
        return fervaline_test::pumpUntil (buttonsShow, 5000);
    }, 30000);
    run.takeScreenshot ("track-header-2-tall");
    ASSERT_TRUE (shown) << "no mute button shows";

    // The "M" is the red straight above the "S".
    const juce::Rectangle<int> above (s.getX() - 4, s.getY() - 26, s.getWidth() + 8, 24);
    auto m = findPixels (run.readPixels (above + window.getPosition()), above, isRed);
    ASSERT_FALSE (m.isEmpty()) << "no red M above the S";
    const auto beside = m.getCentre().translated (m.getWidth() / 2 + 2, 0);   // in the shape, right of the "M"
    ASSERT_FALSE (isReddish (parseRgb (run.readPixel (at (beside))))) << "the control: unlit, the shape is not red";

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (m.getCentre(), 1);
        return fervaline_test::pumpUntil ([&] { return isReddish (parseRgb (run.readPixel (at (beside)))); }, 3000);
    }, 20000)) << "the mute shape does not light";
    run.takeScreenshot ("track-header-3-muted");

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (m.getCentre(), 1);
        return fervaline_test::pumpUntil ([&] { return ! isReddish (parseRgb (run.readPixel (at (beside)))); }, 3000);
    }, 20000)) << "the mute shape stays lit";

    EXPECT_EQ (run.quit(), 0);
}

//==============================================================================
// The track menu of a header in the running program: a right-click on the first drum track's
// name opens it, and its first item (no track is selected, the clipboard is empty) makes a new
// track after that one, which pushes the other rows down into the empty space below them.
TEST (TrackHeaderEndToEnd, ARightClickOnAHeaderOpensTheTrackMenuWhoseFirstItemMakesATrack)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile);
    ASSERT_FALSE (window.isEmpty());

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    // The header column below the last of the three drum rows: the window's background until
    // a row comes there.
    const juce::Rectangle<int> belowRows (425, 128, 60, 40);
    auto rowPixelsBelow = [&]
    {
        auto pixels = run.readPixels (belowRows + window.getPosition());
        int lighter = 0;

        for (auto& p : pixels)
        {
            auto c = parseRgb (p);
            lighter += (c.r + c.g + c.b) > 3 * 60 ? 1 : 0;
        }

        return lighter;
    };

    run.takeScreenshot ("track-menu-1-loaded");
    const auto before = rowPixelsBelow();
    EXPECT_LT (before, 20) << "the control: no row below the drum tracks yet";

    // The menu opens at the pointer: its first item lies just right of and below it.
    const auto name = at ({ 435, 99 });
    const auto firstItem = name + juce::Point<int> (60, 12);
    const auto underItem = run.readPixel (firstItem);
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (name.x), juce::String (name.y), "click", "3" }));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (firstItem) != underItem; }, 20000))
        << "no menu opens";
    run.takeScreenshot ("track-menu-2-open");
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (firstItem.x), juce::String (firstItem.y), "click", "1" }));

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return rowPixelsBelow() > before + 40; }, 20000))
        << "no new row below the drum tracks";
    run.takeScreenshot ("track-menu-3-new-track");

    EXPECT_EQ (run.quit(), 0);
}
