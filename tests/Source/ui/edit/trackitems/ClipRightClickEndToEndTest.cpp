#include "support/fervaline_TestSupport.h"
#include "../../support/EndToEndRunner.h"
#include "../../support/ExampleProject.h"

//==============================================================================
// On the main road: in the opened Edit, a right-click on a clip opens the menu of edit
// operations for that clip at the mouse; its "Delete" deletes the clip, which the next save
// shows in the Edit's file.
TEST (ClipRightClickEndToEnd, ARightClickOnAClipOpensTheEditOperationsAndDeleteDeletesIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    // The first track 60 pixels high, so that its clips are components (lower rows are
    // painted by their lane).
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [] (const juce::File& f)
    {
        auto text = f.loadFileAsString();
        return text.contains ("<TRACK name=\"Drums 1\"")
                && f.replaceWithText (text.replace ("<TRACK name=\"Drums 1\"", "<TRACK height=\"60\" name=\"Drums 1\""));
    });
    ASSERT_FALSE (window.isEmpty());

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto clickAt = [&] (juce::Point<int> p, const char* button)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", button });
    };

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    // The first track's second clip (4 .. 7 s) in its 60-pixel row; "Save<p>" in the menu grid;
    // a place away from the menu, for the mouse while keys choose.
    const juce::Point<int> clipInLane (585, 120), saveButton (279, 666), awayFromMenu (1150, 20);

    auto clipsSaved = [&]
    {
        const auto text = editFile.loadFileAsString();
        int n = 0;

        for (int i = text.indexOf ("<CLIP "); i >= 0; i = text.indexOf (i + 1, "<CLIP "))
            ++n;

        return n;
    };
    ASSERT_EQ (clipsSaved(), 12);

    // The menu opens at the mouse: below and right of it, or above when there is no room.
    auto menuShownBy = [&] (juce::Point<int> p, const char* button)
    {
        const auto below = juce::Rectangle<int> (p.x, p.y + 4, 200, 100) + window.getPosition();
        const auto above = below.translated (0, -210);
        const auto before = run.readPixels (below), beforeAbove = run.readPixels (above);
        clickAt (p, button);
        return fervaline_test::pumpUntil ([&] { return run.readPixels (below) != before || run.readPixels (above) != beforeAbove; }, 3000);
    };

    auto choose = [&] (const char* key, int presses)
    {
        for (int i = 0; i < presses; ++i)
            run.xdotool ({ "key", key });

        run.xdotool ({ "key", "Return" });
    };

    // A dropped click on a loaded server is given again; Escape closes a menu that did open
    // before the retry.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        if (menuShownBy (clipInLane, "3"))
            return true;

        run.xdotool ({ "key", "Escape" });
        return false;
    }, 20000)) << "no menu at the right-click";
    run.takeScreenshot ("clip-right-click-1-menu");
    const auto away = at (awayFromMenu);
    run.xdotool ({ "mousemove", juce::String (away.x), juce::String (away.y) });

    // The menu opens under the mouse, with its first item (cut) lit; with the clipboard empty
    // copy, the inserting paste and delete follow.
    choose ("Down", 3);
    run.takeScreenshot ("clip-right-click-2-deleted");

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return menuShownBy (saveButton, "1"); }, 20000)) << "the save menu did not open";
    choose ("Down", 1);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return clipsSaved() == 11; }, 10000))
        << "the saved Edit holds " << clipsSaved() << " clips";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
