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

    // A menu is waited for by its window: a change of pixels also shows one that is closing.
    // A click the loaded server dropped is given again only after a long wait, as a second
    // click on the button takes the first one's menu away.
    auto openMenu = [&] (juce::Point<int> button, const juce::String& name)
    {
        const bool opened = fervaline_test::pumpUntil ([&]
        {
            click (button, 1);
            return fervaline_test::pumpUntil ([&] { return run.countOpenMenus() > 0; }, 15000);
        }, 40000);
        run.takeScreenshot ("edit-menu-" + name);
        return opened;
    };

    // Down `downs` times, then Return; true once the menu has gone.
    auto pick = [&] (int downs)
    {
        for (int i = 0; i < downs; ++i)
            run.xdotool ({ "key", "Down" });

        run.xdotool ({ "key", "Return" });

        if (fervaline_test::pumpUntil ([&] { return run.countOpenMenus() == 0; }, 15000))
            return true;

        run.takeScreenshot ("edit-menu-stayed");
        return false;
    };

    // "Full volume" is the sixth choosable item (after the switch, two sub-menus and two levels).
    ASSERT_TRUE (openMenu (clickTrackButton, "2-click-menu")) << "the click menu did not open";
    ASSERT_TRUE (pick (6)) << "the click menu stayed";

    ASSERT_TRUE (openMenu (saveButton, "3-save-menu")) << "the save menu did not open";
    ASSERT_TRUE (pick (1)) << "the save menu stayed";
    EXPECT_TRUE (fervaline_test::pumpUntil (fullClickSaved, 10000))
        << "the full click volume was not saved" << run.takeScreenshot ("edit-menu-3b-not-saved").getFullPathName();

    // Snapping starts on; its menu's first item turns it off, and the next save holds that.
    ASSERT_FALSE (fileHas ("snapToTimecode=\"0\""));
    ASSERT_TRUE (openMenu (snappingButton, "4-snapping-menu")) << "the snapping menu did not open";
    ASSERT_TRUE (pick (1)) << "the snapping menu stayed";
    ASSERT_TRUE (openMenu (saveButton, "5-save-menu")) << "the save menu did not open again";
    ASSERT_TRUE (pick (1)) << "the save menu stayed";
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return fileHas ("snapToTimecode=\"0\""); }, 10000))
        << "snapping turned off was not saved" << run.takeScreenshot ("edit-menu-5b-not-saved").getFullPathName();

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
