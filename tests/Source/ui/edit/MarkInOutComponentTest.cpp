/*
 * Drags the two marks of an edit window with a synthetic mouse and checks the view's times, the
 * components' letters, bounds and hit areas, and the time bubble. A test opens the window, sets
 * the marks on the view, then calls update() so that the components follow. A drag goes the other
 * way: the component changes the view's time, and the test reads it back there. Pixels and seconds
 * are converted through the time bar's width, so expected positions follow the window's layout.
 */
#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "ui/edit/trackitems/TransparentToMouseInTrackItemComp.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;

namespace
{
    // Adds nothing to its bases: its type alone lets a mark's hitTest tell it from an ordinary
    // component.
    struct TransparentHandle  : public juce::Component,
                                public TransparentToMouseInTrackItemComp
    {
    };
}

class MarkInOutTest  : public EditWindowTest
{
protected:
    /** Marks at 2 s and 5 s, placed. */
    StripWindow& openWithMarks()
    {
        auto& w = open (threeTracks());
        view().setMarkInAndOut (2.0, 5.0);
        update();
        return w;
    }

    // Holds only while the time bar shows ten seconds. At a width of 1000 pixels, one pixel would
    // be 0.01 s.
    double secondsPerPixel() const      { return 10.0 / window->getTimeBar().getWidth(); }

    /** Drags the component's line sideways by dx pixels, with the modifiers held. */
    void dragBy (MarkInOutComponent& mark, float dx, juce::ModifierKeys mods = {})
    {
        fervaline_test::MouseDriver mouse (mark, &services);
        // The line lies 2 pixels in from the left edge of the earlier mark and from the right edge
        // of the later one. The point is worked out before the press, since the drag itself can
        // swap the roles.
        const juce::Point<float> start (mark.isEarlier() ? 2.0f : (float) mark.getWidth() - 2.0f, 5.0f);
        mouse.down (start, mods);
        mouse.drag (start.translated (dx * 0.5f, 0.0f));
        mouse.drag (start.translated (dx, 0.0f));
        mouse.up (start.translated (dx, 0.0f));
        update();
    }
};

//==============================================================================
TEST_F (MarkInOutTest, DraggingAMarkPastTheOtherSwapsTheirRoles)
{
    auto& w = openWithMarks();
    auto& in = w.getMarkIn();
    auto& out = w.getMarkOut();
    EXPECT_TRUE (in.isEarlier());
    EXPECT_FALSE (out.isEarlier());
    EXPECT_EQ (in.getLetter(), "I");
    EXPECT_TRUE (in.getTooltip().startsWith ("Mark-in position"));

    // The mark starts at 2 s, so a distance worth 5 s carries it over the other one at 5 s.
    dragBy (in, (float) (5.0 / secondsPerPixel()));   // to about 7 s

    EXPECT_NEAR (view().markIn.get(), 7.0, 0.05);
    EXPECT_FALSE (in.isEarlier());
    EXPECT_TRUE (out.isEarlier());
    EXPECT_EQ (in.getLetter(), "O");
    EXPECT_TRUE (in.getTooltip().startsWith ("Mark-out position"));

    // The later mark's flag points left and its body reaches left of its line.
    EXPECT_FALSE (in.getFlagPath().contains (2.5f, 1.5f));
    EXPECT_TRUE (out.getFlagPath().contains (2.5f, 1.5f));
    auto lineX = w.getTimeBar().getX() + (float) (view().markIn.get() / secondsPerPixel());
    // Each mark reaches 2 pixels beyond its line on the side away from its body, so the later one
    // is checked by its right edge and the earlier one by its left.
    EXPECT_EQ (in.getRight(), juce::roundToInt (lineX) + 2);
    EXPECT_EQ (out.getX(), juce::roundToInt (w.getTimeBar().getX() + 5.0 / secondsPerPixel()) - 2);
}

TEST_F (MarkInOutTest, SnappingFollowsTheViewsSwitchXorCtrl)
{
    openWithMarks();
    const float dx = 37.0f;
    const double raw = 2.0 + dx * secondsPerPixel();

    view().snapToTimecode = true;
    // Worked out while the switch is on, before the loop below starts to change it.
    const double snapped = view().getSnappedTime (raw, false);
    ASSERT_GT (std::abs (snapped - raw), 0.001) << "the drag must end off the grid";

    struct Case { const char* name; bool snapping; bool ctrl; bool expectSnapped; };

    const Case cases[] = {
        { "snapping, no Ctrl: snapped",  true,  false, true },
        { "snapping, Ctrl: free",        true,  true,  false },
        { "no snapping, Ctrl: snapped",  false, true,  true },
        { "no snapping, no Ctrl: free",  false, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The previous case moved the mark, and raw is measured from 2 s.
        view().setMarkInAndOut (2.0, 5.0);
        view().snapToTimecode = c.snapping;
        update();
        dragBy (window->getMarkIn(), dx, c.ctrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys());
        EXPECT_NEAR (view().markIn.get(), c.expectSnapped ? snapped : raw, 1.0e-6);
    }
}

TEST_F (MarkInOutTest, AMarkDraggedBeforeZeroStopsThereAndTheBubbleSaysSo)
{
    openWithMarks();
    services.clearShownItems();
    // Far enough to pass zero from 2 s while the time bar is narrower than 2000 pixels.
    dragBy (window->getMarkIn(), -400.0f);

    EXPECT_DOUBLE_EQ (view().markIn.get(), 0.0);

    juce::String lastBubble;

    // The drag passes through a halfway point, which may show a bubble of its own, so only the
    // last text counts.
    for (auto& item : services.getShownItems())
        if (item.kind.containsIgnoreCase ("bubble") && item.text.isNotEmpty())
            lastBubble = item.text;

    EXPECT_EQ (lastBubble, getTimeText (edit->getTimecodeFormat(), edit->getTempoSequence(), false, 0.0));
}

TEST_F (MarkInOutTest, PressesBesideTheLineOrOnATransparentClipPartPassThrough)
{
    auto& w = openWithMarks();
    auto& in = w.getMarkIn();
    auto& out = w.getMarkOut();

    struct Case { const char* name; MarkInOutComponent* mark; int x, y; bool hit; };

    // At y 30 only the line is hit, while at y 5 the flag widens the target: x 8 hits there
    // although x 5 misses lower down.
    const Case cases[] = {
        { "on the earlier line",          &in,  2,  30, true },
        { "5 px beside the earlier line", &in,  5,  30, false },
        { "on its flag",                  &in,  8,  5,  true },
        { "on the later line",            &out, 10, 30, true },
        { "5 px beside the later line",   &out, 7,  30, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.mark->hitTest (c.x, c.y), c.hit);
    }

    // Over a tall row, a transparent part of a clip under the line takes the press.
    auto* row = stack().getRows().getLast();
    row->getTrack().setHeight (120.0);
    update();
    auto inRow = w.getLocalPoint (row, juce::Point<int> (0, 60));
    auto yInMark = inRow.y - in.getY();
    // The control: without a handle on top, this same point belongs to the mark.
    ASSERT_TRUE (in.hitTest (2, yInMark));

    TransparentHandle handle;
    w.addAndMakeVisible (handle);
    // Spans 5 pixels left to 15 right of the mark's left edge, and 10 above and below the row's
    // middle, so it covers the tested point at x 2.
    handle.setBounds (in.getX() - 5, inRow.y - 10, 20, 20);
    EXPECT_FALSE (in.hitTest (2, yInMark));

    handle.setBounds (in.getX() + 40, inRow.y - 10, 20, 20);   // not under the point
    EXPECT_TRUE (in.hitTest (2, yInMark));
}
