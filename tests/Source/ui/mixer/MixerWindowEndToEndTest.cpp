#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

//==============================================================================
// The mixer is reached from the opened Edit's tab: the Edit menu's "Tracks<p>" menu ends with
// "Show the mixer", which opens the window "Mixer - <Edit>" with a strip per audio track; its
// close button closes it again.
TEST (MixerWindowEndToEnd, TheTracksMenuOpensTheMixerWindowAndItsCloseButtonClosesIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.withWindowManager = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile);
    ASSERT_FALSE (window.isEmpty());

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    // The Tracks button: the menu grid's right column, the row of "Snapping<p>".
    const auto tracksButton = window.getPosition() + juce::Point<int> (368, 722);

    // No mixer window before (the control).
    EXPECT_TRUE (run.waitForWindow ("Mixer", 500).isEmpty());

    const bool opened = fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "mousemove", juce::String (tracksButton.x), juce::String (tracksButton.y), "click", "1" });
        return fervaline_test::pumpUntil ([&] { return run.countOpenMenus() > 0; }, 15000);
    }, 40000);
    run.takeScreenshot ("mixer-1-tracks-menu");
    ASSERT_TRUE (opened) << "the tracks menu did not open";

    // The last item: Up from none highlighted.
    run.xdotool ({ "key", "Up" });
    run.xdotool ({ "key", "Return" });

    const auto mixerWindow = run.waitForWindow ("Mixer - ", 30000);
    run.takeScreenshot ("mixer-2-window");
    ASSERT_FALSE (mixerWindow.isEmpty()) << "no mixer window";

    const auto geometry = run.waitForWindowGeometry (mixerWindow);
    EXPECT_GE (geometry.getWidth(), 400);
    EXPECT_GE (geometry.getHeight(), 200);

    // The window manager's close (openbox's Alt+F4 asks the window to close).
    run.xdotool ({ "windowactivate", "--sync", mixerWindow });
    run.xdotool ({ "key", "alt+F4" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.waitForWindow ("Mixer - ", 200).isEmpty(); }, 20000))
        << run.takeScreenshot ("mixer-3-stayed").getFullPathName();

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
