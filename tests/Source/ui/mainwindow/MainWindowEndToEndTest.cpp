#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

namespace
{
    /** The colour of one screen pixel as "(r,g,b)", read from the X server. */
    juce::String readPixel (const juce::String& display, juce::Point<int> p)
    {
        int exitCode = -1;
        auto output = fervaline_test::runProgram ({ "env", "DISPLAY=" + display, "import", "-window", "root", "-depth", "8",
                                                    "-crop", "1x1+" + juce::String (p.x) + "+" + juce::String (p.y), "txt:-" },
                                                  exitCode, 20000);
        return output.fromFirstOccurrenceOf ("0,0: ", false, false).upToFirstOccurrenceOf (")", true, false);
    }

    /** The pixels of a screen rectangle, one line each, read from the X server. */
    juce::StringArray readPixels (const juce::String& display, juce::Rectangle<int> r)
    {
        int exitCode = -1;
        auto output = fervaline_test::runProgram ({ "env", "DISPLAY=" + display, "import", "-window", "root", "-depth", "8", "-crop",
                                                    juce::String (r.getWidth()) + "x" + juce::String (r.getHeight()) + "+" + juce::String (r.getX())
                                                      + "+" + juce::String (r.getY()), "txt:-" },
                                                  exitCode, 20000);
        return juce::StringArray::fromLines (output.fromFirstOccurrenceOf ("\n", false, false));
    }

    int countDifferences (const juce::StringArray& a, const juce::StringArray& b)
    {
        int n = std::abs (a.size() - b.size());

        for (int i = 0; i < juce::jmin (a.size(), b.size()); ++i)
            n += a[i] != b[i] ? 1 : 0;

        return n;
    }
}

//==============================================================================
TEST (MainWindowEndToEnd, TheWindowOpensOnTheProjectsTabAndTheSettingsTabIsAClickAway)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    if (auto started = run.start(); started.failed())
        FAIL() << started.getErrorMessage();

    auto id = run.waitForWindow ("Fervaline");
    ASSERT_TRUE (id.isNotEmpty()) << run.getProgramOutput();
    auto window = run.getWindowGeometry (id);
    ASSERT_FALSE (window.isEmpty());

    // The first row of the tab area: the Projects tab's project tree (not selected) at first,
    // the Settings tab's page list with its selected first page after the click. The tabs start
    // right of the first-run panel (225 pixels) under the 30-pixel strip.
    auto rowPoint = window.getPosition() + juce::Point<int> (400, 30 + 4 + 10);
    const juce::String projectsRow ("(38,44,61)");   // the scheme's container background

    juce::String pixel;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { pixel = readPixel (run.getDisplay(), rowPoint); return pixel == projectsRow; }, 20000))
        << pixel;
    run.takeScreenshot ("projects-tab");

    // The Settings button follows the Projects button in the strip.
    auto settingsButton = window.getPosition() + juce::Point<int> (150, 15);
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (settingsButton.x), juce::String (settingsButton.y), "click", "1" }));

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { pixel = readPixel (run.getDisplay(), rowPoint); return pixel != projectsRow && pixel.isNotEmpty(); }, 20000))
        << "the Settings tab did not come forward: " << pixel;
    run.takeScreenshot ("settings-tab");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    EXPECT_TRUE (run.readLog().contains ("Finished shutdown"));
}

// The main road of the help: the mouse rests on a menu button; the strip names it, the pop-up
// help's bubble follows after its delay, and a click elsewhere removes the bubble.
TEST (MainWindowEndToEnd, TheControlUnderTheMouseIsNamedInTheStripAndExplainedInABubble)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    if (auto started = run.start(); started.failed())
        FAIL() << started.getErrorMessage();

    auto id = run.waitForWindow ("Fervaline");
    ASSERT_TRUE (id.isNotEmpty()) << run.getProgramOutput();
    auto window = run.getWindowGeometry (id);
    ASSERT_FALSE (window.isEmpty());

    auto rowPoint = window.getPosition() + juce::Point<int> (400, 30 + 4 + 10);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return readPixel (run.getDisplay(), rowPoint) == "(38,44,61)"; }, 20000));

    auto moveTo = [&] (juce::Point<int> p) { return run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) }); };

    // The strip right of the tabs, and the area above the menu panel where the bubble appears.
    // "New Project..." is the first button of the menu panel, bottom left of the tab area.
    auto strip = window.withHeight (30).withTrimmedLeft (window.getWidth() / 2);
    auto newProjectButton = window.getPosition() + juce::Point<int> (277, 646);
    auto bubbleArea = juce::Rectangle<int> (newProjectButton.x - 60, window.getY() + 40, 500, newProjectButton.y - 20 - window.getY() - 40);
    auto emptyPlace = window.getPosition() + juce::Point<int> (800, 300);

    // The first-run panel slides the tabs into place after the window shows: the captures wait
    // for the button to stand where it stays (its face, not the panel's background, there).
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { auto p = readPixel (run.getDisplay(), newProjectButton); return p.isNotEmpty() && p != "(38,44,61)"; }, 20000));

    // Over a place without a tooltip the strip shows nothing (the pointer starts over the window's
    // middle, which has none either).
    ASSERT_TRUE (moveTo (emptyPlace));
    auto plainStrip = readPixels (run.getDisplay(), strip);
    auto plainArea = readPixels (run.getDisplay(), bubbleArea);
    ASSERT_GT (plainStrip.size(), 1000);

    // The program learns what is under a resting pointer only when it moves (a layout that
    // changes under it goes unnoticed), so each look moves it by a pixel.
    int nudge = 0;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
                 {
                     moveTo (newProjectButton + juce::Point<int> (nudge++ % 2, 0));
                     return countDifferences (readPixels (run.getDisplay(), strip), plainStrip) > 50;
                 }, 20000))
        << "the strip does not name the button";
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return countDifferences (readPixels (run.getDisplay(), bubbleArea), plainArea) > 500; }, 20000))
        << "no bubble";
    run.takeScreenshot ("popup-help");

    auto click = emptyPlace;
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (click.x), juce::String (click.y), "click", "1" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return countDifferences (readPixels (run.getDisplay(), bubbleArea), plainArea) == 0; }, 20000))
        << "the bubble stays after a click";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}
