#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

//==============================================================================
// The groove window in the running program: the Snapping menu's "Edit groove templates..."
// opens "Groove Templates" over the opened Edit's tab, Escape closes it, and the program quits
// without an error line.
TEST (GrooveTemplateEditorEndToEnd, TheSnappingMenuOpensTheGrooveWindow)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile);
    ASSERT_FALSE (window.isEmpty());

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    // "Snapping<p>" in the strip's menu grid (as the Edit menu's own end-to-end test finds it).
    const auto snappingButton = window.getPosition() + juce::Point<int> (279, 722);
    const bool opened = fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "mousemove", juce::String (snappingButton.x), juce::String (snappingButton.y), "click", "1" });
        return fervaline_test::pumpUntil ([&] { return run.countOpenMenus() > 0; }, 15000);
    }, 40000);
    ASSERT_TRUE (opened) << run.takeScreenshot ("groove-1-no-menu").getFullPathName();

    // The fourth item, after the switch and the two snap options.
    for (int i = 0; i < 4; ++i)
        run.xdotool ({ "key", "Down" });

    run.xdotool ({ "key", "Return" });

    const auto grooves = run.waitForWindow ("Groove Templates", 20000);
    ASSERT_FALSE (grooves.isEmpty()) << run.describeProgramWindows()
                                     << run.takeScreenshot ("groove-2-no-window").getFullPathName();
    run.takeScreenshot ("groove-2-window");

    const bool closed = fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "windowactivate", "--sync", grooves });
        run.xdotool ({ "key", "Escape" });
        return fervaline_test::pumpUntil ([&] { return run.waitForWindow ("Groove Templates", 1).isEmpty(); }, 5000);
    }, 30000);
    EXPECT_TRUE (closed) << run.takeScreenshot ("groove-3-still-open").getFullPathName();

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
