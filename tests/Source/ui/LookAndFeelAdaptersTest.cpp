/*
 * Checks the small look-and-feel templates that adapt one kind of component each, such as menus,
 * trees, number boxes and table headers. overBothBases builds an adapter over the dark and then
 * over the light base and runs the same generic lambda on each, so a behaviour has to hold
 * whichever base lies below. Most checks paint one element into a PixelProbe and look at chosen
 * pixels or count the changed ones. Geometry and font size are also checked through calls that
 * need no drawing.
 */
#include "PixelProbe.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/FilterMenuLookAndFeel.h"
#include "ui/LightLookAndFeel.h"
#include "ui/NumberCompLookAndFeel.h"
#include "ui/PluginWindowLookAndFeel.h"
#include "ui/TableListBoxHeaderLookAndFeel.h"
#include "ui/TickAndIconLAF.h"
#include "ui/TreeviewLookAndFeel.h"

namespace fervaline_test
{

/** The adapters over both bases, under the default scheme at full detail. */
class LookAndFeelAdapters  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        applyColourScheme (ColourScheme());
        FervalineLookAndFeel::renderLowDetail = false;
    }

    /** Runs the check once over the dark base and once over the light one. */
    template <template <class> class Adapter, typename Check>
    static void overBothBases (Check&& check)
    {
        {
            // Both runs fail at the same line of the check, so the trace is what tells which base
            // was in use.
            SCOPED_TRACE ("over the dark look");
            Adapter<DarkLookAndFeel> laf;
            check (laf);
        }
        {
            SCOPED_TRACE ("over the light look");
            Adapter<LightLookAndFeel> laf;
            check (laf);
        }
    }
};

//==============================================================================
TEST_F (LookAndFeelAdapters, MenusWithATickColumnAreWiderByTheColumnAndTickInsideIt)
{
    overBothBases<TickAndIconLAF> ([] (auto& laf)
    {
        int standardWidth = 0, standardHeight = 0, width = 0, height = 0;
        // The qualified call goes past the adapter's override to the toolkit's own measurement, so
        // the difference in width is the tick column alone.
        laf.juce::LookAndFeel_V2::getIdealPopupMenuItemSize ("Reverb", false, 20, standardWidth, standardHeight);
        laf.getIdealPopupMenuItemSize ("Reverb", false, 20, width, height);
        ASSERT_EQ (height, 20);
        EXPECT_EQ (width - standardWidth, 25);

        // A 20-pixel item: the column is 25 pixels; the tick sits inside it, the text after it.
        auto drawItem = [&] (bool ticked)
        {
            const juce::Colour text (juce::Colours::white);
            return PixelProbe (200, 20).paint ([&] (juce::Graphics& g)
            {
                laf.drawPopupMenuItem (g, { 0, 0, 200, 20 }, false, true, false, ticked, false, "Reverb", {}, nullptr, &text);
            });
        };

        auto ticked = drawItem (true), unticked = drawItem (false);
        // The counts ask for more than 10 pixels rather than an exact number, so the shape of the
        // tick and the smoothing of the text are left free.
        EXPECT_GT (ticked.countChangedPixels ({ 2, 0, 21, 20 }), 10) << "the tick";
        EXPECT_EQ (unticked.countChangedPixels ({ 0, 0, 25, 20 }), 0) << "nothing in the column of an unticked item";
        EXPECT_GT (unticked.countChangedPixels ({ 25, 0, 80, 20 }), 10) << "the text after the column";
        // If the text moved or were cut when the item is ticked, the number of changed pixels from
        // x 25 on would differ.
        EXPECT_EQ (ticked.countChangedPixels ({ 25, 0, 175, 20 }), unticked.countChangedPixels ({ 25, 0, 175, 20 }))
            << "the same indent ticked or not";
    });
}

TEST_F (LookAndFeelAdapters, ThePluginMenuFontGrowsWithTheDisplayFromElevenAndAHalf)
{
    struct Case { int userAreaHeight; float height; };
    // 11.5 is a floor: a height of 700 is already held to it, and so are zero and a negative
    // height.
    const Case cases[] = { { 1050, 15.38f }, { 700, 11.5f }, { 0, 11.5f }, { -20, 11.5f } };

    for (auto& c : cases)
        EXPECT_NEAR (getFilterMenuFontHeight (c.userAreaHeight), c.height, 0.01f) << c.userAreaHeight;

    overBothBases<FilterMenuLookAndFeel> ([] (auto& laf)
    {
        // Only the floor is checked here, because the real height depends on the display the tests
        // run on.
        EXPECT_GE (laf.getPopupMenuFont().getHeight(), 11.5f);
        EXPECT_FLOAT_EQ (laf.getPopupMenuFont().getExtraKerningFactor(), 0.05f);
    });
}

TEST_F (LookAndFeelAdapters, TreeMarkersPointRightClosedAndDownOpenInAColourTheRowReads)
{
    overBothBases<TreeviewLookAndFeel> ([] (auto& laf)
    {
        auto drawMarker = [&] (juce::Colour row, bool open, bool over)
        {
            return PixelProbe (30, 30).paint ([&] (juce::Graphics& g)
            {
                laf.drawTreeviewPlusMinusBox (g, { 0.0f, 0.0f, 30.0f, 30.0f }, row, open, over);
            });
        };

        // The target is 26 x 10 (x 2..28, y 10..20); the triangle fits it as a 10-pixel square
        // centred at x 15. Closed: the right tip at mid height, nothing at its right corners.
        auto closed = drawMarker ({}, false, true);
        EXPECT_FALSE (closed.isUntouchedAt (11, 15));
        EXPECT_TRUE (closed.isUntouchedAt (19, 11));
        EXPECT_FALSE (closed.isUntouchedAt (11, 11));

        // Open: pointing down, the top edge full, the bottom corners empty.
        auto open = drawMarker ({}, true, true);
        EXPECT_FALSE (open.isUntouchedAt (18, 11));
        EXPECT_TRUE (open.isUntouchedAt (11, 19));

        // Over white or transparent rows in textColour; over others contrasting at 0.9; 0.75 unless hovered.
        const auto marker = [] (const PixelProbe& p) { return p.getPixel (11, 15); };
        EXPECT_TRUE (drawMarker (juce::Colours::white, false, true).hasColourAt (11, 15, textColour, 3));
        EXPECT_NEAR (marker (drawMarker ({}, false, false)).getAlpha(), textColour.withMultipliedAlpha (0.75f).getAlpha(), 2);
        // The contrasting colour goes by brightness: black rows get white, and yellow, though
        // saturated, is bright enough to get black.
        EXPECT_TRUE (drawMarker (juce::Colours::black, false, true).hasColourAt (11, 15, juce::Colours::white.withAlpha (0.9f), 3));
        EXPECT_TRUE (drawMarker (juce::Colours::yellow, false, true).hasColourAt (11, 15, juce::Colours::black.withAlpha (0.9f), 3));
    });
}

TEST_F (LookAndFeelAdapters, NumberBoxLabelsGlowAtHalfAlphaWhenDisabledAndDrawNothingWhileEdited)
{
    overBothBases<NumberCompLookAndFeel> ([] (auto& laf)
    {
        EXPECT_EQ (laf.findColour (juce::Label::textColourId), glow) << "the adapter's colours replaced the base's";
        EXPECT_TRUE (laf.findColour (juce::Slider::textBoxOutlineColourId).isTransparent());

        juce::Component parent;
        parent.setSize (120, 20);
        // The row of eights gives strokes with fully covered pixels, so the strongest alpha found
        // is that of the text colour itself.
        juce::Label label ({}, "8888888");
        parent.addAndMakeVisible (label);
        label.setBounds (0, 0, 120, 20);
        label.setEditable (true);

        // Smoothed glyph edges have any alpha up to the text's own, so the maximum over the whole
        // image is taken. With nothing drawn it stays 0.
        auto brightest = [&]
        {
            auto probe = PixelProbe (120, 20).paint ([&] (juce::Graphics& g) { laf.drawLabel (g, label); });
            int alpha = 0;

            for (int x = 0; x < 120; ++x)
                for (int y = 0; y < 20; ++y)
                    alpha = juce::jmax (alpha, (int) probe.getPixel (x, y).getAlpha());

            return alpha;
        };

        EXPECT_EQ (brightest(), 255);
        label.setEnabled (false);
        // Half of 255 may round to 127 or 128 on its way through the drawing, hence the tolerance.
        EXPECT_NEAR (brightest(), 128, 2);

        label.setEnabled (true);
        // While the editor is open it shows the text itself, so drawLabel has to draw none or the
        // text would appear twice.
        label.showEditor();
        ASSERT_TRUE (label.isBeingEdited());
        EXPECT_EQ (brightest(), 0);
        // true throws the editor's content away, so the label ends as it began.
        label.hideEditor (true);
    });
}

TEST_F (LookAndFeelAdapters, APluginWindowsTitleStopsFivePixelsBeforeATitleBarButton)
{
    juce::Component window, button, leftButton, hidden;
    window.setSize (400, 30);
    // addChildComponent doesn't make the children visible, so the title area has to go by their
    // bounds and not by whether they show.
    window.addChildComponent (button);
    window.addChildComponent (leftButton);
    window.addChildComponent (hidden);
    button.setBounds (300, 4, 20, 20);
    leftButton.setBounds (10, 4, 20, 20);
    // An empty child covers nothing.

    using Laf = PluginWindowLookAndFeel<DarkLookAndFeel>;
    // The left button ends at 30, so the title starts at 35. The right one starts at 300, so the
    // title ends at 295, which leaves a width of 260.
    EXPECT_EQ (Laf::getTitleAreaClearOfButtons (window, { 20, 0, 360, 30 }), juce::Rectangle<int> (35, 0, 260, 30));
    // This title runs from 100 to 250, more than five pixels from either button.
    EXPECT_EQ (Laf::getTitleAreaClearOfButtons (window, { 100, 0, 150, 30 }), juce::Rectangle<int> (100, 0, 150, 30))
        << "a title clear of the buttons keeps its area";
}

TEST_F (LookAndFeelAdapters, TableHeadersLeaveAnEightPixelStripAtTheBottom)
{
    overBothBases<TableListBoxHeaderLookAndFeel> ([] (auto& laf)
    {
        juce::TableHeaderComponent header;
        header.addColumn ("Name", 1, 100);
        header.addColumn ("Format", 2, 100);
        header.setSize (200, 28);

        auto probe = PixelProbe (200, 28).paint ([&] (juce::Graphics& g)
        {
            // The background goes first, as the column is painted over it. Both must keep off the
            // strip, which starts at 28 - 8 = 20.
            laf.drawTableHeaderBackground (g, header);
            laf.drawTableHeaderColumn (g, header, "Name", 1, 100, 28, true, false, 0);
        });

        EXPECT_FALSE (probe.isUntouchedAt (99, 10)) << "the column separator";
        // Row 19 is the last one above the strip, so the fill has to reach right down to it.
        EXPECT_FALSE (probe.isUntouchedAt (50, 19)) << "the hovered column's fill above the strip";
        EXPECT_EQ (probe.countChangedPixels ({ 0, 20, 200, 8 }), 0) << "the strip";
    });
}

} // namespace fervaline_test
