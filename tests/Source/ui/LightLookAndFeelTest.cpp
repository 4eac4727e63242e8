/*
 * Draws single parts of LightLookAndFeel into small PixelProbe images and reads pixels back. Most
 * checks compare pixels with each other rather than with fixed colours, so they hold the relation,
 * such as darker when pressed, and not the exact shade. The fixture puts the light scheme and full
 * detail in force for each test; both are shared state, which is why SetUp sets them afresh and
 * TearDown restores the default scheme.
 */
#include "PixelProbe.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/LightLookAndFeel.h"
#include "ui/RenderingHelpers.h"

namespace fervaline_test
{

/** The light look-and-feel under the light scheme, at full detail. */
class LightLookAndFeelDrawing  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // indexOf gives -1 for an unknown name, so the ASSERT stops the fixture before the index
        // is used.
        const auto index = getColourSchemeNames().indexOf ("Light Scheme");
        ASSERT_GE (index, 0);
        applyColourScheme (getBuiltInColourSchemes()[index]);
        // The flag is static and shared by all look-and-feels, so an earlier test may have left it
        // on.
        FervalineLookAndFeel::renderLowDetail = false;
    }

    void TearDown() override
    {
        applyColourScheme (ColourScheme());
    }

    static float brightness (juce::Colour c)    { return getPerceivedBrightness (c); }

    // Built with the fixture, before SetUp applies the light scheme, so what it draws has to
    // follow a scheme change made after its construction.
    LightLookAndFeel lookAndFeel;
};

//==============================================================================
TEST_F (LightLookAndFeelDrawing, ButtonTextIsWhiteOnTheDarkStylesAndTheTextColourOnTheOthers)
{
    struct Case { int style; bool isOn; juce::Colour expected; };
    // Being on outranks the style: style 2 is white when off but takes containerBackground when
    // on, as style 1 does.
    const Case cases[] =
    {
        { 0, false, juce::Colours::white },
        { 1, false, textColour },
        { 2, false, juce::Colours::white },
        { 3, false, textColour },
        { 1, true,  containerBackground },
        { 2, true,  containerBackground },
    };

    for (auto& c : cases)
        EXPECT_EQ (lookAndFeel.getButtonTextColour (c.style, c.isOn), c.expected) << "style " << c.style << (c.isOn ? " on" : " off");
}

TEST_F (LightLookAndFeelDrawing, APlainButtonDarkensWhenHoveredAndMoreWhenPressed)
{
    auto centreOf = [&] (bool over, bool down)
    {
        return PixelProbe (60, 24, containerBackground).paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawPlainButtonBackground (g, { 60, 24 }, over, down);
        }).getPixel (30, 12);
    };

    // The pressed state is drawn with over set too, since the pointer is on a button while it is
    // pressed.
    const auto rest = centreOf (false, false), hovered = centreOf (true, false), pressed = centreOf (true, true);
    EXPECT_LT (brightness (hovered), brightness (rest));
    EXPECT_LT (brightness (pressed), brightness (hovered));
}

TEST_F (LightLookAndFeelDrawing, AnAlmostClearColourDrawsThePaleButtonWithItsHighlightAndAnyOtherTheColourFlat)
{
    // Alpha 0x19 is 25/255 = 0.098 and 0x1A is 26/255 = 0.102, so the two draws below are one step
    // apart on either side of the 0.1 limit.
    auto draw = [&] (juce::uint8 alpha)
    {
        return PixelProbe (60, 24, containerBackground).paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawColouredButtonBackground (g, { 60, 24 }, false, false, juce::Colours::red.withAlpha (alpha));
        });
    };

    // 0x19 is below 0.1: the pale default, its bright top line above a duller middle, no red.
    auto pale = draw (0x19);
    EXPECT_GT (brightness (pale.getPixel (30, 1)), brightness (pale.getPixel (30, 12)) + 0.02f);
    // Red painted at this alpha would lift the red component about 25 above the green. The slack
    // of 3 allows for a background that isn't quite neutral.
    EXPECT_LE (pale.getPixel (30, 12).getRed(), pale.getPixel (30, 12).getGreen() + 3);

    // 0x1A is not: the red, inset by a pixel, the same at its top as in its middle.
    auto coloured = draw (0x1A);
    EXPECT_TRUE (coloured.hasColourAt (30, 2, coloured.getPixel (30, 12), 2));
    EXPECT_GT (coloured.getPixel (30, 12).getRed(), coloured.getPixel (30, 12).getGreen());
    // Row 0 still shows the ground, which proves the one-pixel inset.
    EXPECT_TRUE (coloured.isUntouchedAt (30, 0));
}

TEST_F (LightLookAndFeelDrawing, APanBarAtMostTenPixelsTallShowsItsSpanFromTheCentre)
{
    // Panned right: the span runs from the centre (x 50) to the line; left of the centre stays
    // the inset box. At 11 pixels the two sides look the same.
    auto draw = [&] (int height)
    {
        return PixelProbe (100, height, containerBackground).paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawPanBar (g, { 100, height }, 0.9f);
        });
    };

    auto low = draw (10);
    // x 65 and x 35 mirror each other about the centre at 50, so they would match on a bar that
    // shows no span.
    EXPECT_FALSE (low.hasColourAt (65, 5, low.getPixel (35, 5), 2)) << "the span";
    // Both points lie inside the span, 30 and 10 pixels from the centre. A flat fill would make
    // them equal.
    EXPECT_FALSE (low.hasColourAt (80, 5, low.getPixel (60, 5), 1)) << "its gradient grows towards the edge";

    auto tall = draw (11);
    EXPECT_TRUE (tall.hasColourAt (65, 5, tall.getPixel (35, 5), 2));
}

TEST_F (LightLookAndFeelDrawing, LampsShowTheirColourOnlyDimmedWhenOff)
{
    // A mute lamp: on in the full colour, off at 0.3 of it: the red component tells.
    juce::Path shape, edge;
    shape.addRoundedRectangle (2.0f, 2.0f, 16.0f, 16.0f, 2.0f);
    // The stroke is turned into a path of its own, so the outline can be filled like the shape.
    juce::PathStrokeType (1.0f).createStrokedPath (edge, shape);

    auto draw = [&] (bool isOn)
    {
        return PixelProbe (20, 20, juce::Colours::white).paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawMuteSoloIndicator (g, { 2.0f, 2.0f, 16.0f, 16.0f }, shape, edge, juce::Colours::red, isOn);
        });
    };

    auto on = draw (true), off = draw (false);
    EXPECT_GT (on.getPixel (10, 10).getRed() - on.getPixel (10, 10).getGreen(), 150);
    // Red at 0.3 over the white ground keeps red at 255 and leaves green near 178, a difference of
    // about 77. The limits of 40 and 110 leave room around that and keep clear of both no colour
    // and full colour.
    EXPECT_LT (off.getPixel (10, 10).getRed() - off.getPixel (10, 10).getGreen(), 110);
    EXPECT_GT (off.getPixel (10, 10).getRed() - off.getPixel (10, 10).getGreen(), 40);
}

TEST_F (LightLookAndFeelDrawing, EmptyAndDegenerateAreasDrawNothing)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    auto probe = PixelProbe (20, 20).paint ([&] (juce::Graphics& g)
    {
        // An empty area, a negative width and a zero height. The last two lie inside the 20 x 20
        // image, so a stray edge line would be counted.
        for (auto area : { juce::Rectangle<int>(), juce::Rectangle<int> (5, 5, -3, 4), juce::Rectangle<int> (5, 5, 2, 0) })
        {
            lookAndFeel.drawPanelBox (g, area);
            lookAndFeel.drawInsetBox (g, area, true, true);
            lookAndFeel.drawListRowBox (g, area, juce::Colours::white);
            lookAndFeel.drawTrackHeaderBackground (g, area, juce::Colours::red);
            lookAndFeel.drawPlainButtonBackground (g, area, true, true);
            lookAndFeel.drawColouredButtonBackground (g, area, false, false, juce::Colours::transparentBlack);
            lookAndFeel.drawClipBody (g, area.toFloat(), juce::Colours::white);
            lookAndFeel.drawTrackItemBoxOutline (g, area, false, false);
        }

        lookAndFeel.drawIndicator (g, {}, {}, {}, juce::Colours::red, true);
    });

    // One count covers all the calls above, so a failure tells that something was drawn but not
    // which call drew it.
    EXPECT_EQ (probe.countChangedPixels(), 0);
}

} // namespace fervaline_test
