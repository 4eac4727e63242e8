#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

namespace
{
    const juce::String projectsRow ("(38,44,61)");   // the scheme's container background

    /** Starts the program on a display of its own; the window's place once its Projects tab shows,
        or an empty rectangle (with the test failed) when it did not. The tabs start right of the
        first-run panel (225 pixels) under the 30-pixel strip; the tab area's first row is the
        Projects tab's project tree. */
    juce::Rectangle<int> startAndShowTheProjectsTab (fervaline_test::EndToEndRunner& run)
    {
        if (auto started = run.start(); started.failed())
        {
            ADD_FAILURE() << started.getErrorMessage();
            return {};
        }

        // A window just shown can be missing from a query on a loaded server for a moment.
        auto id = run.waitForWindow ("Fervaline");
        juce::Rectangle<int> window;

        if (id.isEmpty() || ! fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
        {
            ADD_FAILURE() << "no window: " << run.getProgramOutput();
            return {};
        }

        auto rowPoint = window.getPosition() + juce::Point<int> (400, 30 + 4 + 10);
        juce::String pixel;

        if (! fervaline_test::pumpUntil ([&] { pixel = run.readPixel (rowPoint); return pixel == projectsRow; }, 20000))
        {
            ADD_FAILURE() << "the Projects tab did not show: " << pixel;
            return {};
        }

        return window;
    }

    int countDifferences (const juce::StringArray& a, const juce::StringArray& b)
    {
        int n = std::abs (a.size() - b.size());

        for (int i = 0; i < juce::jmin (a.size(), b.size()); ++i)
            n += a[i] != b[i] ? 1 : 0;

        return n;
    }

    fervaline_test::EndToEndRunner::Options ownDisplay()
    {
        fervaline_test::EndToEndRunner::Options options;
        options.ownDisplay = true;
        return options;
    }
}

//==============================================================================
TEST (MainWindowEndToEnd, TheWindowOpensOnTheProjectsTabAndTheSettingsTabIsAClickAway)
{
    fervaline_test::EndToEndRunner run (ownDisplay());
    auto window = startAndShowTheProjectsTab (run);
    ASSERT_FALSE (window.isEmpty());

    // The first row of the tab area: the Projects tab's project tree (not selected) at first,
    // the Settings tab's page list with its selected first page after the click.
    auto rowPoint = window.getPosition() + juce::Point<int> (400, 30 + 4 + 10);
    juce::String pixel;
    run.takeScreenshot ("projects-tab");

    // The Settings button follows the Projects button in the strip.
    auto settingsButton = window.getPosition() + juce::Point<int> (150, 15);
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (settingsButton.x), juce::String (settingsButton.y), "click", "1" }));

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { pixel = run.readPixel (rowPoint); return pixel != projectsRow && pixel.isNotEmpty(); }, 20000))
        << "the Settings tab did not come forward: " << pixel;
    run.takeScreenshot ("settings-tab");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    EXPECT_TRUE (run.readLog().contains ("Finished shutdown"));
}

// The main road of the help: the mouse rests on a menu button; the strip names it, the pop-up
// help's bubble follows after its delay, and a click elsewhere removes the bubble.
TEST (MainWindowEndToEnd, TheControlUnderTheMouseIsNamedInTheStripAndExplainedInABubble)
{
    fervaline_test::EndToEndRunner run (ownDisplay());
    auto window = startAndShowTheProjectsTab (run);
    ASSERT_FALSE (window.isEmpty());

    auto moveTo = [&] (juce::Point<int> p) { return run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) }); };

    // The strip right of the tabs, and the area above the menu panel where the bubble appears.
    // "New Project..." is the first button of the menu panel, bottom left of the tab area.
    auto strip = window.withHeight (30).withTrimmedLeft (window.getWidth() / 2);
    auto newProjectButton = window.getPosition() + juce::Point<int> (277, 646);
    auto bubbleArea = juce::Rectangle<int> (newProjectButton.x - 60, window.getY() + 40, 500, newProjectButton.y - 20 - window.getY() - 40);
    auto emptyPlace = window.getPosition() + juce::Point<int> (800, 300);

    // The first-run panel slides the tabs into place after the window shows: the captures wait
    // for the button to stand where it stays (its face, not the panel's background, there).
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { auto p = run.readPixel (newProjectButton); return p.isNotEmpty() && p != projectsRow; }, 20000));

    // Over a place without a tooltip the strip shows nothing (the pointer starts over the window's
    // middle, which has none either).
    ASSERT_TRUE (moveTo (emptyPlace));
    auto plainStrip = run.readPixels (strip);
    auto plainArea = run.readPixels (bubbleArea);
    ASSERT_GT (plainStrip.size(), 1000);

    // The program learns what is under a resting pointer only when it moves (a layout that
    // changes under it goes unnoticed), so each look moves it by a pixel.
    int nudge = 0;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
                 {
                     moveTo (newProjectButton + juce::Point<int> (nudge++ % 2, 0));
                     return countDifferences (run.readPixels (strip), plainStrip) > 50;
                 }, 20000))
        << "the strip does not name the button";
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return countDifferences (run.readPixels (bubbleArea), plainArea) > 500; }, 20000))
        << "no bubble";
    run.takeScreenshot ("popup-help");

    auto click = emptyPlace;
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (click.x), juce::String (click.y), "click", "1" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return countDifferences (run.readPixels (bubbleArea), plainArea) == 0; }, 20000))
        << "the bubble stays after a click";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}
