/*
 * Checks the shared store of icons and shapes by asking for its members and painting some of them
 * into small pixel buffers. The store is a singleton that takes its colours from the scheme in
 * force when it is built, so the order of applying a scheme, deleting the store and asking for it
 * again matters throughout. Shapes are tested by painting them at a known scale over a plain
 * ground and reading single pixels, which shows whether a point lies inside, outside or in a
 * cut-out.
 */
#include "PixelProbe.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/PredefinedGraphics.h"

namespace fervaline_test
{

namespace
{
    // A null pointer or a drawable of another kind gives the transparent default colour. The
    // expected colours have an alpha of 0.8 of the text colour's, so such a case fails the
    // comparison instead of crashing.
    juce::Colour fillOf (const juce::Drawable* drawable)
    {
        auto* path = dynamic_cast<const juce::DrawablePath*> (drawable);
        return path != nullptr ? path->getFill().colour : juce::Colour();
    }
}

//==============================================================================
/** The default scheme, and a store built under it; afterwards the default scheme again and no
    store, so that the next test builds its own. */
class PredefinedGraphicsTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        applyColourScheme (ColourScheme());
        PredefinedGraphics::deleteInstance();
    }

    void TearDown() override
    {
        PredefinedGraphics::deleteInstance();
        applyColourScheme (ColourScheme());
    }

    // The first call in a test builds the store, so a scheme applied before it decides the colours
    // and one applied after it does not.
    const PredefinedGraphics& graphics() const     { return PredefinedGraphics::getInstance(); }
};

//==============================================================================
TEST_F (PredefinedGraphicsTest, OneStoreWhoseScriptIconKeepsTheColourItWasBuiltWith)
{
    // This reference is valid until the deletion further down; from there on the store has to be
    // fetched again through getInstance.
    auto& store = graphics();
    EXPECT_EQ (&PredefinedGraphics::getInstance(), &store);

    auto firstColour = textColour.withMultipliedAlpha (0.8f);
    EXPECT_EQ (fillOf (store.scriptIcon.get()), firstColour);

    ColourScheme paleContainers;
    setColourSchemeColourByName (paleContainers, "containerBackground", juce::Colours::white);
    applyColourScheme (paleContainers);
    auto newColour = textColour.withMultipliedAlpha (0.8f);
    // If the new scheme left the text colour unchanged, the check below could not tell a kept
    // colour from a refreshed one.
    ASSERT_NE (newColour, firstColour);

    EXPECT_EQ (fillOf (PredefinedGraphics::getInstance().scriptIcon.get()), firstColour);

    // After the shut-down deletion the next store is a new one, built in the scheme of its day.
    PredefinedGraphics::deleteInstance();
    EXPECT_EQ (fillOf (PredefinedGraphics::getInstance().scriptIcon.get()), newColour);
}

TEST_F (PredefinedGraphicsTest, EveryDrawableAndLoadedShapeIsThere)
{
    auto& g = graphics();

    const juce::Drawable* drawables[] =
    {
        g.waveIcon.get(), g.midiIcon.get(), g.folderIcon.get(), g.editIcon.get(), g.projectIcon.get(),
        g.pluginFormatIcon.get(), g.vstIcon.get(), g.vst3Icon.get(), g.audioUnitIcon.get(), g.rackIcon.get(),
        g.clipIcon.get(), g.scriptIcon.get(), g.cogBlueInvertedLogo.get(), g.cogBlueLogo.get(),
        g.cogGreyscaleLogo.get(), g.cogWhiteLogo.get(), g.companyLogo.get(), g.pluginGraphic.get(),
        g.mmTextIcon.get(), g.fmTextIcon.get(), g.anTextIcon.get()
    };

    // The number printed on failure counts from 1, so drawable 1 is waveIcon. The loop over the
    // shapes below prints the plain index, where shape 0 is alertShape.
    for (size_t i = 0; i < std::size (drawables); ++i)
        EXPECT_NE (drawables[i], nullptr) << "drawable " << i + 1;

    // The shapes whose roles the strips, toolbars and transport rely on, and the ones made from them.
    const juce::Path* shapes[] =
    {
        &g.alertShape, &g.searchShape, &g.scriptShape, &g.rackConnectorShape, &g.logoOutline, &g.tickShape,
        &g.syncType0Shape, &g.syncShape, &g.guideNotesShape, &g.selectToolShape, &g.pencilToolShape,
        &g.eraserToolShape, &g.linkShape, &g.groupShape, &g.builtInFormatShape, &g.fileListAudioShape,
        &g.alertOutline, &g.rackConnectorOutline, &g.searchWithArrowShape
    };

    for (size_t i = 0; i < std::size (shapes); ++i)
        EXPECT_FALSE (shapes[i]->getBounds().isEmpty()) << "shape " << i;

    // The outline is painted beneath the shape as its rim, so it has to reach at least as far on
    // every side.
    EXPECT_TRUE (g.alertOutline.getBounds().contains (g.alertShape.getBounds()));
    EXPECT_GT (g.searchWithArrowShape.getBounds().getRight(), g.searchShape.getBounds().getRight());

    ASSERT_TRUE (g.smallIcon.isValid());
    EXPECT_EQ (g.smallIcon.getBounds(), juce::Rectangle<int> (16, 16));
}

TEST_F (PredefinedGraphicsTest, ResourcesThatAreMissingOrNotPicturesGiveNoDrawable)
{
    // The valid name comes first as a cross-check: if loading failed altogether, the three null
    // results below would pass for the wrong reason.
    EXPECT_NE (PredefinedGraphics::createDrawable ("folder_svg"), nullptr);
    EXPECT_EQ (PredefinedGraphics::createDrawable ("EULA_txt"), nullptr);         // text, not an image
    EXPECT_EQ (PredefinedGraphics::createDrawable ("no_such_picture_svg"), nullptr);
    EXPECT_EQ (PredefinedGraphics::createDrawable (nullptr), nullptr);
}

TEST_F (PredefinedGraphicsTest, IconPathsComeFromTheIconFontOnly)
{
    auto& g = graphics();
    ASSERT_NE (g.iconFont, nullptr);

    EXPECT_FALSE (g.getIconPath (0xf000).isEmpty());    // the font's first icon
    EXPECT_FALSE (g.getIconPath (0xf013).isEmpty());    // a cog
    EXPECT_TRUE (g.getIconPath (0).isEmpty());
    // Another installed font may well have this character, so an empty path shows that no
    // substitute font steps in.
    EXPECT_TRUE (g.getIconPath (0x4e00).isEmpty());     // a character the icon font lacks
    EXPECT_TRUE (g.getIconPath (0xe999).isEmpty());     // a private-use code point it lacks
}

//==============================================================================
TEST_F (PredefinedGraphicsTest, PluginGraphicIsWhiteWhereItsPictureIsBlack)
{
    // (30, 30) lies on the picture's black body, away from its panels and knobs.
    auto original = PredefinedGraphics::createDrawable ("glimmora_plugin_graphic_svg");
    // The pointer is dereferenced below, so a picture that failed to load has to end the test
    // here.
    ASSERT_NE (original, nullptr);

    auto paintAtNaturalSize = [] (const juce::Drawable& d)
    {
        // The grey ground differs from both colours looked for, so neither a black nor a white
        // result can be mistaken for a place where nothing was painted.
        PixelProbe probe (240, 140, juce::Colours::grey);
        probe.paint ([&] (juce::Graphics& g) { d.draw (g, 1.0f); });
        return probe;
    };

    EXPECT_TRUE (paintAtNaturalSize (*original).hasColourAt (30, 60, juce::Colours::black));
    // The same point is read in both pictures, so the only difference between black and white is
    // the recolouring.
    EXPECT_TRUE (paintAtNaturalSize (*graphics().pluginGraphic).hasColourAt (30, 60, juce::Colours::white));
    EXPECT_TRUE (paintAtNaturalSize (*graphics().pluginGraphic).hasColourAt (40, 92, juce::Colours::white));   // the knobs' black too
}

TEST_F (PredefinedGraphicsTest, TextIconIsAWhiteTagWithTheLettersCutOut)
{
    PixelProbe probe (200, 200, juce::Colours::black);
    probe.paint ([&] (juce::Graphics& g)
    {
        // The icon is drawn in a unit square, so the scale of 200 fills the probe, and pixel (100,
        // 60) is the point (0.5, 0.3) of the icon.
        graphics().fmTextIcon->draw (g, 1.0f, juce::AffineTransform::scale (200.0f));
    });

    EXPECT_TRUE (probe.hasColourAt (100, 60, juce::Colours::white));    // the tag's body above the text
    EXPECT_TRUE (probe.hasColourAt (30, 100, juce::Colours::white));    // its body left of the text
    EXPECT_TRUE (probe.isUntouchedAt (100, 20));                        // outside the tag
    EXPECT_TRUE (probe.isUntouchedAt (198, 60));                        // beside its point

    // Along the middle of the text the background shows through the letters, several times.
    int background = 0;

    // A brightness limit is used instead of an exact match with black, because edge pixels of the
    // letters are blends of black and white.
    for (int x = 20; x < 180; ++x)
        if (probe.getPixel (x, 100).getBrightness() < 0.1f)
            ++background;

    EXPECT_GT (background, 10);
    // One dark stretch inside the white tag makes two colour changes, so four call for at least
    // two separate openings. A single large hole would pass the count above but fail here.
    EXPECT_GE (probe.countColourChangesAlongRow (100, { 20, 180 }, 100), 4);
}

TEST_F (PredefinedGraphicsTest, GeometricShapesCoverTheirUnitPoints)
{
    // The points are chosen to tell the two shapes apart: (0.3, 0.3) lies between the arms of the
    // plus but on an arm of the cross, and for (0.5, 0.3) it is the other way round.
    struct Case { const char* name; const juce::Path& shape; float x, y; bool inside; };
    auto& g = graphics();

    const Case cases[] =
    {
        { "plus centre",         g.plusShape,  0.5f,  0.5f,  true },
        { "plus left arm",       g.plusShape,  0.3f,  0.5f,  true },
        { "plus top arm",        g.plusShape,  0.5f,  0.3f,  true },
        { "plus between arms",   g.plusShape,  0.3f,  0.3f,  false },
        { "plus beyond arm",     g.plusShape,  0.1f,  0.5f,  false },
        { "cross centre",        g.crossShape, 0.5f,  0.5f,  true },
        { "cross top left",      g.crossShape, 0.3f,  0.3f,  true },
        { "cross top right",     g.crossShape, 0.7f,  0.3f,  true },
        { "cross between",       g.crossShape, 0.5f,  0.3f,  false },
        { "cross corner",        g.crossShape, 0.1f,  0.1f,  false }
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a probe of its own, so a pixel painted for an earlier shape cannot count
        // for this one.
        PixelProbe probe (100, 100, juce::Colours::black);
        probe.paint ([&] (juce::Graphics& gr)
        {
            gr.setColour (juce::Colours::white);
            gr.fillPath (c.shape, juce::AffineTransform::scale (100.0f));
        });

        // The product is rounded because a float such as 0.7f times 100 need not be exactly 70,
        // and cutting it off could pick the neighbouring pixel.
        auto px = juce::roundToInt (c.x * 100.0f), py = juce::roundToInt (c.y * 100.0f);

        if (c.inside)
            EXPECT_TRUE (probe.hasColourAt (px, py, juce::Colours::white));
        else
            EXPECT_TRUE (probe.isUntouchedAt (px, py));
    }
}

TEST_F (PredefinedGraphicsTest, AlertSignIsWarningOverABlackRim)
{
    auto& g = graphics();
    const juce::Colour ground (juce::Colours::white);

    PixelProbe probe (100, 100, ground);
    probe.paint ([&] (juce::Graphics& gr) { g.drawPredefinedGraphicShape (gr, 100.0f, 100.0f); });

    // This fits the outline's bounds into the 100 by 100 area with its proportions kept. Points
    // can then be given in the shape's own coordinates and still be found in the painted picture.
    auto toPixels = g.alertOutline.getTransformToScaleToFit (0.0f, 0.0f, 100.0f, 100.0f, true);
    auto at = [&] (float x, float y) { return juce::Point<float> (x, y).transformedBy (toPixels).roundToInt(); };

    // The sign's body beside its mark: the warning colour at 0.7; its rim and the mark's edges:
    // the black outline under it; outside the sign: nothing.
    auto body = at (0.3f, 0.8f), bottomEdge = at (0.5f, 22.0f / 24.0f), outside = at (0.1f, 0.1f);
    // The expected colour is a blend straight over the white ground, each channel being 0.3 of 255
    // plus 0.7 of the warning colour. Black showing through from beneath would darken it, so the
    // outline must not be filled under the sign's body.
    EXPECT_TRUE (probe.hasColourAt (body.x, body.y, ground.overlaidWith (warning.withAlpha (0.7f))));
    // One pixel below the sign's own bottom edge, just the rim is left to be seen.
    EXPECT_TRUE (probe.hasColourAt (bottomEdge.x, bottomEdge.y + 1, juce::Colours::black));
    EXPECT_TRUE (probe.isUntouchedAt (outside.x, outside.y));

    // Nothing for no area, and nothing through an empty clip region.
    for (auto size : { juce::Point<float> (0.0f, 50.0f), juce::Point<float> (50.0f, 0.0f), juce::Point<float> (-5.0f, 50.0f) })
    {
        PixelProbe empty (50, 50);
        // A zero width, a zero height and a negative width are tried in turn; none of them may
        // leave a mark or upset the scaling.
        empty.paint ([&] (juce::Graphics& gr) { g.drawPredefinedGraphicShape (gr, size.x, size.y); });
        EXPECT_EQ (empty.countChangedPixels(), 0) << size.toString();
    }

    PixelProbe clipped (50, 50);
    clipped.paint ([&] (juce::Graphics& gr)
    {
        // An empty clip region shuts out all drawing although the size passed below is valid.
        gr.reduceClipRegion (juce::Rectangle<int>());
        g.drawPredefinedGraphicShape (gr, 50.0f, 50.0f);
    });
    EXPECT_EQ (clipped.countChangedPixels(), 0);
}

} // namespace fervaline_test
