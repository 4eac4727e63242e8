/*
 * Checks a time bar at three levels: which ticks earn a label, worked out from bare tick
 * positions; what is drawn, read back from pixels and paint counters; and what the mouse does,
 * read from the edit's view state. The paint tests hold a bare bar over a freshly opened edit,
 * while the press tests use the bar inside a full edit window and drive it with simulated mouse
 * events. The view state carries the cursor, the visible range and the marks between test and bar,
 * so a test writes there first, lets the bar or window catch up, and only then compares.
 */
#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/ColourVariables.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/edit/CurrentQuantiseLevelComp.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

#include <cmath>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;

namespace
{
    // Sums the three channels, giving 0 to 765. Hue and alpha take no part: full red and full blue
    // both give 255.
    int brightness (juce::Colour c)
    {
        return c.getRed() + c.getGreen() + c.getBlue();
    }

    /** How far a pixel stands from the bar's background. */
    int contrastWithBackground (juce::Colour c)
    {
        // The absolute difference lets a line count whether it is lighter or darker than the
        // background.
        return std::abs (brightness (c) - brightness (containerBackground));
    }

    // Wraps clips in the one track that holds markers; the clips come from marker() and are simply
    // joined as text.
    juce::String markerTrack (const juce::String& clips)
    {
        return "<MARKERTRACK mediaId=\"1234/m\">" + clips + "</MARKERTRACK>";
    }

    // The number serves as the marker's id and also ends its media id, so markers in one edit need
    // different numbers to stay distinct.
    juce::String marker (double start, int number)
    {
        return "<CLIP type=\"marker\" name=\"M\" start=\"" + juce::String (start) + "\" length=\"1\" markerId=\""
                 + juce::String (number) + "\" colour=\"ffff0000\" mediaId=\"1234/k" + juce::String (number) + "\"/>";
    }
}

//==============================================================================
TEST (TimeBarTickGapsTest, TheLabelLevelIsTheFirstImportanceWhoseTicksStandApartEnough)
{
    // Ticks are listed from left to right, because a gap is measured between neighbours.
    struct Tick { int x, importance; };
    struct Case { const char* name; std::vector<Tick> ticks; int labelWidth, expectedLevel; };

    // At level n only ticks of importance n or more count. In the second case level 0 has gaps of
    // 10, too small for a 50-pixel label, while level 1 keeps only x 100 and 200, whose gap of 100
    // is enough.
    const Case cases[] = {
        { "base ticks apart enough",               { { 100, 0 }, { 200, 0 }, { 300, 1 } },                 50, 0 },
        { "base ticks too close, first level apart", { { 100, 1 }, { 110, 0 }, { 120, 0 }, { 200, 1 } },   50, 1 },
        // Ticks closer than the label at every importance 0 .. 3: only 4 and above get labels.
        { "too close at 0 .. 3",                   { { 100, 3 }, { 110, 3 }, { 120, 3 }, { 130, 3 } },     50, 4 },
        { "too close at 0 .. 3, with 4s",          { { 100, 4 }, { 110, 3 }, { 120, 3 }, { 130, 4 } },     50, 4 },
        // Importance 8 and above takes no part: the base ticks stay 200 apart.
        { "importance 8 between base ticks",       { { 100, 0 }, { 110, 8 }, { 300, 0 } },                 150, 0 },
        { "importance 7 between base ticks",       { { 100, 0 }, { 110, 7 }, { 300, 0 } },                 150, 1 },
        // A tick at x 0 starts no gap: else the 10-pixel gap would push the level to 1.
        { "a first tick at 0",                     { { 0, 0 }, { 10, 0 }, { 300, 0 } },                    250, 0 },
        { "no ticks",                              {},                                                     50, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Gaps accumulate with each add(), so every case needs an empty object of its own.
        TimeBar::TickGaps gaps;

        for (auto& t : c.ticks)
            gaps.add (t.x, t.importance);

        EXPECT_EQ (gaps.getLabelLevel (c.labelWidth), c.expectedLevel);
    }
}

//==============================================================================
/** A time bar of its own, 1000 x 28 pixels on 0 .. 10 s (100 pixels a second), 120 bpm 4/4. */
class TimeBarPaintTest  : public fervaline_test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Sets the default colours afresh, so that the background the pixels are compared with
        // does not depend on a scheme applied earlier.
        applyColourScheme (ColourScheme());
    }

    void TearDown() override
    {
        // The bar was built on the edit's view state, so it goes before the base class takes the
        // fixture down.
        bar = nullptr;
        WindowTest::TearDown();
    }

    // Replaces the edit and the bar together, so one test can call it for many cases; a reference
    // returned by an earlier call is dead afterwards.
    TimeBar& open (const juce::String& editXml = "<EDIT/>")
    {
        // The old bar must go before its edit is replaced, since it refers to that edit's view
        // state.
        bar = nullptr;
        openEditFromXml (editXml);
        view().viewLeft = 0.0;
        view().viewRight = 10.0;
        bar = std::make_unique<TimeBar> (view());
        bar->setBounds (0, 0, 1000, 28);
        return *bar;
    }

    juce::Image paint()
    {
        // The bar first takes over the range set on the view. A test that gives the bar a range of
        // its own has to paint it directly instead, or this step would overwrite it.
        bar->updateVisibleRangeFromView();
        return fervaline_test::paintToImage (*bar);
    }

    EditViewState& view() const     { return edit->getViewState(); }

    std::unique_ptr<TimeBar> bar;
};

TEST_F (TimeBarPaintTest, TheLabelFontIsLargerWithTheBuiltInTypefaceAndAtMost20High)
{
    auto& b = open();
    auto* looks = LookAndFeelInstances::getInstance();

    // The height is half the bar's, times 1.3 for the built-in typeface, with a ceiling of 20. At
    // 28 high that is 18.2, or 14 with an installed face; at 60 it would be 39 and is cut to 20.
    struct Case { const char* name; const char* userFont; int height; float expectedFontHeight; };
    const Case cases[] = {
        { "built-in, 28 high",        "",            28, 0.5f * 28 * 1.3f },
        { "built-in, 60 high",        "",            60, 20.0f },
        { "an installed face",        "DejaVu Sans", 28, 14.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        looks->setUserFont (c.userFont);
        looks->updateTypeface();
        // Stops here if the wanted typeface is not in use, as the heights below would then be
        // compared under the wrong rule.
        ASSERT_EQ (looks->isUsingBuiltInTypeface(), juce::String (c.userFont).isEmpty());
        b.setBounds (0, 0, 1000, c.height);
        // Called after both the typeface and the bounds have changed, because the font height
        // depends on the two together.
        b.lookAndFeelChanged();

        EXPECT_FLOAT_EQ (b.getLabelFont().getHeight(), c.expectedFontHeight);
    }

    // The look-and-feel instance is shared and outlives this test, so the font choice is put back
    // for whatever runs next.
    looks->setUserFont ({});
    looks->updateTypeface();
}

TEST_F (TimeBarPaintTest, BarLinesStandOutMoreThanBeatLinesAndTheGapsStayBackground)
{
    open();
    auto image = paint();
    // Ticks are measured on the bottom row, which even the shorter beat lines reach.
    const auto y = image.getHeight() - 1;

    // A tick at x covers x - 0.5 .. x + 0.5: half of each pixel beside it.
    auto tickAt = [&] (int x) { return contrastWithBackground (image.getPixelAt (x - 1, y)) + contrastWithBackground (image.getPixelAt (x, y)); };

    // At 120 bpm in 4/4 a beat lasts 0.5 s, or 50 pixels, and a bar 200. So x 200 is the start of
    // the second bar and x 50 the second beat, and x 25 below lies midway between two beats.
    const auto bar2 = tickAt (200), beat2 = tickAt (50);
    EXPECT_GT (beat2, 0);
    EXPECT_GT (bar2, beat2);
    EXPECT_EQ (image.getPixelAt (25, 2), containerBackground);
    EXPECT_GT (bar->getLastLabelLevel(), 0);
}

TEST_F (TimeBarPaintTest, TheTickLoopsEndAndLabelsKeepApartAtTheExtremesOfZoomAndTempo)
{
    // The labelled cases make sure the spacing check sees labels at all.
    struct Case { const char* name; double bpm, left, right; TimeDisplayFormat format; bool labelled; };

    // The far ends strain the tick loops: 48 hours at 120 bpm hold 86400 bars on 1000 pixels,
    // about 86 to a pixel, while a 25 fps frame of 40 ms is far longer than the 2.27 ms view, so
    // no pair of labels is demanded there. The empty range has no width to divide by and need only
    // finish painting.
    const Case cases[] = {
        { "ten seconds",                    120.0, 0.0, 10.0,          TimeDisplayFormat::barsBeats, true },
        { "ten seconds in frames",          120.0, 0.0, 10.0,          TimeDisplayFormat::fps25,     true },
        { "the narrowest view",             120.0, 3.0, 3.0 + 0.00227, TimeDisplayFormat::barsBeats, true },
        { "the narrowest view in frames",   120.0, 3.0, 3.0 + 0.00227, TimeDisplayFormat::fps25,     false },
        { "48 hours",                       120.0, 0.0, 172800.0,      TimeDisplayFormat::barsBeats, true },
        { "48 hours in seconds",            120.0, 0.0, 172800.0,      TimeDisplayFormat::millisecs, true },
        { "48 hours in frames",             120.0, 0.0, 172800.0,      TimeDisplayFormat::fps25,     true },
        { "48 hours at 20 bpm",             20.0,  0.0, 172800.0,      TimeDisplayFormat::barsBeats, true },
        { "5 s ticks in seconds",           120.0, 0.0, 250.0,         TimeDisplayFormat::millisecs, true },
        { "a second at 300 bpm",            300.0, 0.0, 1.0,           TimeDisplayFormat::barsBeats, true },
        { "an empty range",                 120.0, 5.0, 5.0,           TimeDisplayFormat::barsBeats, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"" + juce::String (c.bpm) + "\"/></TEMPOSEQUENCE></EDIT>");
        edit->setTimecodeFormat (c.format);
        // Set on the bar itself and painted without paint(), which would bring back the view's 0
        // to 10 s.
        bar->setVisibleRange (c.left, c.right);
        fervaline_test::paintToImage (*bar);

        // Labels never stand closer than a label's width.
        if (c.labelled)
            EXPECT_GT (bar->getNumLabelsLastPainted(), 1);

        // A step needs two labels; with fewer there is no distance to compare. This also covers
        // the cases that are not required to show labels.
        if (bar->getNumLabelsLastPainted() > 1)
            EXPECT_GT (bar->getClosestLabelStepLastPainted(), bar->getLabelWidth());
    }
}

TEST_F (TimeBarPaintTest, MasterFadesDrawOnlyWhenTheyHaveALength)
{
    open ("<EDIT><TRACK name=\"a\" mediaId=\"1234/a\">" + EditWindowTest::clip (0.0, 8.0, "c") + "</TRACK></EDIT>");
    const auto fadeLineY = 13;   // half way up a fade from x 0 to 200: x 100 or so

    // Returns the greatest contrast with the background on the row, whether darker or lighter; 0
    // means that the stretch from "from" up to but not including "to" matches the background's
    // brightness.
    auto darkestOnRow = [] (const juce::Image& image, int y, int from, int to)
    {
        int most = 0;

        for (int x = from; x < to; ++x)
            most = juce::jmax (most, contrastWithBackground (image.getPixelAt (x, y)));

        return most;
    };

    // The zero result doubles as a baseline: no tick or label reaches this stretch of the row, so
    // contrast found later comes from the fade.
    edit->masterFadeIn = 0.0;
    EXPECT_EQ (darkestOnRow (paint(), fadeLineY, 60, 140), 0) << "a zero-length fade draws nothing";

    // Two seconds make a fade 200 pixels wide. The curve shapes cross half height at different
    // places, hence the search from x 60 to 140 and not a single pixel.
    edit->masterFadeIn = 2.0;

    for (auto type : { (int) linearFade, (int) convexFade, (int) sCurveFade })
    {
        SCOPED_TRACE (type);
        edit->masterFadeInType = type;
        EXPECT_GT (darkestOnRow (paint(), fadeLineY, 60, 140), 0);
    }

    // Longer than the Edit: the fade-out starts off screen to the left and still draws.
    edit->masterFadeIn = 0.0;
    // The clip ends at 8 s, so the fade begins at -92 s, which is x -9200, and ends at x 800,
    // inside the searched stretch.
    edit->masterFadeOut = 100.0;
    edit->masterFadeOutType = (int) linearFade;
    EXPECT_GT (darkestOnRow (paint(), 2, 700, 900), 0);
}

TEST_F (TimeBarPaintTest, MarkerFlagsShowOnlyInMarkerModeTwoAndNotFarOffTheEdges)
{
    // At 100 pixels a second these markers start at x 500, -9, -10 and 1010, in that order.
    open ("<EDIT>" + markerTrack (marker (5.0, 3) + marker (-0.09, 4) + marker (-0.1, 5) + marker (10.1, 6)) + "</EDIT>");
    const juce::Point<int> insideFlag (500, 14);

    for (auto mode : { 0, 1, 2 })
    {
        SCOPED_TRACE (mode);
        view().markerMode = mode;
        auto image = paint();

        if (mode == 2)
        {
            EXPECT_NE (image.getPixelAt (insideFlag.x, insideFlag.y), containerBackground);
            // 9 pixels off the left edge is drawn; 10 off either edge is not.
            EXPECT_EQ (bar->getNumMarkersLastPainted(), 2);
        }
        else
        {
            EXPECT_EQ (image.getPixelAt (insideFlag.x, insideFlag.y), containerBackground);
            EXPECT_EQ (bar->getNumMarkersLastPainted(), 0);
        }
    }
}

//==============================================================================
/** The edit window's time bar; the cursor at 2 s. */
class TimeBarPressTest  : public EditWindowTest
{
protected:
    // Opens the window anew on each call, so a loop over cases starts without the scroll, zoom or
    // marks left by the case before.
    TimeBar& openBar()
    {
        auto& w = open (threeTracks());
        view().cursorPosition = 2.0;
        update();
        return w.getTimeBar();
    }

    /** Presses, drags by dx and releases, then lets the window follow. */
    void dragBy (TimeBar& bar, juce::Point<float> start, float dx, juce::ModifierKeys mods = {})
    {
        // The move is sent in two steps, half way and then the full distance. With dx 0 neither
        // step leaves the starting point, and the gesture counts as a click.
        fervaline_test::MouseDriver mouse (bar, &services);
        mouse.down (start, mods);
        mouse.drag (start.translated (dx * 0.5f, 0.0f));
        mouse.drag (start.translated (dx, 0.0f));
        mouse.up (start.translated (dx, 0.0f));
        update();
    }

    // Holds only while the view spans 10 s: scrolling keeps that true, zooming does not.
    double secondsPerPixel() const     { return 10.0 / window->getTimeBar().getWidth(); }
};

TEST_F (TimeBarPressTest, APressDragsTheCursorNearItOrWithShiftAltOrScrubbingElseTheView)
{
    struct Case { const char* name; int offset; juce::ModifierKeys mods; bool scrubbing, dragsCursor; };
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);

    // The grab range is exclusive: 19 pixels to either side still take the cursor, 20 do not. From
    // there on only Shift, Alt or the scrubbing setting makes the press a cursor drag.
    const Case cases[] = {
        { "19 px from the cursor",           19, {},    false, true },
        { "19 px to the left",              -19, {},    false, true },
        { "20 px from the cursor",           20, {},    false, false },
        { "20 px with Shift",                20, shift, false, true },
        { "20 px with Alt",                  20, alt,   false, true },
        { "20 px while scrubbing",           20, {},    true,  true },
        { "300 px while scrubbing",         300, {},    true,  true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& bar = openBar();
        GlobalFunctions::setUserSetting (SettingKeys::timelineScrubbing, c.scrubbing);
        const auto cursorX = bar.timeToX (2.0);
        const juce::Point<float> press ((float) (cursorX + c.offset), 10.0f);

        EXPECT_EQ (bar.canDragCursor ((int) press.x, c.mods), c.dragsCursor);
        dragBy (bar, press, 50.0f, c.mods);

        if (c.dragsCursor)
        {
            // The cursor goes to the mouse and does not keep its distance from the press: for the
            // 19-pixel case that difference would be far outside the two-pixel tolerance.
            EXPECT_NEAR (view().cursorPosition.get(), (press.x + 50.0f) * secondsPerPixel(), 2.0 * secondsPerPixel());
            EXPECT_DOUBLE_EQ (view().viewLeft.get(), 0.0);
        }
        else
        {
            EXPECT_DOUBLE_EQ (view().cursorPosition.get(), 2.0);
            // The timeline follows the mouse, so dragging right by 50 pixels moves the left edge
            // 50 pixels' worth earlier, here to before zero.
            EXPECT_NEAR (view().viewLeft.get(), -50.0 * secondsPerPixel(), 0.5 * secondsPerPixel());
        }
    }

    // A user setting is not part of the edit, so reopening the window would not reset it.
    GlobalFunctions::setUserSetting (SettingKeys::timelineScrubbing, false);
}

TEST_F (TimeBarPressTest, DraggingTheCursorAboveTheBarZoomsOutAndBelowZoomsInAboutTheCursor)
{
    // y below the bar counts from its bottom edge.
    struct Case { const char* name; float y; bool fromBottom, scrubbing; juce::ModifierKeys mods; double expectedFactor; };
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);

    // A hundred pixels up double the visible length and a hundred down halve it. With the cursor
    // three tenths across, 10 .. 20 s becomes 7 .. 27 s or 11.5 .. 16.5 s. Scrubbing turns the
    // zoom off unless Shift is held.
    const Case cases[] = {
        { "inside the bar",                     10.0f,  false, false, {},    1.0 },
        { "100 px above",                      -100.0f, false, false, {},    2.0 },
        { "100 px below",                       100.0f, true,  false, {},    0.5 },
        { "100 px below, scrubbing",            100.0f, true,  true,  {},    1.0 },
        { "100 px above, scrubbing",           -100.0f, false, true,  {},    1.0 },
        { "100 px above, scrubbing with Shift", -100.0f, false, true,  shift, 2.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The view on 10 .. 20 s with the cursor at 13 s: room to zoom out either side.
        auto& bar = openBar();
        view().setVisibleTimeRange (10.0, 20.0, false);
        view().cursorPosition = 13.0;
        update();
        GlobalFunctions::setUserSetting (SettingKeys::timelineScrubbing, c.scrubbing);
        const auto cursorX = (float) bar.timeToX (13.0);
        const auto fractionAtPress = (view().cursorPosition.get() - 10.0) / 10.0;

        fervaline_test::MouseDriver mouse (bar, &services);
        mouse.down ({ cursorX, 10.0f }, c.mods);
        const auto y = c.fromBottom ? (float) bar.getHeight() + c.y : c.y;
        // The x stays on the cursor, so the vertical movement alone is tested and the cursor's
        // time should not change.
        mouse.drag ({ cursorX, y });
        // Read with the button still down, so that the values are those of the drag and not of the
        // release.
        const auto cursor = view().cursorPosition.get();
        const auto left = view().viewLeft.get(), right = view().viewRight.get();
        mouse.up ({ cursorX, y });

        EXPECT_NEAR (right - left, 10.0 * c.expectedFactor, 1.0e-6);
        EXPECT_NEAR (cursor, 13.0, 0.02);
        EXPECT_NEAR ((cursor - left) / (right - left), fractionAtPress, 0.002) << "the cursor keeps its place";
    }

    GlobalFunctions::setUserSetting (SettingKeys::timelineScrubbing, false);
}

TEST_F (TimeBarPressTest, ARightClickOpensTheTimeMenuOnlyWhenTheMouseDidNotMove)
{
    auto& bar = openBar();
    int menus = 0;
    // Replaces the menu with a counter, so the test can run without a popup waiting for an answer.
    bar.showTimecodeMenu = [&] { ++menus; };
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const juce::Point<float> away (600.0f, 10.0f);

    fervaline_test::MouseDriver mouse (bar, &services);
    mouse.click (away, right);
    EXPECT_EQ (menus, 1);

    dragBy (bar, away, 30.0f, right);
    EXPECT_EQ (menus, 1);

    mouse.click (away);
    EXPECT_EQ (menus, 1) << "a left click opens nothing";
}

TEST_F (TimeBarPressTest, ADoubleClickDragMarksFromTheDoubleClickToTheDragPointInTimeOrder)
{
    struct Case { const char* name; float dx; };
    const Case cases[] = { { "to the left", -200.0f }, { "to the right", 150.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& bar = openBar();
        const juce::Point<float> start (500.0f, 10.0f), end (500.0f + c.dx, 10.0f);
        // Both times are taken before any mouse event, while the bar still has the scale the user
        // would see when starting.
        const auto startTime = bar.xToTime (start.x), endTime = bar.xToTime (end.x);

        fervaline_test::MouseDriver mouse (bar, &services);
        mouse.click (start);
        // The first click of a double click is an ordinary one and may move the cursor, so the
        // comparison starts from where it left it.
        const auto cursorAfterFirstClick = view().cursorPosition.get();
        mouse.setNumberOfClicks (2);
        mouse.down (start);
        mouse.drag (end);
        mouse.up (end);

        // The mark-in takes the earlier time whichever way the drag went: to the left, x 300 gives
        // the in point and x 500 the out point. The tiny tolerance means the marks are not
        // snapped.
        EXPECT_NEAR (view().markIn.get(), juce::jmin (startTime, endTime), 1.0e-9);
        EXPECT_NEAR (view().markOut.get(), juce::jmax (startTime, endTime), 1.0e-9);
        EXPECT_DOUBLE_EQ (view().cursorPosition.get(), cursorAfterFirstClick) << "a marking press leaves the cursor";
    }
}

TEST_F (TimeBarPressTest, AClickAwayFromTheCursorMovesItThereAndOnlyADragScrolls)
{
    // Places as fractions of the bar's width, well inside it (a cursor at an edge scrolls).
    struct Case { const char* name; float x, dx; juce::ModifierKeys mods; bool movesCursor; };
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const Case cases[] = {
        { "left click far right of the cursor", 0.8f,  0.0f, {},    true },
        { "left click left of the cursor",      0.1f,  0.0f, {},    true },
        { "right click",                        0.8f,  0.0f, right, false },
        { "left drag",                          0.8f, 40.0f, {},    false },
    };

    // With snapping on, the cursor could land on a grid line more than a pixel from the click.
    GlobalFunctions::setUserSetting (SettingKeys::snapCursor, false);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& bar = openBar();
        bar.showTimecodeMenu = [] {};
        const auto x = c.x * (float) bar.getWidth();
        // A press within the grab distance would take hold of the cursor, and the case would no
        // longer test a click elsewhere.
        ASSERT_GT (std::abs (x - (float) bar.timeToX (2.0)), (float) TimeBar::cursorGrabDistance) << "away from the cursor";
        // Converted before the gesture, since a scroll would change which time lies under x.
        const auto time = bar.xToTime (x);
        dragBy (bar, { x, 10.0f }, c.dx, c.mods);

        if (c.movesCursor)
        {
            EXPECT_NEAR (view().cursorPosition.get(), time, secondsPerPixel());
            EXPECT_DOUBLE_EQ (view().viewLeft.get(), 0.0) << "a click leaves the view";
        }
        else
        {
            EXPECT_DOUBLE_EQ (view().cursorPosition.get(), 2.0);
        }
    }
}

TEST_F (TimeBarPressTest, HoveringShowsTheSnapBoxAndLeavingHidesIt)
{
    auto& bar = openBar();
    auto& box = window->getSnapResolutionBox();
    fervaline_test::MouseDriver mouse (bar, &services);

    // Establishes that the box starts hidden, so its appearance can be put down to the mouse
    // entering.
    EXPECT_FALSE (box.isVisible());
    mouse.enter ({ 300.0f, 10.0f });
    EXPECT_TRUE (box.isVisible());
    mouse.exit ({ 300.0f, 40.0f });
    EXPECT_FALSE (box.isVisible());

    EXPECT_TRUE (bar.getTooltip().endsWith ("$timebar"));
}
