/*
 * Pins down the geometry of the strip window as plain arithmetic: sizes and settings go in,
 * rectangles and column widths come out, and no component is created. StripWindowLayout is fed
 * through layoutOf, which fills an Input and hands it to compute, while TrackStackColumns is
 * called directly. Expected values are tables of worked numbers, mostly for a frame of 1000 x 600.
 * Tiny and negative frames are swept separately for the rule that no size goes below zero.
 */
#include "ui/edit/StripWindowLayout.h"
#include "ui/edit/TrackStackColumns.h"

#include <gtest/gtest.h>

namespace
{
    StripWindowLayout layoutOf (int w, int h, int mode, float openness, float sidePanelsWidth = 0.2f, int panels = 1)
    {
        StripWindowLayout::Input in;
        in.width = w;
        in.height = h;
        in.mode = mode;
        in.openness = openness;
        in.sidePanelsWidth = sidePanelsWidth;
        in.numSidePanels = panels;
        return StripWindowLayout::compute (in);
    }

    bool hasNoNegativeSize (juce::Rectangle<int> r)   { return r.getWidth() >= 0 && r.getHeight() >= 0; }
}

TEST (StripWindowLayout, SidePanelAreaSnapsToAFifthAndFollowsItsProportion)
{
    struct Case { const char* name; int w, h, mode; float openness, width; int panels; juce::Rectangle<int> container; int firstPanelWidth; };

    // Worked through: 1000 * 0.2 = 200, less 4 gives 196, and on the right 1000 - 196 = 804. On
    // top, 600 * 0.2 = 120 without the 4, and 1000 / 3 gives 333 a panel. Half open, the area
    // keeps its width and moves to -196 * 0.5 = -98.
    const Case cases[] = {
        { "left, default width snaps to 20 % less 4",   1000, 600, 0, 1.0f, 0.2f, 1, { 0, 0, 196, 600 }, 196 },
        { "left, widest proportion does not snap",      2000, 600, 0, 1.0f, 1.0f, 1, { 0, 0, 800, 600 }, 800 },
        { "right, default width",                       1000, 600, 1, 1.0f, 0.2f, 1, { 804, 0, 196, 600 }, 196 },
        { "top, three panels share the width",          1000, 600, 2, 1.0f, 0.2f, 3, { 0, 0, 1000, 120 }, 333 },
        { "top, two panels stop at 400 each",           1000, 600, 2, 1.0f, 0.2f, 2, { 0, 0, 1000, 120 }, 400 },
        { "left, half open slides out by half",         1000, 600, 0, 0.5f, 0.2f, 1, { -98, 0, 196, 600 }, 196 },
        { "left, closed leaves the 30 x 38 button",     1000, 600, 0, 0.0f, 0.2f, 1, { 0, 0, 30, 38 }, 30 },
        { "top, closed leaves the button too",          1000, 600, 2, 0.0f, 0.2f, 1, { 0, 0, 30, 38 }, 30 },
        { "right, closed shows nothing",                1000, 600, 1, 0.0f, 0.2f, 1, { 0, 0, 0, 0 }, 196 },
        { "unknown arrangement: no area",               1000, 600, 7, 1.0f, 0.2f, 1, { 0, 0, 0, 0 }, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto l = layoutOf (c.w, c.h, c.mode, c.openness, c.width, c.panels);
        EXPECT_EQ (l.sidePanelContainer, c.container);
        // Panels are made even when the arrangement is unknown, so the count is checked before
        // element 0 is read.
        ASSERT_EQ ((int) l.sidePanels.size(), c.panels);
        EXPECT_EQ (l.sidePanels[0].getWidth(), c.firstPanelWidth);
    }

    // The half-open left area gives the rest of the window what the panels no longer cover.
    EXPECT_EQ (layoutOf (1000, 600, 0, 0.5f).panelAreaResizer, juce::Rectangle<int> (98, 0, 3, 600));
    // The resizer starts at the container's right edge: 0 + 196 here, -98 + 196 = 98 above.
    EXPECT_EQ (layoutOf (1000, 600, 0, 1.0f).panelAreaResizer, juce::Rectangle<int> (196, 0, 3, 600));
    EXPECT_TRUE (layoutOf (1000, 600, 0, 0.0f).firstSidePanelCollapsed);
    EXPECT_FALSE (layoutOf (1000, 600, 0, 0.5f).firstSidePanelCollapsed);

    // No side-panel area at all when the openness is negative.
    auto none = layoutOf (1000, 600, 0, -1.0f);
    EXPECT_FALSE (none.panelAreaResizerVisible);
    EXPECT_TRUE (none.sidePanels.empty());
    EXPECT_EQ (none.trackStack.getX(), 0);
}

TEST (StripWindowLayout, FixedStripsAndTheTimeRowSitWhereTheirSizesSay)
{
    // The open panel area takes 196 and its resizer 3, so the rest starts at x = 199. Strips of 14
    // along the right and bottom end it at 986 and 586, which leaves 986 - 199 = 787 by 586 - 39 =
    // 547 for the track stack.
    auto l = layoutOf (1000, 600, 0, 1.0f);

    EXPECT_EQ (l.zoomToFitButton, juce::Rectangle<int> (986, 586, 14, 14));
    EXPECT_EQ (l.horizontalZoom, juce::Rectangle<int> (199, 586, 787, 14));
    EXPECT_EQ (l.timeBarRow, juce::Rectangle<int> (199, 7, 801, 28));
    EXPECT_EQ (l.verticalZoom, juce::Rectangle<int> (986, 40, 14, 546));
    EXPECT_EQ (l.trackStack, juce::Rectangle<int> (199, 39, 787, 547));
    EXPECT_EQ (l.headerWidth, 90);
    // clipAreaRight counts from the stack's left edge, not the window's. The bar starts at 199 +
    // 90 = 289 and loses the headers' 90 from its width.
    EXPECT_EQ (l.timeBar, juce::Rectangle<int> (289, 6, l.clipAreaRight - 90, 26));
    EXPECT_EQ (l.snapResolutionBox.getWidth(), 250);
    EXPECT_EQ (l.snapResolutionBox.getY(), 35);
    EXPECT_EQ (l.filterAreaResizer, juce::Rectangle<int> (199 + l.clipAreaRight, 0, 3, 586));

    struct Case { int w; int itemPanelWidth; };

    for (auto c : { Case { 1000, 190 }, Case { 1500, 240 }, Case { 2500, 295 } })
    {
        SCOPED_TRACE (c.w);
        auto item = layoutOf (c.w, 600, 0, 1.0f).itemPanel;
        EXPECT_EQ (item.getWidth(), c.itemPanelWidth);
        EXPECT_EQ (item.getHeight(), 24);
        EXPECT_EQ (item.getRight(), c.w);
    }
}

TEST (StripWindowLayout, TinyFramesAndBadCountsGiveNoNegativeRectangles)
{
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (10, 10), juce::Point<int> (30, 50), juce::Point<int> (-5, -5) })
    {
        for (int mode : { 0, 1, 2, 3 })
        {
            SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y) + " mode " + juce::String (mode));

            for (float openness : { 1.0f, 0.5f, 0.0f, -1.0f })
            {
                // The panel count of 0 goes in here, so the smallest frames meet an impossible
                // count as well.
                auto l = layoutOf (size.x, size.y, mode, openness, 0.2f, 0);

                for (auto r : { l.sidePanelContainer, l.panelAreaResizer, l.zoomToFitButton, l.horizontalZoom, l.verticalZoom,
                                l.trackStack, l.timeBarRow, l.timeBar, l.itemPanel, l.filterAreaResizer })
                    EXPECT_TRUE (hasNoNegativeSize (r)) << r.toString();

                // A count below 1 is taken as one panel.
                EXPECT_EQ ((int) l.sidePanels.size(), openness >= 0.0f ? 1 : 0);
            }
        }
    }
}

TEST (TrackStackColumns, HeaderWidthFollowsTheWindowAndThePluginAreaSlidesIn)
{
    struct Case { int stackWidth, windowWidth; float start, shown; int header, clipRight, pluginWidth; };

    // Header widths fit 9 % of the window, rounded, up to 100: 1105 gives 99.45 and so 99, 1106
    // gives 99.54 and so 100. The plugin area takes what lies right of start, 1000 - 812 = 188.
    // Half shown, it keeps that width and the clips end at 1000 - 94 = 906.
    const Case cases[] = {
        { 1000, 1105, 0.8125f, 0.0f, 99,  1000, 0 },
        { 1000, 1106, 0.8125f, 0.0f, 100, 1000, 0 },
        { 1000, 2000, 0.8125f, 0.0f, 100, 1000, 0 },
        { 1000, 1000, 0.8125f, 1.0f, 90,  812,  188 },
        { 1000, 1000, 0.8125f, 0.5f, 90,  906,  188 },
        { 1000, 1000, 0.4f,    1.0f, 90,  400,  600 },
        { 0,    0,    0.8125f, 1.0f, 0,   0,    0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.windowWidth) + " / " + juce::String (c.shown));
        auto col = TrackStackColumns::compute (c.stackWidth, c.windowWidth, c.start, c.shown);
        EXPECT_EQ (col.headerWidth, c.header);
        EXPECT_EQ (col.clipAreaRight, c.clipRight);
        EXPECT_EQ (col.pluginAreaWidth, c.pluginWidth);
    }

    // Both values fit start = 0.4 + 0.55 * width: 0.4 + 0.55 * 0.75 = 0.8125. The two functions
    // must stay inverses, or a stored width would come back as another position.
    EXPECT_FLOAT_EQ (TrackStackColumns::filterAreaWidthToStart (0.75f), 0.8125f);
    EXPECT_FLOAT_EQ (TrackStackColumns::startToFilterAreaWidth (0.8125f), 0.75f);
}
