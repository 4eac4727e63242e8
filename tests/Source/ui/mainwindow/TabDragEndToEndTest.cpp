#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

namespace
{
    /** The ids of the program's shown main windows. */
    juce::StringArray findMainWindows (fervaline_test::EndToEndRunner& run)
    {
        juce::String out;
        run.xdotool ({ "search", "--onlyvisible", "--all", "--pid", juce::String (run.getProcessId()), "--name", "^Fervaline$" }, &out);
        auto ids = juce::StringArray::fromLines (out);
        ids.trim();
        ids.removeEmptyStrings();
        return ids;
    }

    /** Presses the left button at one screen point, moves in steps to the other, lets go. */
    void dragMouse (fervaline_test::EndToEndRunner& run, juce::Point<int> from, juce::Point<int> to)
    {
        auto move = [&] (juce::Point<int> p) { run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) }); };
        move (from);
        fervaline_test::pumpFor (200);
        run.xdotool ({ "mousedown", "1" });
        fervaline_test::pumpFor (200);

        constexpr int steps = 12;

        for (int i = 1; i <= steps; ++i)
        {
            move (from + (to - from) * i / steps);
            fervaline_test::pumpFor (80);
        }

        fervaline_test::pumpFor (300);
        run.xdotool ({ "mouseup", "1" });
    }
}

//==============================================================================
// An Edit tab pulled down out of its window becomes a window of its own there; dragged from that
// window back onto the first window's strip it returns, and the emptied window goes.
TEST (TabDragEndToEnd, AnEditTabDraggedOutMakesAWindowAndDraggedBackRemovesIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile);
    ASSERT_FALSE (window.isEmpty());
    ASSERT_EQ (fervaline_test::openTheExampleEdit (run, window), juce::String());

    const auto first = findMainWindows (run);
    ASSERT_EQ (first.size(), 1) << run.describeProgramWindows();

    // The Edit's button is the third, after Projects and Settings; without it the "+" takes its
    // left end, so the probe is past the "+" (30 pixels) and inside the button.
    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    const juce::Point<int> editButton (200, 15), editButtonProbe (240, 15), emptyStrip (500, 15);
    auto editTabShows = [&] { return run.readPixel (at (editButtonProbe)) != run.readPixel (at (emptyStrip)); };
    ASSERT_TRUE (editTabShows());
    run.takeScreenshot ("tab-drag-1-edit-open");

    dragMouse (run, at (editButton), at ({ 260, 420 }));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return findMainWindows (run).size() == 2; }, 20000))
        << "no window of its own: " << run.describeProgramWindows();

    juce::String madeId;
    juce::Rectangle<int> made;

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        for (auto& id : findMainWindows (run))
            if (! first.contains (id))
                madeId = id;

        // Its place read twice alike: the window has settled.
        made = madeId.isNotEmpty() ? run.getWindowGeometry (madeId) : juce::Rectangle<int>();
        fervaline_test::pumpFor (200);
        return ! made.isEmpty() && run.getWindowGeometry (madeId) == made;
    }, 10000)) << "the new window has no place: " << run.describeProgramWindows();

    // Its strip shows the tab's button (lighter than the strip beside it) once it has laid out.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        auto m = made = run.getWindowGeometry (madeId);
        return run.readPixel (m.getPosition() + juce::Point<int> (30, 15)) != run.readPixel (m.getPosition() + juce::Point<int> (500, 15));
    }, 10000)) << "the new window shows no tab button";
    run.takeScreenshot ("tab-drag-2-own-window");
    EXPECT_GT (made.getY(), window.getY() + 200) << "the new window is not where the tab was let go";
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! editTabShows(); }, 10000)) << "the first window still has the button";

    // Back: from the new window's only tab onto the first window's empty strip.
    dragMouse (run, made.getPosition() + juce::Point<int> (30, 15), at (emptyStrip));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return findMainWindows (run).size() == 1; }, 20000))
        << "the emptied window stayed: " << run.describeProgramWindows();
    EXPECT_TRUE (fervaline_test::pumpUntil (editTabShows, 10000)) << "the tab did not come back";
    run.takeScreenshot ("tab-drag-3-back");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
