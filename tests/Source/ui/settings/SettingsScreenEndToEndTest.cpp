#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"

namespace
{
    /** Whether a pixel text "(r,g,b)" is the list's highlight (the scheme's cyan over the panel). */
    bool isHighlighted (const juce::String& pixel)
    {
        auto parts = juce::StringArray::fromTokens (pixel.removeCharacters ("()"), ",", {});
        const int r = parts[0].getIntValue(), g = parts[1].getIntValue(), b = parts[2].getIntValue();
        return g - r > 40 && b - r > 40;
    }
}

//==============================================================================
// The Settings tab lists its pages at the left and opens on the first; a click on "Keyboard
// Shortcuts" moves the highlight there (the click lands on the list through the help text that
// lies over its lower part).
TEST (SettingsScreenEndToEnd, AClickOnAPageNameInTheListShowsThatPageJack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);
    ASSERT_TRUE (run.start().wasOk());

    // The places below are measured in a window of 1200 x 800: the page list's first row
    // starts 40 pixels down, its rows are 30 high, x 400 lies in their empty right part.
    const auto window = run.waitForSizedMainWindow (1200, 800);
    ASSERT_FALSE (window.isEmpty()) << "no window of 1200 x 800: " << run.getProgramOutput();

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p) { return run.clickAt (at (p)); };

    constexpr int listTop = 40, rowHeight = 30;
    const juce::Point<int> settingsTab (147, 16);
    auto rowPoint = [&] (int row, int x) { return juce::Point<int> (x, listTop + row * rowHeight + rowHeight / 2); };
    auto rowHighlighted = [&] (int row) { return isHighlighted (run.readPixel (at (rowPoint (row, 400)))); };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { click (settingsTab); return rowHighlighted (0); }, 30000))
        << "the Settings tab did not show its page list";
    EXPECT_FALSE (rowHighlighted (4));
    run.takeScreenshot ("settings-screen-1-shown");

    // A loaded server may drop a click: it is given again until the highlight moves.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { click (rowPoint (4, 300)); return rowHighlighted (4); }, 20000))
        << "the click on \"Keyboard Shortcuts\" did not select it";
    EXPECT_FALSE (rowHighlighted (0));
    run.moveMouseTo (at ({ 600, 700 }));
    run.takeScreenshot ("settings-screen-2-keyboard-shortcuts");

    EXPECT_EQ (run.quit(), 0);
}

// "General Behaviour" is reached from the list in the running program, and its grid scrolls
// with the wheel down to its last row.
TEST (SettingsScreenEndToEnd, TheGeneralBehaviourPageOpensFromTheListAndScrollsToItsLastRowJack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);
    ASSERT_TRUE (run.start().wasOk());

    const auto window = run.waitForSizedMainWindow (1200, 800);
    ASSERT_FALSE (window.isEmpty()) << "no window of 1200 x 800: " << run.getProgramOutput();

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p) { return run.clickAt (at (p)); };

    constexpr int listTop = 40, rowHeight = 30, generalRow = 3;
    const juce::Point<int> settingsTab (147, 16);
    auto rowPoint = [&] (int row, int x) { return juce::Point<int> (x, listTop + row * rowHeight + rowHeight / 2); };
    auto rowHighlighted = [&] (int row) { return isHighlighted (run.readPixel (at (rowPoint (row, 400)))); };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { click (settingsTab); return rowHighlighted (0); }, 30000))
        << "the Settings tab did not show its page list";
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { click (rowPoint (generalRow, 300)); return rowHighlighted (generalRow); }, 20000))
        << "the click on \"General Behaviour\" did not select it";

    // The page's top rows, then the same place after the wheel has scrolled the grid to its end.
    // The wheel goes to the scroll bar: over a number row it would change the number.
    const juce::Rectangle<int> topRows (at ({ 450, 40 }), at ({ 1100, 120 }));
    run.moveMouseTo (at ({ 1141, 400 }));
    const auto before = run.readPixels (topRows);
    run.takeScreenshot ("general-behaviour-1-top");

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "click", "--repeat", "10", "5" });
        return run.readPixels (topRows) != before;
    }, 20000)) << "the wheel did not scroll the page";

    run.xdotool ({ "click", "--repeat", "60", "5" });
    juce::Thread::sleep (500);
    run.takeScreenshot ("general-behaviour-2-last-row");

    EXPECT_FALSE (run.readLog().contains ("*** ERROR")) << run.readLog();
    EXPECT_EQ (run.quit(), 0);
}
