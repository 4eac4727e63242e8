#include "../support/WindowTest.h"
#include "ui/edit/TimeWindow.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

#include <cmath>
#include <limits>

using namespace fervaline_engine;

namespace
{
    /** A time window that follows the view as its owners do: every change of the visible range
        is copied into the window before anything else happens. */
    class ViewFollowingWindow  : public TimeWindow,
                                 private juce::ValueTree::Listener
    {
    public:
        explicit ViewFollowingWindow (EditViewState& v)  : TimeWindow (v), viewTree (v.state)
        {
            viewTree.addListener (this);
        }

        ~ViewFollowingWindow() override    { viewTree.removeListener (this); }

        int getAnchorX() const noexcept     { return anchorX; }

    private:
        juce::ValueTree viewTree;

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            updateVisibleRangeFromView();
        }
    };

    const juce::String noClips = "<EDIT><TRACK name=\"A\" mediaId=\"1234/a\"/></EDIT>";

    juce::String clip (double start, double length)
    {
        return "<CLIP type=\"midi\" start=\"" + juce::String (start) + "\" length=\"" + juce::String (length) + "\"/>";
    }

    juce::String track (const juce::String& id, const juce::String& clips)
    {
        return "<TRACK name=\"" + id + "\" mediaId=\"1234/" + id + "\">" + clips + "</TRACK>";
    }
}

//==============================================================================
/** A 1000-pixel window on 0 .. 10 s (100 pixels a second), the cursor at 2 s, no snapping. */
class TimeWindowTest  : public fervaline_test::WindowTest
{
protected:
    EditViewState& open (const juce::String& editXml = noClips)
    {
        window = nullptr;
        openEditFromXml (editXml);
        auto& v = view();
        v.viewLeft = 0.0;
        v.viewRight = 10.0;
        v.cursorPosition = 2.0;
        v.snapToTimecode = false;
        window = std::make_unique<ViewFollowingWindow> (v);
        window->setBounds (0, 0, 1000, 60);
        return v;
    }

    void TearDown() override
    {
        window = nullptr;
        WindowTest::TearDown();
    }

    EditViewState& view() const                 { return edit->getViewState(); }
    TransportControl& transport() const         { return edit->getTransport(); }
    juce::Range<double> viewRange() const       { return { view().viewLeft.get(), view().viewRight.get() }; }

    std::unique_ptr<ViewFollowingWindow> window;
};

//==============================================================================
TEST_F (TimeWindowTest, ConversionsRoundHalvesToEvenAndStayFiniteOnEmptyWindows)
{
    open();

    struct Case { const char* name; int width; double start, end; int (*convert) (TimeWindow&, double); double argument; int expected; };
    auto timeToX = [] (TimeWindow& w, double t) { return w.timeToX (t); };
    auto widthOf = [] (TimeWindow& w, double d) { return w.durationToWidth (d); };

    const Case cases[] = {
        { "0.5 px rounds down to even",       100, 0.0, 100.0, timeToX, 0.5,  0 },
        { "1.5 px rounds up to even",         100, 0.0, 100.0, timeToX, 1.5,  2 },
        { "2.5 px rounds down to even",       100, 0.0, 100.0, timeToX, 2.5,  2 },
        { "-1.5 px rounds to even",           100, 0.0, 100.0, timeToX, -1.5, -2 },
        { "from the visible start",           1000, 2.0, 12.0, timeToX, 4.5,  250 },
        { "a width of 2.5 px",                100, 0.0, 100.0, widthOf, 2.5,  2 },
        { "a width of 3.5 px",                100, 0.0, 100.0, widthOf, 3.5,  4 },
        { "zero width",                       0,   0.0, 10.0,  timeToX, 5.0,  0 },
        { "empty visible range",              100, 3.0, 3.0,   timeToX, 5.0,  0 },
        { "empty range, a width",             100, 3.0, 3.0,   widthOf, 5.0,  0 },
        { "time not a number",                100, 0.0, 10.0,  timeToX, std::numeric_limits<double>::quiet_NaN(), 0 },
        { "time far beyond the screen",       100, 0.0, 1.0e-3, timeToX, 1.0e300, 1000000000 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        window->setSize (c.width, 60);
        window->setVisibleRange (c.start, c.end);
        EXPECT_EQ (c.convert (*window, c.argument), c.expected);
    }

    window->setSize (1000, 60);
    window->setVisibleRange (2.0, 12.0);
    EXPECT_DOUBLE_EQ (window->xToTime (250), 4.5);
    EXPECT_DOUBLE_EQ (window->xToTime (250.5), 4.505);

    // Zero width answers the visible start; a range that is not finite is not taken.
    window->setSize (0, 60);
    EXPECT_DOUBLE_EQ (window->xToTime (250), 2.0);
    window->setVisibleRange (std::numeric_limits<double>::infinity(), 5.0);
    EXPECT_DOUBLE_EQ (window->getVisibleStart(), 2.0);
    EXPECT_DOUBLE_EQ (window->getVisibleLength(), 10.0);
}

TEST_F (TimeWindowTest, ZoomDragsKeepTheAnchorAndIgnoreTheDeadZoneAndTheWrongSide)
{
    auto& v = open();

    // Anchor at 5 s = 500 px. A zoom that happens keeps the anchor time at the anchor's x and
    // the time under the drag start under the mouse.
    struct Case { const char* name; int startX, x; bool zooms; };

    const Case cases[] = {
        { "away from the anchor, right",            600, 700, true },
        { "away from the anchor, left",             400, 300, true },
        { "towards the anchor zooms out",           700, 680, true },
        { "drag start 11 px from the anchor",       511, 600, true },
        { "drag start exactly 10 px from it",       510, 600, false },
        { "mouse exactly 10 px from the anchor",    600, 510, false },
        { "drag start in the dead zone",            505, 700, false },
        { "mouse in the dead zone",                 600, 505, false },
        { "other side than the drag start",         600, 400, false },
        { "the drag start's own x",                 600, 600, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        v.setVisibleTimeRange (0.0, 10.0, false);
        window->beginViewDrag (c.startX, 30, 5.0);
        const auto timeUnderStart = window->xToTime (c.startX);

        window->dragZoom (c.x);

        if (c.zooms)
        {
            EXPECT_NE (viewRange(), juce::Range<double> (0.0, 10.0));
            EXPECT_EQ (window->timeToX (5.0), 500);
            EXPECT_NEAR (window->xToTime (c.x), timeUnderStart, 1.0e-9);
        }
        else
        {
            EXPECT_EQ (viewRange(), juce::Range<double> (0.0, 10.0));
        }
    }

    // The second step at the same x does nothing, even when the view moved meanwhile.
    v.setVisibleTimeRange (0.0, 10.0, false);
    window->beginViewDrag (600, 30, 5.0);
    window->dragZoom (700);
    EXPECT_DOUBLE_EQ (v.viewLeft.get(), 2.5);
    EXPECT_DOUBLE_EQ (v.viewRight.get(), 7.5);
    v.setVisibleTimeRange (0.0, 10.0, false);
    window->dragZoom (700);
    EXPECT_EQ (viewRange(), juce::Range<double> (0.0, 10.0));

    // An anchor time that is not a number reaches no view.
    window->beginViewDrag (600, 30, std::numeric_limits<double>::quiet_NaN());
    window->dragZoom (700);
    EXPECT_EQ (viewRange(), juce::Range<double> (0.0, 10.0));
}

TEST_F (TimeWindowTest, ScrollDragsFollowTheMouseAndMoveTracksOnlyWhenAsked)
{
    // Enough tracks that scrolling up by 30 pixels keeps the last one on screen.
    juce::String tracks;

    for (int i = 0; i < 12; ++i)
        tracks << track ("t" + juce::String (i), {});

    auto& v = open ("<EDIT>" + tracks + "</EDIT>");
    v.trackTop = 0.0;

    window->beginViewDrag (500, 50, 0.0);
    window->dragScroll (400, 50, true, 400);
    EXPECT_DOUBLE_EQ (v.viewLeft.get(), 1.0);
    EXPECT_DOUBLE_EQ (v.viewRight.get(), 11.0);
    EXPECT_DOUBLE_EQ (v.trackTop.get(), 0.0);

    // The same point again does nothing.
    v.setVisibleTimeRange (0.0, 10.0, false);
    window->dragScroll (400, 50, true, 400);
    EXPECT_EQ (viewRange(), juce::Range<double> (0.0, 10.0));

    // Up and down (measured on screen): the tracks follow only with scrollTracksToo.
    window->beginViewDrag (500, 60, 0.0);
    window->dragScroll (500, 30, false, 100);
    EXPECT_DOUBLE_EQ (v.trackTop.get(), 0.0);

    window->beginViewDrag (500, 60, 0.0);
    window->dragScroll (500, 30, true, 100);
    EXPECT_DOUBLE_EQ (v.trackTop.get(), -30.0);
    EXPECT_EQ (viewRange(), juce::Range<double> (0.0, 10.0));
}

TEST_F (TimeWindowTest, CursorDragsMoveThePlayPositionOnlyWhileADragIsOn)
{
    auto& v = open();

    // No drag: no transport call of any kind.
    window->setCursorFromMouse (300, false);
    window->endDrag (300, false);
    EXPECT_DOUBLE_EQ (v.cursorPosition.get(), 2.0);
    EXPECT_FALSE (transport().isUserDragging());

    window->beginDrag (200, false);
    EXPECT_TRUE (transport().isUserDragging());
    window->setCursorFromMouse (300, false);
    EXPECT_DOUBLE_EQ (v.cursorPosition.get(), 3.0);

    window->endDrag (450, false);
    EXPECT_FALSE (transport().isUserDragging());
    EXPECT_FALSE (window->isDragInProgress());
    EXPECT_DOUBLE_EQ (v.cursorPosition.get(), 4.5);
}

TEST_F (TimeWindowTest, DragsThatMoveTheViewMoveTheCursorOnlyWhenScrollingFollowsPlayback)
{
    struct Case { bool scrollWhenPlaying; double expectedCursor; };

    for (auto c : { Case { false, 2.0 }, Case { true, 3.0 } })
    {
        SCOPED_TRACE (c.scrollWhenPlaying ? "scrollWhenPlaying on" : "scrollWhenPlaying off");
        auto& v = open();
        v.scrollWhenPlaying = c.scrollWhenPlaying;

        window->beginDrag (500, true);
        window->setCursorFromMouse (400, false);

        // The view moves right by the 100 pixels the mouse moved left; with it on, the cursor
        // keeps its x (200) in the moved view.
        EXPECT_DOUBLE_EQ (v.viewLeft.get(), 1.0);
        EXPECT_DOUBLE_EQ (v.viewRight.get(), 11.0);
        EXPECT_DOUBLE_EQ (v.cursorPosition.get(), c.expectedCursor);

        window->endDrag (400, false);
    }
}

TEST_F (TimeWindowTest, ClipTimesWinOverTheGridWithin50PixelsAndTiesGoToTheFirstMet)
{
    // Clip times in pixels from the cursor drag decide; a tie takes the first track's time.
    struct Case { const char* name; juce::String tracks; int x; double expected; };

    const auto startAt2 = track ("a", clip (2.0, 4.0));
    const auto later = track ("a", clip (2.75, 1.0));       // starts 0.25 s after 2.5
    const auto earlier = track ("b", clip (1.25, 1.0));     // ends 0.25 s before 2.5

    const Case cases[] = {
        { "49 px from a clip start",        startAt2,         249, 2.0 },
        { "50 px from a clip start",        startAt2,         250, 2.5 },
        { "49 px from a clip end",          startAt2,         649, 6.0 },
        { "tie, later clip on track one",   later + earlier,  250, 2.75 },
        { "tie, earlier clip on track one", earlier + later,  250, 2.25 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& v = open ("<EDIT>" + c.tracks + "</EDIT>");
        window->beginDrag (0, false);
        window->endDrag (c.x, true);
        EXPECT_DOUBLE_EQ (v.cursorPosition.get(), c.expected);
    }
}

TEST_F (TimeWindowTest, WithoutANearClipTheCursorSnapsAsTheViewSnaps)
{
    auto& v = open();
    const double t = 2.437;

    // Snapping off: the time itself.
    EXPECT_DOUBLE_EQ (window->snapToNearestClipTime (t), t);

    // Snapping on: the view's grid time, which is not the time (so the case can fail).
    v.snapToTimecode = true;
    const auto gridTime = v.getSnappedTime (t, false);
    ASSERT_NE (gridTime, t);
    EXPECT_DOUBLE_EQ (window->snapToNearestClipTime (t), gridTime);

    // "snapCursor" snaps a plain cursor drag to the grid while the view snaps; with
    // snapToClips the setting plays no part and the clip rule decides.
    services.setUserSetting ("snapCursor", true);
    window->beginDrag (0, false);
    window->endDrag (window->timeToX (t), false);
    EXPECT_DOUBLE_EQ (v.cursorPosition.get(), gridTime);

    v.snapToTimecode = false;
    window->beginDrag (0, false);
    window->endDrag (window->timeToX (t), false);
    EXPECT_NEAR (v.cursorPosition.get(), t, 0.01);
}

TEST_F (TimeWindowTest, AZeroWidthOrEmptyRangeMovesNothing)
{
    auto& v = open();

    for (auto emptyWidth : { true, false })
    {
        SCOPED_TRACE (emptyWidth ? "zero width" : "empty visible range");
        window->setSize (emptyWidth ? 0 : 1000, 60);
        window->setVisibleRange (emptyWidth ? 0.0 : 3.0, emptyWidth ? 10.0 : 3.0);

        window->beginDrag (300, false);
        window->setCursorFromMouse (600, false);
        window->endDrag (700, true);
        EXPECT_DOUBLE_EQ (v.cursorPosition.get(), 2.0);
        EXPECT_FALSE (transport().isUserDragging());

        window->beginDrag (300, true);
        window->setCursorFromMouse (600, false);
        window->endDrag (600, false);

        window->beginViewDrag (600, 30, 5.0);
        window->dragZoom (700);
        window->dragScroll (100, 30, false, 300);
        EXPECT_EQ (viewRange(), juce::Range<double> (0.0, 10.0));
    }
}
