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
