#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/LanePixels.h"
#include "../support/ExampleProject.h"

namespace
{
    using fervaline_test::Rgb;
    using fervaline_test::parseRgb;

    // The play cursor is the scheme's light colour; the mark lines beside it are yellow and the
    // grid lines dim. The example's clips are warm blocks on cool lanes.
    bool isCursor (Rgb c)   { return c.r > 180 && c.g > 180 && c.b > 180; }
    bool isClip (Rgb c)     { return c.r > c.b + 40; }

    struct PixelRun { int start = 0, end = 0; };   // [start, end)

    /** The runs of pixels that pass the test, in the order the pixels come. */
    std::vector<PixelRun> findRuns (const juce::StringArray& pixels, int firstCoordinate, bool (*test) (Rgb))
    {
        std::vector<PixelRun> runs;

        for (int i = 0; i < pixels.size(); ++i)
        {
            if (! test (parseRgb (pixels[i])))
                continue;

            if (! runs.empty() && runs.back().end == firstCoordinate + i)
                ++runs.back().end;
            else
                runs.push_back ({ firstCoordinate + i, firstCoordinate + i + 1 });
        }

        return runs;
    }

    int countPassing (const juce::StringArray& pixels, bool (*test) (Rgb))
    {
        int n = 0;

        for (auto& p : pixels)
            n += test (parseRgb (p)) ? 1 : 0;

        return n;
    }

    /** The example Edit (three tracks of four clips) open in the program's edit window, in a
        window of 1200 x 800 on a display of the test's own. Places are in window coordinates. */
    struct ExampleEdit
    {
        ExampleEdit()
        {
            fervaline_test::EndToEndRunner::Options options;
            options.ownDisplay = true;
            run = std::make_unique<fervaline_test::EndToEndRunner> (options);
            window = fervaline_test::startOnTheExampleProject (*run, editFile);
            failure = window.isEmpty() ? juce::String ("the program did not start")
                                       : fervaline_test::openTheExampleEdit (*run, window);

            // The pointer rests where no pop-up help covers the track area.
            moveTo ({ 700, 720 });
        }

        juce::Point<int> at (juce::Point<int> p) const      { return window.getPosition() + p; }

        bool moveTo (juce::Point<int> p) const
        {
            auto q = at (p);
            return run->xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y) });
        }

        juce::StringArray readRow (int y, int x1, int x2) const
        {
            return run->readPixels (juce::Rectangle<int> (x1, y, x2 - x1, 1) + window.getPosition());
        }

        juce::StringArray readColumn (int x, int y1, int y2) const
        {
            return run->readPixels (juce::Rectangle<int> (x, y1, 1, y2 - y1) + window.getPosition());
        }

        /** The middle of the play cursor in a row below the tracks, or -1 when none shows. */
        int findCursorX() const
        {
            auto runs = findRuns (readRow (cursorRowY, lanesLeft, lanesRight), lanesLeft, isCursor);
            return runs.size() == 1 ? (runs[0].start + runs[0].end) / 2 : -1;
        }

        // The track area (the window's edit view): the lanes span these x, the three drum rows
        // lie between these y, and below them the empty area lets the cursor line show alone.
        static constexpr int lanesLeft = 430, lanesRight = 1090, rowsTop = 80, rowsBottom = 200, cursorRowY = 450;

        std::unique_ptr<fervaline_test::EndToEndRunner> run;
        juce::File editFile;
        juce::Rectangle<int> window;
        juce::String failure;
    };
}

//==============================================================================
// Play moves the play cursor: two looks a second apart find it further right; stopped, it
// stays where it is (the control). Plays through the test run's JACK server.
TEST (EditWindowEndToEnd, ThePlayCursorMovesRightWhilePlayingOnJack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    ExampleEdit e;
    ASSERT_TRUE (e.failure.isEmpty()) << e.failure;

    const auto stopped = e.findCursorX();
    ASSERT_GE (stopped, 0) << "no cursor line below the tracks";
    fervaline_test::pumpFor (1000);     // fixed: time itself is tested, and nothing may move
    EXPECT_EQ (e.findCursorX(), stopped) << "the cursor moves while stopped";

    const juce::Point<int> playButton (1101, 645);
    auto q = e.at (playButton);
    ASSERT_TRUE (e.run->xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" }));
    e.moveTo ({ 700, 720 });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { auto x = e.findCursorX(); return x > stopped; }, 20000))
        << "the cursor does not leave its place after play";

    const auto first = e.findCursorX();
    e.run->takeScreenshot ("edit-window-1-playing");
    fervaline_test::pumpFor (1000);     // fixed: the two looks are a second apart
    const auto second = e.findCursorX();
    e.run->takeScreenshot ("edit-window-2-a-second-later");
    EXPECT_GT (second, first) << "the cursor is not further right a second later";

    e.run->xdotool ({ "key", "space" });
    EXPECT_EQ (e.run->quit(), 0) << e.run->getProgramOutput();
}

// A wheel step over the lanes zooms in about the pointer (the clips grow wider; two looks before
// it are the same, the control), and a drag of the bar under the first track makes that track
// taller and moves the tracks below it down.
TEST (EditWindowEndToEnd, AWheelStepZoomsAndAResizerDragGrowsATrack)
{
    ExampleEdit e;
    ASSERT_TRUE (e.failure.isEmpty()) << e.failure;

    // A column through the first clip of each track, [0, 3), [1, 4) and [2, 5) seconds: 2.5 s at
    // about 14 pixels a second. The
    // cursor stands at 0 and the clips start there, so the first clip's left edge is the cursor.
    const auto zero = e.findCursorX();
    ASSERT_GE (zero, 0);
    const auto column = zero + 36;
    auto clipRows = [&] { return findRuns (e.readColumn (column, ExampleEdit::rowsTop, ExampleEdit::rowsBottom), ExampleEdit::rowsTop, isClip); };
    auto rows = clipRows();
    ASSERT_EQ (rows.size(), 3u) << "the column does not cross the first clip of each of the three tracks";

    // The wheel: the clips of the first track, counted along its row.
    const auto firstRowY = (rows[0].start + rows[0].end) / 2;
    auto clipPixels = [&] { return countPassing (e.readRow (firstRowY, ExampleEdit::lanesLeft, ExampleEdit::lanesRight), isClip); };
    const auto before = clipPixels();
    ASSERT_GT (before, 20);
    EXPECT_EQ (clipPixels(), before) << "the row changes by itself";

    auto q = e.at ({ zero + 10, firstRowY });
    ASSERT_TRUE (e.run->xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "4" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return clipPixels() > before + 5; }, 10000))
        << "a wheel step does not zoom in";
    e.run->takeScreenshot ("edit-window-3-zoomed");

    // The resizer: the 2-pixel bar under the first drum row, just below the row's one-pixel
    // dark edge, dragged 40 pixels down. The first row then grows (its clips get components with
    // their names) and the clips of the two rows below it move down by as much.
    const auto firstTop = rows[0].start, firstHeight = rows[0].end - rows[0].start;
    const auto secondTop = rows[1].start, thirdTop = rows[2].start;
    auto p = e.at ({ zero - 12, rows[0].end + 2 });
    ASSERT_TRUE (e.run->xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) }));
    ASSERT_TRUE (e.run->xdotool ({ "mousedown", "1" }));

    for (auto dy : { 10, 25, 40 })
        ASSERT_TRUE (e.run->xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y + dy) }));

    ASSERT_TRUE (e.run->xdotool ({ "mouseup", "1" }));
    e.moveTo ({ 700, 720 });

    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        rows = clipRows();

        if (rows.size() < 3)
            return false;

        const auto& second = rows[rows.size() - 2];
        const auto& third = rows.back();
        return rows[0].start == firstTop && second.start >= secondTop + 30 && third.start >= thirdTop + 30
                && rows[rows.size() - 3].end - firstTop >= firstHeight + 30;
    }, 10000)) << "the first drum track did not grow under the drag";
    e.run->takeScreenshot ("edit-window-4-resized");

    EXPECT_EQ (e.run->quit(), 0) << e.run->getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (e.run->readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
