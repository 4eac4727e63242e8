#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

//==============================================================================
// The edit-operations menu on the main road: in the opened Edit, a click selects a clip; the
// "Clipboard" button's menu copies it and shows the clipboard page of the side panel, whose row
// dragged onto a track pastes the copy there; the menu then deletes the selected clip. Each
// save shows the change in the Edit's file.
TEST (EditOpsMenuEndToEnd, TheClipboardMenuCopiesShowsTheClipboardAndDeletesTheSelectedClip)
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
    auto click = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    // The first track's second clip (4 .. 7 s) in the lanes; "Clipboard<p>" is the grid's
    // second column, second row; "Save<p>" the first column of the same row; the top of the
    // side panel, where the clipboard page puts its heading.
    const juce::Point<int> clipInLane (585, 98), clipboardButton (368, 666), saveButton (279, 666);
    const auto sidePanelTop = juce::Rectangle<int> (240, 40, 160, 60) + window.getPosition();

    auto clipsSaved = [&]
    {
        const auto text = editFile.loadFileAsString();
        int n = 0;

        for (int i = text.indexOf ("<CLIP "); i >= 0; i = text.indexOf (i + 1, "<CLIP "))
            ++n;

        return n;
    };
    ASSERT_EQ (clipsSaved(), 12);
    run.takeScreenshot ("edit-ops-1-edit");

    // A dropped click or key on a loaded server is given again: the menu opens below its button,
    // or above it when it is too tall for the room below.
    auto menuShown = [&] (juce::Point<int> button)
    {
        const auto below = juce::Rectangle<int> (button.x - 40, button.y + 14, 300, 100) + window.getPosition();
        const auto above = below.translated (0, -220);
        const auto before = run.readPixels (below), beforeAbove = run.readPixels (above);
        click (button);
        return fervaline_test::pumpUntil ([&] { return run.readPixels (below) != before || run.readPixels (above) != beforeAbove; }, 3000);
    };

    auto choose = [&] (const char* key, int presses)
    {
        for (int i = 0; i < presses; ++i)
            run.xdotool ({ "key", key });

        run.xdotool ({ "key", "Return" });
    };

    click (clipInLane);
    run.takeScreenshot ("edit-ops-2-selected");

    // Copy is the second item.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return menuShown (clipboardButton); }, 20000)) << "the clipboard menu did not open";
    run.takeScreenshot ("edit-ops-3-menu");
    choose ("Down", 2);

    // With the clipboard filled, "Show clipboard contents" is the last but one.
    const auto panelBefore = run.readPixels (sidePanelTop);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return menuShown (clipboardButton); }, 20000));
    run.takeScreenshot ("edit-ops-4-menu-filled");
    choose ("Up", 2);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixels (sidePanelTop) != panelBefore; }, 10000))
        << "the side panel did not change to the clipboard page";
    run.takeScreenshot ("edit-ops-5-clipboard-page");

    // The clipboard page's row dragged onto the third track, right of its clips, pastes the
    // copy there: the save writes thirteen clips.
    auto saveEdit = [&]
    {
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return menuShown (saveButton); }, 20000)) << "the save menu did not open";
        choose ("Down", 1);
    };

    const auto clipboardRow = at ({ 270, 106 }), thirdTrackLater = at ({ 820, 125 });
    run.xdotool ({ "mousemove", juce::String (clipboardRow.x), juce::String (clipboardRow.y), "mousedown", "1" });
    run.xdotool ({ "mousemove", juce::String (clipboardRow.x + 20), juce::String (clipboardRow.y) });
    run.xdotool ({ "mousemove", juce::String (thirdTrackLater.x), juce::String (thirdTrackLater.y) });
    run.xdotool ({ "mouseup", "1" });
    run.takeScreenshot ("edit-ops-6-dragged");
    saveEdit();
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return clipsSaved() == 13; }, 10000))
        << "the saved Edit holds " << clipsSaved() << " clips";

    // Delete: after cut, copy, the two pastes of a clip set and the inserting paste. The save
    // then writes one clip fewer.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return menuShown (clipboardButton); }, 20000));
    choose ("Down", 6);
    run.takeScreenshot ("edit-ops-7-deleted");

    saveEdit();
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return clipsSaved() == 12; }, 10000))
        << "the saved Edit holds " << clipsSaved() << " clips";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
