#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

//==============================================================================
// The Edit menu on the main road: in the opened Edit's tab, "Click Track<p>" opens the click
// menu, "Full volume" sets the click's level, and "Save<p>" then "Save edit" writes it to the
// Edit's file; the snapping menu's first item turns snapping off, which the next save writes.
TEST (EditMenuEndToEnd, TheClickMenuSetsFullVolumeAndTheSaveMenuWritesIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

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

    // The menu grid of the strip's left panel: two columns of buttons under "MENU", a row each
    // ninth of the panel. The click level is the default 0.6 before (the control).
    const juce::Point<int> clickTrackButton (368, 703), saveButton (279, 666), snappingButton (279, 722);
    run.takeScreenshot ("edit-menu-1-grid");

    auto fileHas = [&] (const char* text) { return editFile.loadFileAsString().contains (text); };
    auto fullClickSaved = [&] { return fileHas ("level=\"1\"") || fileHas ("level=\"1.0\""); };
    ASSERT_FALSE (fullClickSaved());

    // A dropped click or key on a loaded server is given again: the menu opens on the press.
    auto menuShown = [&] (juce::Point<int> button)
    {
        const auto before = run.readPixels (juce::Rectangle<int> (240, 300, 300, 300) + window.getPosition());
        click (button, 1);
        return fervaline_test::pumpUntil ([&] { return run.readPixels (juce::Rectangle<int> (240, 300, 300, 300) + window.getPosition()) != before; }, 3000);
    };

    // "Full volume" is the sixth choosable item (after the switch, two sub-menus and two levels).
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return menuShown (clickTrackButton); }, 20000)) << "the click menu did not open";
    run.takeScreenshot ("edit-menu-2-click-menu");

    for (int i = 0; i < 6; ++i)
        run.xdotool ({ "key", "Down" });

    run.takeScreenshot ("edit-menu-3-full-volume");
    run.xdotool ({ "key", "Return" });

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return menuShown (saveButton); }, 20000)) << "the save menu did not open";
    run.xdotool ({ "key", "Down" });
    run.xdotool ({ "key", "Return" });
    EXPECT_TRUE (fervaline_test::pumpUntil (fullClickSaved, 10000))
        << "the full click volume was not saved";

    // Snapping starts on; its menu's first item turns it off, and the next save holds that.
    ASSERT_FALSE (fileHas ("snapToTimecode=\"0\""));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return menuShown (snappingButton); }, 20000)) << "the snapping menu did not open";
    run.takeScreenshot ("edit-menu-4-snapping-menu");
    run.xdotool ({ "key", "Down" });
    run.xdotool ({ "key", "Return" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return menuShown (saveButton); }, 20000));
    run.xdotool ({ "key", "Down" });
    run.xdotool ({ "key", "Return" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return fileHas ("snapToTimecode=\"0\""); }, 10000))
        << "snapping turned off was not saved";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
