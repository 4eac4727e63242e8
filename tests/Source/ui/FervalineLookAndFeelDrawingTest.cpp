/*
 * Draws parts of the dark look-and-feel into off-screen images and checks the pixels that result:
 * alpha, colour, places left untouched and colour changes along a row. A typical test wraps one
 * drawing call in a lambda that builds a fresh probe, paints through it and returns it for
 * inspection, so states such as resting and hovered can be compared side by side. Three tests
 * instead demand pixel equality with the toolkit's own rendering and add a control that must
 * differ, which shows that the comparison can fail. The static low-detail flag is shared by the
 * whole process, so the fixture resets it before and after its tests.
 */
#include "PixelProbe.h"
#include "support/ComponentTestHelpers.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/RenderingHelpers.h"

namespace fervaline_test
{

namespace
{
    // Over this ground translucent drawing blends into an opaque colour, so those tests compare
    // colours. Probes made without a ground start out transparent, which lets a test read the
    // alpha of the drawing itself.
    const juce::Colour opaqueGround { 0xFF131624 };
}

//==============================================================================
/** A dark look-and-feel under the default scheme at full detail; afterwards full detail again. */
class LookAndFeelDrawing  : public ::testing::Test
{
protected:
    // The fixture's members are constructed before this runs, so anything the look-and-feel's
    // constructor reads from the current scheme is read before the default scheme is applied here.
    void SetUp() override
    {
        applyColourScheme (ColourScheme());
        FervalineLookAndFeel::renderLowDetail = false;
    }

    void TearDown() override
    {
        // Needed because a test may end with the flag still set, as the open-sides test does;
        // being static, it would carry over into whichever test runs next. TearDown also runs
        // after failed expectations.
        FervalineLookAndFeel::renderLowDetail = false;
    }

    // The framework builds a new fixture for each test, so this object starts fresh every time,
    // while within one test the same object serves all the draws. The repeated-area case of the
    // gradient outline test relies on that.
    DarkLookAndFeel lookAndFeel;
};

//==============================================================================
TEST (PixelProbe, ReportsWhatWasPaintedAndFailsWhenItWasNot)
{
    PixelProbe probe (10, 10);
    probe.paint ([] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::red);
        g.fillRect (2, 2, 3, 3);
    });

    // The square covers columns and rows 2 to 4, so (5, 5) is the first diagonal pixel outside it.
    // It has 3 x 3 = 9 pixels, of which the region { 0, 0, 3, 3 } shares just (2, 2). Row 3 goes
    // ground, red, ground, which is two changes; the range 0 to 4 stops inside the red and sees
    // one.
    EXPECT_TRUE (probe.hasColourAt (3, 3, juce::Colours::red));
    EXPECT_FALSE (probe.hasColourAt (7, 7, juce::Colours::red));
    EXPECT_FALSE (probe.isUntouchedAt (2, 2));
    EXPECT_TRUE (probe.isUntouchedAt (5, 5));
    EXPECT_EQ (probe.countChangedPixels(), 9);
    EXPECT_EQ (probe.countChangedPixels ({ 0, 0, 3, 3 }), 1);
    EXPECT_EQ (probe.countColourChangesAlongRow (3), 2);
    EXPECT_EQ (probe.countColourChangesAlongRow (3, { 0, 4 }), 1);

    // At scale 2 the painter still works in points while the probe is read in device pixels:
    // points 2 to 5 become pixels 4 to 9, so (9, 9) is the last red one and (10, 10) is bare.
    PixelProbe dense (10, 10, {}, 2.0f);
    dense.paint ([] (juce::Graphics& g) { g.setColour (juce::Colours::red); g.fillRect (2, 2, 3, 3); });
    EXPECT_TRUE (dense.hasColourAt (9, 9, juce::Colours::red));
    EXPECT_TRUE (dense.isUntouchedAt (10, 10));
    EXPECT_EQ (dense.getImage().getWidth(), 20);
}

//==============================================================================
TEST_F (LookAndFeelDrawing, AScrollbarThumbBrightensWhenTheMouseIsOverItButNotItsRim)
{
    juce::ScrollBar bar (true);

    // The thumb starts at 10 on a 100 pixel track, so a size of 80 spans rows 10 to 90 and row 50
    // is well away from both of its ends.
    auto drawThumb = [&] (int thumbSize, bool isMouseOver, bool isMouseDown)
    {
        return PixelProbe (20, 100).paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawScrollbar (g, bar, 0, 0, 20, 100, true, 10, thumbSize, isMouseOver, isMouseDown);
        });
    };

    // A thumb of size 0 must leave the track bare as well, not just omit the body.
    EXPECT_EQ (drawThumb (0, false, false).countChangedPixels(), 0);

    auto resting = drawThumb (80, false, false);
    auto hovered = drawThumb (80, true, false);
    auto pressed = drawThumb (80, false, true);

    // On the transparent ground these are the body's own alphas: about 16% of 255 at rest and 32%
    // when hovered or pressed. Pressing brightens even without the mouse-over flag, and by the
    // same amount. The tolerance of 1 absorbs rounding.
    EXPECT_NEAR (resting.getPixel (10, 50).getAlpha(), 41, 1);
    EXPECT_NEAR (hovered.getPixel (10, 50).getAlpha(), 82, 1);
    EXPECT_NEAR (pressed.getPixel (10, 50).getAlpha(), 82, 1);

    // The dark rim just outside the body is the same in both states.
    EXPECT_FALSE (resting.isUntouchedAt (5, 50));
    EXPECT_TRUE (hovered.hasColourAt (5, 50, resting.getPixel (5, 50), 1));

    // Nothing outside the track's inset.
    EXPECT_TRUE (resting.isUntouchedAt (2, 50));
    EXPECT_TRUE (resting.isUntouchedAt (10, 5));
}

TEST_F (LookAndFeelDrawing, AProgressBarOutsideZeroToOneShowsMovingStripes)
{
    auto drawProgress = [&] (double progress)
    {
        // The progress bar component keeps a reference to this variable, so it has to be declared
        // first and outlive the bar. The value being drawn is passed to the drawing call
        // separately.
        double value = progress;
        juce::ProgressBar bar (value);
        return PixelProbe (200, 20, opaqueGround).paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawProgressBar (g, bar, 200, 20, progress, {});
        });
    };

    // Leaves out four pixels at either end, so that the edges of the bar's frame are not counted
    // as colour changes.
    const juce::Range<int> inside { 4, 196 };

    // A plain half-filled bar has one boundary between fill and rest. Two changes are allowed
    // because a blended pixel on that boundary differs from both of its neighbours. Columns 50 and
    // 150 lie on opposite sides of it.
    auto half = drawProgress (0.5);
    EXPECT_LE (half.countColourChangesAlongRow (10, inside), 2);
    EXPECT_FALSE (half.hasColourAt (50, 10, half.getPixel (150, 10), 3));

    // Exactly 1.0 already counts as outside, so the plain bar covers values from 0 up to but not
    // including 1. Ten changes is far above the two a plain bar may show, so stripes cannot be
    // mistaken for a single edge.
    EXPECT_GE (drawProgress (1.0).countColourChangesAlongRow (10, inside), 10);
    EXPECT_GE (drawProgress (-0.1).countColourChangesAlongRow (10, inside), 10);

    // Zero belongs to the plain bar: no fill, hence one even colour across the row and no stripes.
    auto none = drawProgress (0.0);
    EXPECT_EQ (none.countColourChangesAlongRow (10, inside), 0);
}

TEST_F (LookAndFeelDrawing, ATransparentButtonShowsOnlyItsHoverAndPressTintWithoutAnOutline)
{
    auto drawBorderless = [&] (bool isMouseOver, bool isMouseDown)
    {
        return PixelProbe (40, 20).paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawBorderlessButtonBackground (g, { 40, 20 }, isMouseOver, isMouseDown);
        });
    };

    // With neither state set nothing at all may be painted, so whatever lies behind the button
    // shows through unchanged.
    EXPECT_EQ (drawBorderless (false, false).countChangedPixels(), 0);

    auto hovered = drawBorderless (true, false);
    // A single tint over transparent pixels keeps exactly its own alpha. The expected value goes
    // through the same conversion to 8 bits as the drawn one, so no tolerance is needed; a second
    // layer underneath would raise the alpha.
    EXPECT_EQ (hovered.getPixel (20, 10).getAlpha(), light.withAlpha (0.08f).getAlpha());
    EXPECT_TRUE (hovered.isUntouchedAt (0, 10));
    EXPECT_TRUE (hovered.isUntouchedAt (20, 0));

    // Both flags are set here, yet the alpha is that of 0.12 alone and not of 0.08 with 0.12 on
    // top: the press tint replaces the hover tint.
    auto pressed = drawBorderless (true, true);
    EXPECT_EQ (pressed.getPixel (20, 10).getAlpha(), light.withAlpha (0.12f).getAlpha());
    EXPECT_TRUE (pressed.isUntouchedAt (0, 10));

    // An opaque base does get the dark outline in the outermost pixels.
    auto plain = PixelProbe (40, 20).paint ([&] (juce::Graphics& g)
    {
        // The centre must still read as the red base although a faint light tint is passed as
        // well.
        drawButtonShape (g, false, { 40, 20 }, false, juce::Colours::red, light.withAlpha (0.04f));
    });
    EXPECT_FALSE (plain.isUntouchedAt (0, 10));
    EXPECT_TRUE (plain.hasColourAt (20, 10, juce::Colours::red));
}

TEST_F (LookAndFeelDrawing, AGradientOutlineNeedsMoreThanFiftyPixelsOfHeight)
{
    // The image is taller than each outline drawn here, so an empty result comes from the height
    // limit and not from drawing outside the image.
    auto drawOutline = [&] (float height)
    {
        return PixelProbe (30, 60).paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawGradientOutline (g, { 0.0f, 0.0f, 30.0f, height }, juce::Colours::red, 0.1f, 0.6f);
        });
    };

    EXPECT_EQ (drawOutline (50.0f).countChangedPixels(), 0);

    // The last two arguments are the bottom and the top alpha, in that order. The one pixel line
    // runs 1 to 2 pixels inside the area, so at height 51 it occupies row 1 at the top and row 49
    // at the bottom, the two rows compared here.
    auto tall = drawOutline (51.0f);
    EXPECT_GT (tall.countChangedPixels(), 0);
    EXPECT_GT (tall.getPixel (15, 1).getAlpha(), tall.getPixel (15, 49).getAlpha());

    // Width has a limit too: 5 pixels gives nothing even at a sufficient height, while the 6 by 51
    // case of the next test must be drawn.
    auto narrow = PixelProbe (30, 60).paint ([&] (juce::Graphics& g)
    {
        lookAndFeel.drawGradientOutline (g, { 0.0f, 0.0f, 5.0f, 60.0f }, juce::Colours::red, 0.1f, 0.6f);
    });
    EXPECT_EQ (narrow.countChangedPixels(), 0);
}

// The gradient outline fills a path kept per area instead of stroking a new one: the pixels must
// be the toolkit's own rounded-rectangle stroke under the same fill, at fractional places and
// sizes, on dense displays, and for an area drawn again (the kept path) after others.
TEST_F (LookAndFeelDrawing, AGradientOutlineShowsWhatTheToolkitsStrokeShows)
{
    struct Case { juce::Rectangle<float> area; float scale; };
    // The 6 by 51 area is the narrowest and lowest that must still be drawn. The last case repeats
    // the first after the same area has been drawn at scale 1.5, so a kept path is checked on
    // reuse and after a change of scale.
    const Case cases[] = { { { 0.0f, 0.0f, 33.0f, 200.0f }, 1.0f }, { { 3.5f, 1.25f, 40.75f, 120.0f }, 1.0f },
                           { { 0.0f, 0.0f, 6.0f, 51.0f }, 1.0f },    { { 2.0f, 0.0f, 33.0f, 90.0f }, 2.0f },
                           { { 0.0f, 0.0f, 33.0f, 200.0f }, 1.5f },  { { 0.0f, 0.0f, 33.0f, 200.0f }, 1.0f } };
    const auto colour = juce::Colour (0xff4c88ff);

    // Counts exact mismatches with no tolerance. The loops run over the size of the first image,
    // so both should have the same size, as the probes below do.
    auto countDifferent = [] (const PixelProbe& a, const PixelProbe& b)
    {
        int n = 0;

        for (int y = 0; y < a.getImage().getHeight(); ++y)
            for (int x = 0; x < a.getImage().getWidth(); ++x)
                n += a.getImage().getPixelAt (x, y) != b.getImage().getPixelAt (x, y) ? 1 : 0;

        return n;
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString() + " at scale " + juce::String (c.scale));
        auto kept = PixelProbe (50, 210, opaqueGround, c.scale).paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawGradientOutline (g, c.area, colour, 0.1f, 0.6f);
        });

        auto stroked = [&] (juce::Rectangle<float> area)
        {
            return PixelProbe (50, 210, opaqueGround, c.scale).paint ([&] (juce::Graphics& g)
            {
                g.setGradientFill (juce::ColourGradient::vertical (colour.withAlpha (0.6f), c.area.getY(),
                                                                   colour.withAlpha (0.1f), c.area.getBottom()));
                g.drawRoundedRectangle (area.reduced (1.5f), 2.0f, 1.0f);
            });
        };

        // Without this check two blank images would count as a match.
        EXPECT_GT (kept.countChangedPixels(), 0);
        EXPECT_EQ (countDifferent (kept, stroked (c.area)), 0);

        // Control: the comparison sees an outline a quarter of a pixel to the side.
        EXPECT_GT (countDifferent (kept, stroked (c.area.translated (0.25f, 0.0f))), 0);
    }
}

// Clip bodies fill their rounded rectangles in bands: the pixels must be the toolkit's own
// rounded-rectangle fill under the same fill, over a backdrop of varied pixels, in both image
// formats, at places and origins of all kinds, with fractional areas and scales left to the toolkit.
TEST_F (LookAndFeelDrawing, ARoundedRectangleFilledInBandsShowsWhatTheToolkitsFillShows)
{
    struct Case { juce::Rectangle<float> area; float corner, scale; juce::Point<int> origin; };
    // Apart from ordinary bodies these include areas 1, 2 and 3 pixels wide, too narrow for two
    // corners of 2, and one of 40 by 4 whose corners leave no straight part between them.
    // Fractional corner sizes and uneven origins are covered too.
    std::vector<Case> cases = {
        { { 1.0f, 1.0f, 31.0f, 198.0f }, 2.0f, 1.0f, {} },          { { 0.0f, 3.0f, 33.0f, 5.0f }, 2.0f, 1.0f, {} },
        { { 5.0f, 7.0f, 2.0f, 40.0f }, 2.0f, 1.0f, { 3, 11 } },     { { 2.0f, 2.0f, 20.0f, 60.0f }, 2.5f, 1.0f, { 0, 7 } },
        { { 0.0f, 0.0f, 40.0f, 100.0f }, 4.0f, 1.0f, { 9, 101 } },  { { 0.0f, 0.0f, 40.0f, 4.0f }, 2.0f, 1.0f, {} },
        { { 3.5f, 1.25f, 20.75f, 90.0f }, 2.0f, 1.0f, {} },         { { 1.0f, 1.0f, 31.0f, 100.0f }, 2.0f, 1.5f, {} },
        { { 4.0f, 3.0f, 17.0f, 33.0f }, 1.5f, 1.0f, { 1, 5 } },     { { 4.0f, 3.0f, 17.0f, 33.0f }, 3.25f, 1.0f, { 0, 13 } },
        { { 4.0f, 3.0f, 1.0f, 33.0f }, 2.0f, 1.0f, { 1, 5 } },      { { 4.0f, 3.0f, 3.0f, 33.0f }, 2.0f, 1.0f, { 0, 13 } },
        { { 4.0f, 3.0f, 5.0f, 33.0f }, 2.0f, 1.0f, { 0, 2 } },
    };

    // Bodies of every kind of size and place with the clips' own corners.
    juce::Random random (197);

    // The ranges keep each body inside the 64 by 320 image: at most 4 + 7 + 50 = 61 across and 59
    // + 7 + 250 = 316 down. The smallest side is 6, just enough for the control with corner 3 to
    // run on all of these.
    for (int i = 0; i < 40; ++i)
        cases.push_back ({ juce::Rectangle<int> (random.nextInt (8), random.nextInt (8), 6 + random.nextInt (45), 6 + random.nextInt (245)).toFloat(),
                           2.0f, 1.0f, { random.nextInt (5), random.nextInt (60) } });

    struct Fill { const char* name; std::function<void (juce::Graphics&, juce::Rectangle<float>)> set; };
    const auto colour = juce::Colour (0xff4c88ff);
    // One fill varies by row, one by column and one not at all. All are translucent, so bands that
    // overlap or leave a gap show up: covering a pixel twice at 0.45 would give about 0.70.
    const Fill fills[] = {
        { "vertical gradient", [&] (juce::Graphics& g, juce::Rectangle<float> r)
          { g.setGradientFill (juce::ColourGradient::vertical (colour.withAlpha (0.6f), r.getY(), colour.withAlpha (0.2f), r.getBottom())); } },
        { "horizontal gradient", [&] (juce::Graphics& g, juce::Rectangle<float> r)
          { g.setGradientFill (juce::ColourGradient::horizontal (colour.withAlpha (0.8f), r.getX(), juce::Colours::red.withAlpha (0.3f), r.getRight())); } },
        { "translucent colour", [&] (juce::Graphics& g, juce::Rectangle<float>) { g.setColour (colour.withAlpha (0.45f)); } },
    };

    auto paint = [] (juce::Image::PixelFormat format, float scale, juce::Point<int> origin, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (format, 64, 320, true);
        juce::Graphics g (image);

        // Gives the pixels varied colours that are the same on each call, so any two results start
        // from an identical backdrop. The unsigned product wraps around, its upper 24 bits become
        // the colour, and the alpha is forced to 255 so that both formats begin opaque.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000 | (juce::uint32) ((x * 37 + y * 101) * 2654435761u >> 8))));

        // The origin is set after the scale and is therefore measured in scaled units. Cases with
        // a scale other than 1 leave the origin at zero, so the order has no effect on them.
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin (origin);
        draw (g);
        return image;
    };

    for (auto& c : cases)
        for (auto& f : fills)
            for (auto format : { juce::Image::RGB, juce::Image::ARGB })
            {
                SCOPED_TRACE (c.area.toString() + " corner " + juce::String (c.corner) + " scale " + juce::String (c.scale)
                              + " " + f.name + (format == juce::Image::RGB ? " RGB" : " ARGB"));

                // Backdrop, transform and fill are the same for both variants; the call that fills
                // the shape is the sole difference, so a differing pixel points to the bands.
                auto drawn = [&] (bool banded, float corner)
                {
                    return paint (format, c.scale, c.origin, [&] (juce::Graphics& g)
                    {
                        f.set (g, c.area);

                        if (banded)
                            fillRoundedRectangleByBands (g, c.area, corner);
                        else
                            g.fillRoundedRectangle (c.area, corner);
                    });
                };

                const auto banded = drawn (true, c.corner);
                EXPECT_EQ (countDifferingPixels (banded, drawn (false, c.corner)), 0);

                // Control: the comparison sees the corners of another size (where the area has room for them).
                if (juce::jmin (c.area.getWidth(), c.area.getHeight()) >= 2.0f * (c.corner + 1.0f))
                {
                    EXPECT_GT (countDifferingPixels (banded, drawn (false, c.corner + 1.0f)), 0);
                }
            }
}

// Clip frames fill their kept outline in bands: the pixels must be the toolkit's own rounded
// rectangle stroke, over varied pixels, in both image formats, at places, origins and clips of all kinds, with a
// scale left to the toolkit.
TEST_F (LookAndFeelDrawing, AClipFrameFilledInBandsShowsWhatTheWholeOutlinesFillShows)
{
    struct Case { juce::Rectangle<int> area; float scale; juce::Point<int> origin; juce::Rectangle<int> clip; };
    // Heights 7 and 6 sit on either side of the limit used by the control below. The clips cut the
    // frame in different ways: a column strip that misses both sides, two rows close to the top
    // edge, and a region around the lower left corner. An empty clip stands for no clipping.
    std::vector<Case> cases = {
        { { 0, 0, 33, 200 }, 1.0f, {}, {} },           { { 3, 2, 9, 40 }, 1.0f, { 5, 17 }, {} },
        { { 1, 1, 40, 7 }, 1.0f, {}, {} },              { { 1, 1, 40, 6 }, 1.0f, {}, {} },
        { { 2, 5, 30, 90 }, 1.5f, {}, {} },             { { 2, 5, 30, 90 }, 1.0f, {}, { 10, 0, 12, 300 } },
        { { 2, 5, 30, 90 }, 1.0f, {}, { 0, 6, 64, 2 } }, { { 2, 5, 30, 90 }, 1.0f, { 3, 1 }, { 0, 90, 20, 40 } },
    };

    juce::Random random (113);

    // Sides start at 4 because a frame 3 wide draws nothing, as the last test checks, and could
    // not match the toolkit. The largest case still fits the image: 4 + 7 + 53 = 64 across and 59
    // + 7 + 248 = 314 down.
    for (int i = 0; i < 40; ++i)
        cases.push_back ({ { random.nextInt (8), random.nextInt (8), 4 + random.nextInt (50), 4 + random.nextInt (245) },
                           1.0f, { random.nextInt (5), random.nextInt (60) }, {} });

    // Being translucent, the colour reveals pixels filled by two bands: 0.64 laid down twice would
    // come to about 0.87.
    const auto colour = dark.withAlpha (0.64f);

    for (auto& c : cases)
        for (auto format : { juce::Image::RGB, juce::Image::ARGB })
        {
            SCOPED_TRACE (c.area.toString() + " scale " + juce::String (c.scale) + " origin " + c.origin.toString()
                          + " clip " + c.clip.toString() + (format == juce::Image::RGB ? " RGB" : " ARGB"));

            enum class Way { frame, toolkit, shortBands };

            auto drawn = [&] (Way way)
            {
                juce::Image image (format, 64, 320, true);

                for (int y = 0; y < image.getHeight(); ++y)
                    for (int x = 0; x < image.getWidth(); ++x)
                        image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000 | (juce::uint32) ((x * 37 + y * 101) * 2654435761u >> 8))));

                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (c.scale));
                g.setOrigin (c.origin);

                // Applied after the origin, so the clip is in the same coordinates as the area.
                if (! c.clip.isEmpty())
                    g.reduceClipRegion (c.clip);

                g.setColour (colour);

                if (way == Way::frame)
                {
                    lookAndFeel.drawTrackItemBoxOutline (g, c.area, false, false);
                }
                else if (way == Way::toolkit)
                {
                    g.drawRoundedRectangle (c.area.toFloat().reduced (0.5f), 2.0f, 1.0f);
                }
                else
                {
                    // Builds the stroke's outline by hand to call the band filler directly with a
                    // band height of 1, less than the corner size of 2.
                    juce::Path shape, outline;
                    shape.addRoundedRectangle (c.area.toFloat().reduced (0.5f), 2.0f);
                    juce::PathStrokeType (1.0f).createStrokedPath (outline, shape, {}, c.scale);
                    fillRectangleOutlineByBands (g, outline, c.area, 1);
                }

                return image;
            };

            const auto whole = drawn (Way::toolkit);
            EXPECT_EQ (countDifferingPixels (drawn (Way::frame), whole), 0);

            // Control: bands too short for the corners draw them square.
            if (c.scale == 1.0f && c.clip.isEmpty() && c.area.getHeight() > 6)
            {
                EXPECT_GT (countDifferingPixels (drawn (Way::shortBands), whole), 0);
            }
        }
}

TEST_F (LookAndFeelDrawing, ClipFramesLeaveOutTheirOpenSidesOnlyInLowDetail)
{
    auto drawFrame = [&] (bool openLeft, bool openRight)
    {
        return PixelProbe (40, 20).paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawTrackItemBoxOutline (g, { 40, 20 }, openLeft, openRight);
        });
    };

    // At full detail the left edge is drawn even though that side is marked open.
    EXPECT_FALSE (drawFrame (true, true).isUntouchedAt (0, 10));

    // Stays set until the end of the test; TearDown restores it.
    FervalineLookAndFeel::renderLowDetail = true;

    auto openLeft = drawFrame (true, false);
    EXPECT_TRUE (openLeft.isUntouchedAt (0, 10));
    EXPECT_TRUE (openLeft.hasColourAt (39, 10, dark.withAlpha (0.64f), 2));
    // The top line starts at column 0 even with the left side open, and the corner pixel has the
    // full frame colour, so the low-detail frame is square.
    EXPECT_TRUE (openLeft.hasColourAt (0, 0, dark.withAlpha (0.64f), 2));
    EXPECT_TRUE (openLeft.isUntouchedAt (20, 10));

    auto closed = drawFrame (false, false);
    EXPECT_TRUE (closed.hasColourAt (0, 10, dark.withAlpha (0.64f), 2));

    auto openRight = drawFrame (false, true);
    EXPECT_TRUE (openRight.isUntouchedAt (39, 10));
    EXPECT_FALSE (openRight.isUntouchedAt (0, 10));
}

TEST_F (LookAndFeelDrawing, TheEditCursorKeepsAWholeDevicePixelOfShadowOnDenseDisplays)
{
    const auto lineColour = juce::Colours::red;

    auto dense = PixelProbe (12, 20, {}, 2.0f).paint ([&] (juce::Graphics& g)
    {
        lookAndFeel.drawEditCursor (g, { 5.0f, 0.0f, 5.0f, 20.0f }, lineColour);
    });

    // The shadow is sampled instead of being compared with a fixed shade, so the test demands that
    // it is visible, unlike the line and equal on both sides, whatever its strength.
    const auto shadow = dense.getPixel (11, 10);
    EXPECT_GT (shadow.getAlpha(), 0);
    EXPECT_FALSE (dense.hasColourAt (11, 10, lineColour, 3));

    // The area from 5 to 10 points is device pixels 10 to 19. They divide into one bare, two
    // shadow, four line, two shadow and one bare pixel; at the top, too, one device pixel stays
    // bare.
    for (int x : { 11, 12, 17, 18 })
        EXPECT_TRUE (dense.hasColourAt (x, 10, shadow, 1)) << x;

    for (int x : { 13, 14, 15, 16 })
        EXPECT_TRUE (dense.hasColourAt (x, 10, lineColour)) << x;

    EXPECT_TRUE (dense.isUntouchedAt (10, 10));
    EXPECT_TRUE (dense.isUntouchedAt (19, 10));
    EXPECT_TRUE (dense.isUntouchedAt (14, 0));
    EXPECT_FALSE (dense.isUntouchedAt (14, 1));

    // At one pixel per point the line is the middle three pixels.
    auto normal = PixelProbe (12, 20).paint ([&] (juce::Graphics& g)
    {
        lookAndFeel.drawEditCursor (g, { 5.0f, 0.0f, 5.0f, 20.0f }, lineColour);
    });

    for (int x : { 6, 7, 8 })
        EXPECT_TRUE (normal.hasColourAt (x, 10, lineColour)) << x;

    EXPECT_FALSE (normal.hasColourAt (5, 10, lineColour, 3));
    EXPECT_FALSE (normal.isUntouchedAt (5, 10));
}

TEST_F (LookAndFeelDrawing, APanBarDrawsItsLineAtThePanAndLabelsOnlyWhereTheyFit)
{
    auto drawPan = [&] (int width, float pan)
    {
        return PixelProbe (width, 20, opaqueGround).paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawPanBar (g, { width, 20 }, pan);
        });
    };

    auto wide = drawPan (100, 0.5f);
    // Taken away from the centre line as the colour of the bare inset; the other bars below are
    // measured against it as well.
    const auto insetColour = wide.getPixel (10, 5);

    // At pan 0.5 the line straddles the middle of the 100 pixels, so columns 49 and 50 must both
    // carry it in nearly the same colour. The wide tolerance of 10 keeps slight shading of the
    // inset from passing as a line.
    EXPECT_FALSE (wide.hasColourAt (49, 10, insetColour, 10));
    EXPECT_FALSE (wide.hasColourAt (50, 10, insetColour, 10));
    EXPECT_TRUE (wide.hasColourAt (49, 10, wide.getPixel (50, 10), 3));

    // Counts pixels that stand out from the inset in rows 4 to 15, which keeps the top and bottom
    // edges out of the count. The end column is exclusive.
    auto labelPixels = [&] (const PixelProbe& probe, juce::Range<int> xs)
    {
        int count = 0;

        for (int y = 4; y < 16; ++y)
            for (int x = xs.getStart(); x < xs.getEnd(); ++x)
                if (! probe.hasColourAt (x, y, insetColour, 3))
                    ++count;

        return count;
    };

    // The two ranges stop short of the centre line at 49 and 50, so whatever they count is not the
    // line.
    EXPECT_GT (labelPixels (wide, { 10, 44 }), 0);
    EXPECT_GT (labelPixels (wide, { 56, 90 }), 0);

    // Hard left, the area that held the left label is empty and something is drawn around the
    // middle instead.
    auto hardLeft = drawPan (100, 0.0f);
    EXPECT_EQ (labelPixels (hardLeft, { 10, 44 }), 0);
    EXPECT_GT (labelPixels (hardLeft, { 44, 60 }), 0);

    // At 20 pixels wide the columns on both sides of the line stay bare, while the line itself is
    // still drawn at column 10.
    auto narrow = drawPan (20, 0.5f);
    EXPECT_EQ (labelPixels (narrow, { 3, 8 }), 0);
    EXPECT_EQ (labelPixels (narrow, { 13, 17 }), 0);
    EXPECT_FALSE (narrow.hasColourAt (10, 10, insetColour, 10));
}

TEST_F (LookAndFeelDrawing, AVolumeBarAtZeroHasNoFillAndItsLineAtTheBottom)
{
    const juce::Rectangle<int> area { 20, 60 };

    auto drawVolume = [&] (float level)
    {
        return PixelProbe (20, 60, opaqueGround).paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawVolumeBar (g, area, level);
        });
    };

    // The bare inset box on the same ground serves as reference. Comparing at the same position in
    // both images keeps shading within the box from counting as part of the bar.
    auto inset = PixelProbe (20, 60, opaqueGround).paint ([&] (juce::Graphics& g)
    {
        lookAndFeel.drawInsetBox (g, area, true, true);
    });

    // At zero the line takes rows 56 and 57 of 60. Rows 30 and 54 match the bare inset, so there
    // is no fill above it.
    auto silent = drawVolume (0.0f);
    EXPECT_TRUE (silent.hasColourAt (10, 30, inset.getPixel (10, 30), 1));
    EXPECT_FALSE (silent.hasColourAt (10, 56, inset.getPixel (10, 56), 10));
    EXPECT_FALSE (silent.hasColourAt (10, 57, inset.getPixel (10, 57), 10));
    EXPECT_TRUE (silent.hasColourAt (10, 54, inset.getPixel (10, 54), 1));

    // At full level the fill reaches the middle, and the line is found at row 3, as far from the
    // top as row 56 is from the bottom.
    auto full = drawVolume (1.0f);
    EXPECT_FALSE (full.hasColourAt (10, 30, inset.getPixel (10, 30), 3));
    EXPECT_FALSE (full.hasColourAt (10, 3, inset.getPixel (10, 3), 10));
}

TEST_F (LookAndFeelDrawing, EmptyOrDegenerateInputsDrawNothing)
{
    const juce::Path emptyPath;
    const juce::Rectangle<int> empty;
    // The rectangle keeps its negative width and counts as empty, so this tests sizes below zero
    // as well as exactly zero.
    const juce::Rectangle<int> negative { 5, 5, -10, 10 };
    const juce::Rectangle<float> emptyF;
    juce::ScrollBar scrollBar (true);
    double progressValue = 0.5;
    juce::ProgressBar progressBar (progressValue);
    juce::ToggleButton toggle;
    auto& lf = lookAndFeel;

    // Each entry makes one thing degenerate and leaves the rest drawable, such as a thumb of size
    // 0 with hover and press both set, or a lamp with a proper area but empty paths. The name
    // identifies the entry when it fails.
    const std::pair<const char*, std::function<void (juce::Graphics&)>> cases[] =
    {
        { "panel box",              [&] (auto& g) { lf.drawPanelBox (g, empty); } },
        { "inset box",              [&] (auto& g) { lf.drawInsetBox (g, negative, true, false); } },
        { "list row",               [&] (auto& g) { lf.drawListRowBox (g, empty, juce::Colours::red); } },
        { "track header",           [&] (auto& g) { lf.drawTrackHeaderBackground (g, negative, juce::Colours::red); } },
        { "raised shape",           [&] (auto& g) { lf.drawRaisedShape (g, emptyPath, emptyPath, juce::Colours::red); } },
        { "sunken shape",           [&] (auto& g) { lf.drawSunkenShape (g, emptyPath, emptyPath, juce::Colours::red); } },
        { "indicator",              [&] (auto& g) { lf.drawIndicator (g, emptyF, emptyPath, emptyPath, juce::Colours::red, true); } },
        { "lamp with no paths",     [&] (auto& g) { lf.drawInputIndicator (g, { 0, 0, 10, 10 }, emptyPath, emptyPath, juce::Colours::red, true); } },
        { "rack connector",         [&] (auto& g) { lf.drawRackConnector (g, emptyPath, emptyPath, emptyPath, emptyPath, true, true, true); } },
        { "clip frame",             [&] (auto& g) { lf.drawTrackItemBoxOutline (g, empty, false, false); } },
        { "clip frame, 3 wide",     [&] (auto& g) { lf.drawTrackItemBoxOutline (g, { 0, 0, 3, 20 }, false, false); } },
        { "gradient box",           [&] (auto& g) { lf.drawOutlinedGradientBox (g, empty, false, false, juce::Colours::red, 0.1f, 0.6f); } },
        { "clip body",              [&] (auto& g) { lf.drawClipBody (g, emptyF, juce::Colours::red); } },
        { "strip button",           [&] (auto& g) { lf.drawStripButtonBackground (g, emptyF, 1.0f); } },
        { "plain button",           [&] (auto& g) { lf.drawPlainButtonBackground (g, negative, true, true); } },
        { "coloured button",        [&] (auto& g) { lf.drawColouredButtonBackground (g, empty, false, false, juce::Colours::red); } },
        { "level bar",              [&] (auto& g) { lf.drawLevelBar (g, empty, 10.0f); } },
        { "meter bar",              [&] (auto& g) { lf.drawMeterBar (g, empty, 0.5f); } },
        { "volume bar",             [&] (auto& g) { lf.drawVolumeBar (g, negative, 0.5f); } },
        { "pan bar",                [&] (auto& g) { lf.drawPanBar (g, empty, 0.5f); } },
        { "clip area",              [&] (auto& g) { lf.fillTrackItemHolderBackground (g, emptyF); } },
        { "selection outline",      [&] (auto& g) { lf.drawSelectionOutline (g, empty); } },
        { "edit cursor",            [&] (auto& g) { lf.drawEditCursor (g, emptyF, juce::Colours::red); } },
        { "scrollbar thumb",        [&] (auto& g) { lf.drawScrollbar (g, scrollBar, 0, 0, 20, 100, true, 10, 0, true, true); } },
        { "progress bar, no size",  [&] (auto& g) { lf.drawProgressBar (g, progressBar, 0, 0, 0.5, {}); } },
        { "level meter, no size",   [&] (auto& g) { lf.drawLevelMeter (g, 0, 0, 0.5f); } },
        { "tick box, no size",      [&] (auto& g) { lf.drawTickBox (g, toggle, 0.0f, 0.0f, 0.0f, 0.0f, true, true, true, true); } },
        { "panel, no clip region",  [&] (auto& g) { g.reduceClipRegion (juce::Rectangle<int>()); lf.drawPanelBox (g, { 30, 30 }); } },
        { "lamp, no clip region",   [&] (auto& g)
            {
                // Path and area are both valid here, so the empty clip region is the one thing
                // that keeps the lamp from showing.
                juce::Path p;
                p.addEllipse (2.0f, 2.0f, 20.0f, 20.0f);
                g.reduceClipRegion (juce::Rectangle<int>());
                lf.drawMuteSoloIndicator (g, { 2.0f, 2.0f, 20.0f, 20.0f }, p, p, juce::Colours::red, true);
            } }
    };

    // Each painter runs twice, at full and then at low detail, as the two can take different
    // routes. Every run gets its own probe, so a reduced clip region does not carry over. The flag
    // is cleared at the end of each pass because the next entry starts at full detail.
    for (auto& [description, painter] : cases)
    {
        SCOPED_TRACE (description);
        EXPECT_EQ (PixelProbe (30, 30).paint (painter).countChangedPixels(), 0);

        FervalineLookAndFeel::renderLowDetail = true;
        EXPECT_EQ (PixelProbe (30, 30).paint (painter).countChangedPixels(), 0) << "low detail";
        FervalineLookAndFeel::renderLowDetail = false;
    }
}

} // namespace fervaline_test
