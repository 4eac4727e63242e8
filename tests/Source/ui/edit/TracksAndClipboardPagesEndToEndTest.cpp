#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

namespace
{
    juce::Array<int> rgbOf (const juce::String& p)
    {
        juce::Array<int> v;

        for (auto& s : juce::StringArray::fromTokens (p.removeCharacters ("()"), ",", {}))
            v.add (s.getIntValue());

        return v;
    }

    /** The example's clips are warm blocks on dark cool lanes; a selected clip is green. */
    bool isClipPixel (const juce::String& p)
    {
        auto v = rgbOf (p);
        return v.size() == 3 && (v[0] > v[2] + 40 || v[1] > v[2] + 40);
    }

    int countClipPixels (const juce::StringArray& pixels)
    {
        int n = 0;

        for (auto& p : pixels)
            n += isClipPixel (p) ? 1 : 0;

        return n;
    }

    /** The built-in drawings are black: darker than any row background or text. */
    int countBlackPixels (const juce::StringArray& pixels)
    {
        int n = 0;

        for (auto& p : pixels)
            if (auto v = rgbOf (p); v.size() == 3 && v[0] + v[1] + v[2] < 40)
                ++n;

        return n;
    }

    // Places in the 1200 x 800 window of the example Edit, side panels on the left: the first
    // track's name in its header, "Set image" in the header's menu, the chooser's fourth cell (the
    // second built-in drawing), the page buttons, the Tracks page's first row (its picture square
    // and its "Hide"), the Clipboard page's first row, and spots in the lanes of the tracks.
    const juce::Point<int> firstTrackName { 435, 100 }, setImageItem { 490, 481 }, addCellSymbol { 672, 147 }, secondDrawing { 822, 147 };
    const juce::Point<int> tracksPageButton { 323, 43 }, clipboardPageButton { 371, 54 };
    const juce::Rectangle<int> firstRowSquare { 252, 81, 15, 14 };
    const juce::Point<int> firstRowHide { 378, 88 }, firstClipboardRow { 262, 107 };
    const juce::Point<int> secondTrackFirstClip { 545, 113 };
    const int rowSpacing = 20, laneSpacing = 13;
    const juce::Rectangle<int> thirdLaneClips { 545, 125, 30, 3 }, releaseSpot { 1005, 112, 1, 1 },
                               // the pasted clip moves the playhead to its end, and the view scrolls a little with it
                               aroundTheReleaseSpot { 940, 112, 80, 3 };
}

// The real program: a track gets a picture through its header's chooser and shows it in the
// Tracks page, "Hide" there takes its lane out of the edit window, and a clip copied to the
// clipboard, dragged from the Clipboard page onto another track, is pasted there.
TEST (TracksAndClipboardPagesEndToEnd, PictureHideAndPasteFromTheSidePages)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);
    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile);
    ASSERT_FALSE (window.isEmpty());
    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    const auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    const auto pixels = [&] (juce::Rectangle<int> r) { return run.readPixels (r.translated (window.getX(), window.getY())); };
    const auto xdo = [&] (juce::StringArray args) { return run.xdotool (args); };
    const auto moveTo = [&] (juce::Point<int> p) { auto s = at (p); return xdo ({ "mousemove", "--sync", juce::String (s.x), juce::String (s.y) }); };
    const auto clickAt = [&] (juce::Point<int> p, const char* button = "1") { return moveTo (p) && xdo ({ "click", button }); };

    // The picture, chosen in the header's chooser.
    ASSERT_TRUE (run.clickUntilMenuOpens ([&] { clickAt (firstTrackName, "3"); }));
    juce::Thread::sleep (500);      // a menu takes no click in its first moments
    ASSERT_TRUE (clickAt (setImageItem));
    const auto chooserShown = [&] { return fervaline_test::hasBrightPixel (pixels ({ addCellSymbol.x - 2, addCellSymbol.y - 2, 5, 5 })); };
    ASSERT_TRUE (fervaline_test::pumpUntil (chooserShown, 10000)) << "no chooser";
    run.takeScreenshot ("pages-chooser");
    ASSERT_TRUE (clickAt (secondDrawing));

    ASSERT_TRUE (clickAt (tracksPageButton));
    const auto showsPicture = [&] { return countBlackPixels (pixels (firstRowSquare)) > 10; };
    EXPECT_TRUE (fervaline_test::pumpUntil (showsPicture, 10000)) << "the first row shows no picture";
    EXPECT_LT (countBlackPixels (pixels (firstRowSquare.translated (0, rowSpacing))), 3) << "control: the second track has none";
    run.takeScreenshot ("pages-tracks");

    // "Hide": the first lane goes, the others move up one lane.
    ASSERT_GT (countClipPixels (pixels (thirdLaneClips)), 40) << "control: the third lane's clips";
    ASSERT_TRUE (clickAt (firstRowHide));
    const auto hidden = [&] { return countClipPixels (pixels (thirdLaneClips)) < 10; };
    EXPECT_TRUE (fervaline_test::pumpUntil (hidden, 10000)) << "the third lane is still where it was";
    EXPECT_GT (countClipPixels (pixels (thirdLaneClips.translated (0, -laneSpacing))), 40) << "the third track moved up";
    run.takeScreenshot ("pages-hidden");

    // A clip of the (now first) second track copied, then dragged from the Clipboard page onto
    // the track below it, in an empty spot.
    ASSERT_TRUE (clickAt (secondTrackFirstClip.translated (0, -laneSpacing)));
    ASSERT_TRUE (xdo ({ "key", "ctrl+c" }));
    ASSERT_TRUE (clickAt (clipboardPageButton));
    juce::Thread::sleep (500);
    run.takeScreenshot ("pages-clipboard");

    const auto target = releaseSpot;
    EXPECT_LT (countClipPixels (pixels (aroundTheReleaseSpot)), 5) << "control: the lane is empty there";

    ASSERT_TRUE (moveTo (firstClipboardRow) && xdo ({ "mousedown", "1" }));

    for (int step = 1; step <= 10; ++step)
        ASSERT_TRUE (moveTo (firstClipboardRow + (target.getPosition() - firstClipboardRow) * step / 10));

    ASSERT_TRUE (xdo ({ "mouseup", "1" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return countClipPixels (pixels (aroundTheReleaseSpot)) > 60; }, 10000))
        << "no clip where the row was let go";
    run.takeScreenshot ("pages-pasted");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
