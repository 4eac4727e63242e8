#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

namespace
{
    const juce::String projectsRow ("(38,44,61)");   // the scheme's container background

    int countDifferences (const juce::StringArray& a, const juce::StringArray& b)
    {
        int n = std::abs (a.size() - b.size());

        for (int i = 0; i < juce::jmin (a.size(), b.size()); ++i)
            n += a[i] != b[i] ? 1 : 0;

        return n;
    }
}

//==============================================================================
// The main road: the Projects tab lists the project, a double click on its Edit opens the Edit
// tab, which loads the Edit and shows its edit window over the controls; play moves the cursor;
// F2 switches to the Settings tab.
TEST (EditTabEndToEnd, AnEditOpenedFromTheProjectsTabShowsItsWindowAndPlaysOnJack)
{
    // The program plays through the test run's JACK server.
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile);
    ASSERT_FALSE (window.isEmpty());

    auto rowPoint = window.getPosition() + juce::Point<int> (400, 30 + 4 + 10);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (rowPoint) == projectsRow; }, 20000));

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p, int clicks)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "--repeat", juce::String (clicks), "1" });
    };

    // The tabs start right of the first-run panel (225 pixels) under the 30-pixel strip. The
    // project tree's first row is "Active Projects" (opened with the Right key), the project is
    // the row under it; selecting it lists its items on the right, the Edit first.
    const juce::Point<int> activeRow (280, 52), projectRow (300, 72), editRow (500, 113);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { auto p = run.readPixel (at ({ 277, 646 })); return p.isNotEmpty() && p != projectsRow; }, 20000))
        << "the first-run panel did not settle";

    auto editRowText = juce::Rectangle<int> (468, 106, 40, 12) + window.getPosition();
    auto hasText = [&] (juce::Rectangle<int> r) { return fervaline_test::hasBrightPixel (run.readPixels (r)); };

    // The panel may still be sliding the tabs at the first tries.
    auto listed = fervaline_test::pumpUntil ([&]
    {
        click (activeRow, 1);
        run.xdotool ({ "key", "Right" });
        click (projectRow, 1);
        return hasText (editRowText);
    }, 20000);
    run.takeScreenshot ("edit-tab-1-project");
    ASSERT_TRUE (listed) << "the project's items do not show";

    // The Edit tab: a third tab button (probed past the "+" button that follows the last tab),
    // then the edit window over the controls strip, whose transport panel (bottom right) holds
    // the play button.
    const auto tabButton = juce::Point<int> (240, 15);
    const auto trackArea = juce::Rectangle<int> (360, 556, 540, 1);
    const auto playButton = juce::Point<int> (1101, 645);
    auto hasEditTab = [&] { return run.readPixel (at (tabButton)) != run.readPixel (at ({ 500, 15 })); };

    // A loaded machine can part the two clicks of a double click: it is given again until the
    // tab shows (a second opening of an open Edit only brings its tab forward).
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (editRow, 2);
        return fervaline_test::pumpUntil (hasEditTab, 3000);
    }, 30000)) << "no Edit tab";
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (at (playButton)) != projectsRow && run.readPixel (at (playButton)).isNotEmpty(); }, 30000))
        << "the Edit did not load into its window";
    run.xdotool ({ "mousemove", juce::String (at ({ 700, 720 }).x), juce::String (at ({ 700, 720 }).y) });
    run.takeScreenshot ("edit-tab-2-loaded");

    // The file's tracks hold clips from the first bar on: their blocks stand out warm on the
    // lanes, which are cool greys and blues when empty (a blank Edit in its place shows none).
    auto warmPixels = [&] (juce::Rectangle<int> r)
    {
        int n = 0;

        for (auto& p : run.readPixels (r + window.getPosition()))
        {
            auto rgb = juce::StringArray::fromTokens (p.removeCharacters ("()"), ",", {});
            n += rgb.size() == 3 && rgb[0].getIntValue() > rgb[2].getIntValue() + 40 ? 1 : 0;
        }

        return n;
    };
    EXPECT_GT (warmPixels ({ 420, 90, 400, 40 }), 100) << "the lanes show none of the Edit's clips";
    EXPECT_EQ (warmPixels ({ 420, 300, 400, 20 }), 0) << "the check cannot tell a clip from the empty area";

    // Stopped, the track area stays as it is (the control); playing, the play head crosses it.
    auto area = trackArea + window.getPosition();
    auto still = run.readPixels (area);
    ASSERT_GT (still.size(), 100);
    fervaline_test::pumpFor (500);      // nothing may change while stopped: time itself is tested
    EXPECT_EQ (countDifferences (run.readPixels (area), still), 0) << "the view moves while stopped";

    ASSERT_TRUE (click (playButton, 1));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return countDifferences (run.readPixels (area), still) > 0; }, 20000))
        << "the play head does not move after play";
    run.takeScreenshot ("edit-tab-3-playing");

    // The transport's time display counts while playing (its digits change between reads);
    // Space stops the transport, and then two reads half a second apart are the same.
    const auto timeDisplay = juce::Rectangle<int> (1120, 620, 70, 12) + window.getPosition();
    auto shown = run.readPixels (timeDisplay);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return countDifferences (run.readPixels (timeDisplay), shown) > 0; }, 5000))
        << "the time display does not count while playing";

    run.xdotool ({ "key", "space" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        auto first = run.readPixels (timeDisplay);
        fervaline_test::pumpFor (500);
        return countDifferences (run.readPixels (timeDisplay), first) == 0;
    }, 10000)) << "Space does not stop the transport";
    run.takeScreenshot ("edit-tab-4-stopped");

    // C turns the click on and Ctrl+S saves it into the Edit's file (control: not there before).
    auto clickIsOnInFile = [&] { return editFile.loadFileAsString().contains ("active=\"1\""); };
    ASSERT_FALSE (clickIsOnInFile());
    ASSERT_TRUE (run.xdotool ({ "key", "c" }));
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil (clickIsOnInFile, 10000)) << "Ctrl+S did not save the click turned on";

    // F2 goes through the command manager's keys: the Settings tab takes the Edit tab's place.
    auto editShown = [&] { auto p = run.readPixel (at (playButton)); return p.isNotEmpty() && p != projectsRow; };
    ASSERT_TRUE (editShown());
    ASSERT_TRUE (run.xdotool ({ "key", "F2" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! editShown(); }, 20000)) << "F2 did not leave the Edit tab";
    run.takeScreenshot ("edit-tab-5-settings");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
