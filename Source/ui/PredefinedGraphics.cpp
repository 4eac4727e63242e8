/*
 * Builds the application's shared icons, paths and small images once, when the instance is first
 * asked for, and hands them out read-only. The constructor fills everything in a fixed order: the
 * icon font, the drawables from embedded resources, the compiled shapes in two batches, and
 * between the batches the shapes computed from the first one. A table pairs each compiled shape
 * with the field it fills, so loading is one loop. Icon glyphs are extracted on request, after a
 * check against the font's own character map.
 */
#include "PredefinedGraphics.h"
#include "ColourVariables.h"
#include "RenderingHelpers.h"

#include <BinaryData.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <PredefinedShapeData.h>
#include <effects/editor/fervaline_LightPluginLookAndFeel.h>

namespace
{
    // Joins the points in the order given and closes the last one back to the first, so callers
    // list each corner once.
    juce::Path polygon (std::initializer_list<juce::Point<float>> points)
    {
        juce::Path path;
        bool first = true;

        for (auto& p : points)
        {
            if (first)
                path.startNewSubPath (p);
            else
                path.lineTo (p);

            first = false;
        }

        path.closeSubPath();
        return path;
    }

    // The result is the outline of the stroke, a shape to be filled. Its thickness follows the
    // width of the shape: at 0.06, a shape 10 units wide gets a stroke of 0.6. Outlines therefore
    // keep their look whatever units a shape was drawn in.
    juce::Path strokedWithRelativeWidth (const juce::Path& shape, float proportionOfWidth)
    {
        juce::Path outline;
        juce::PathStrokeType (proportionOfWidth * shape.getBounds().getWidth()).createStrokedPath (outline, shape);
        return outline;
    }

    juce::Path loadShape (const PredefinedShapeData::Shape& shape)
    {
        juce::Path path;

        // Both branches read the toolkit's binary path format; loadPathFromData opens a stream
        // over the block by itself. The flag matters more in loadShapes, where it decides in which
        // batch a shape is loaded.
        if (shape.fromStream)
        {
            // The false makes the stream read the compiled bytes in place instead of copying them.
            juce::MemoryInputStream in (shape.data, (size_t) shape.size, false);
            path.loadPathFromStream (in);
        }
        else
        {
            path.loadPathFromData (shape.data, (size_t) shape.size);
        }

        return path;
    }

    /** The code points a font file has glyphs for. The toolkit's typefaces answer every code
        point, with a fallback face's glyph or the missing-glyph box, so the font's own character
        map decides. */
    juce::SortedSet<juce::juce_wchar> getCharactersInFont (const void* data, size_t size)
    {
        juce::SortedSet<juce::juce_wchar> characters;
        FT_Library library = nullptr;

        // On a failure here or below the set stays empty, and getIconPath then answers every code
        // point with an empty path.
        if (FT_Init_FreeType (&library) != 0)
            return characters;

        FT_Face face = nullptr;

        // FreeType reads the font from the caller's memory without copying it, so data must stay
        // valid until the face is released.
        if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0)
        {
            FT_UInt glyphIndex = 0;

            // A glyph index of 0 marks the end of the character map; the returned code alone does
            // not tell.
            for (auto c = FT_Get_First_Char (face, &glyphIndex); glyphIndex != 0; c = FT_Get_Next_Char (face, c, &glyphIndex))
                characters.add ((juce::juce_wchar) c);

            // The face belongs to the library, so it is released first, and only if it was opened.
            FT_Done_Face (face);
        }

        FT_Done_FreeType (library);
        return characters;
    }

    // One row of the table below. The field is a pointer to member rather than an address, so the
    // table can be constant data that exists before any instance does.
    struct LoadedShape
    {
        const PredefinedShapeData::Shape& data;
        juce::Path PredefinedGraphics::* field;
    };

    /** Every compiled shape and the field it fills. */
    const LoadedShape loadedShapes[] =
    {
        { PredefinedShapeData::alertShape, &PredefinedGraphics::alertShape },
        { PredefinedShapeData::searchShape, &PredefinedGraphics::searchShape },
        { PredefinedShapeData::scriptShape, &PredefinedGraphics::scriptShape },
        { PredefinedShapeData::rackConnectorShape, &PredefinedGraphics::rackConnectorShape },
        { PredefinedShapeData::logoOutline, &PredefinedGraphics::logoOutline },
        { PredefinedShapeData::tickShape, &PredefinedGraphics::tickShape },
        { PredefinedShapeData::syncType0Shape, &PredefinedGraphics::syncType0Shape },
        { PredefinedShapeData::syncShape, &PredefinedGraphics::syncShape },
        { PredefinedShapeData::guideNotesShape, &PredefinedGraphics::guideNotesShape },
        { PredefinedShapeData::selectToolShape, &PredefinedGraphics::selectToolShape },
        { PredefinedShapeData::pencilToolShape, &PredefinedGraphics::pencilToolShape },
        { PredefinedShapeData::eraserToolShape, &PredefinedGraphics::eraserToolShape },
        { PredefinedShapeData::linkShape, &PredefinedGraphics::linkShape },
        { PredefinedShapeData::groupShape, &PredefinedGraphics::groupShape },
        { PredefinedShapeData::sidePanelLockedShape, &PredefinedGraphics::sidePanelLockedShape },
        { PredefinedShapeData::sidePanelUnlockedShape, &PredefinedGraphics::sidePanelUnlockedShape },
        { PredefinedShapeData::propertiesLockedShape, &PredefinedGraphics::propertiesLockedShape },
        { PredefinedShapeData::propertiesUnlockedShape, &PredefinedGraphics::propertiesUnlockedShape },
        { PredefinedShapeData::propertyRowExpandShape, &PredefinedGraphics::propertyRowExpandShape },
        { PredefinedShapeData::propertyRowResetShape, &PredefinedGraphics::propertyRowResetShape },
        { PredefinedShapeData::clipPropertiesWaveShape, &PredefinedGraphics::clipPropertiesWaveShape },
        { PredefinedShapeData::clipPropertiesLoopShape, &PredefinedGraphics::clipPropertiesLoopShape },
        { PredefinedShapeData::clipEffectsAddShape, &PredefinedGraphics::clipEffectsAddShape },
        { PredefinedShapeData::clipEffectsRemoveShape, &PredefinedGraphics::clipEffectsRemoveShape },
        { PredefinedShapeData::clipEffectsBypassShape, &PredefinedGraphics::clipEffectsBypassShape },
        { PredefinedShapeData::freezePointShape, &PredefinedGraphics::freezePointShape },
        { PredefinedShapeData::fullScreenShape, &PredefinedGraphics::fullScreenShape },
        { PredefinedShapeData::exitFullScreenShape, &PredefinedGraphics::exitFullScreenShape },
        { PredefinedShapeData::mainWindowMenuShape, &PredefinedGraphics::mainWindowMenuShape },
        { PredefinedShapeData::retrospectiveRecordShape, &PredefinedGraphics::retrospectiveRecordShape },
        { PredefinedShapeData::pluginWindowPowerShape, &PredefinedGraphics::pluginWindowPowerShape },
        { PredefinedShapeData::pluginWindowPresetShape, &PredefinedGraphics::pluginWindowPresetShape },
        { PredefinedShapeData::pluginPropertiesShape, &PredefinedGraphics::pluginPropertiesShape },
        { PredefinedShapeData::editTabCloseShape, &PredefinedGraphics::editTabCloseShape },
        { PredefinedShapeData::editTabNewShape, &PredefinedGraphics::editTabNewShape },
        { PredefinedShapeData::transportPlayShape, &PredefinedGraphics::transportPlayShape },
        { PredefinedShapeData::transportStopShape, &PredefinedGraphics::transportStopShape },
        { PredefinedShapeData::transportRecordShape, &PredefinedGraphics::transportRecordShape },
        { PredefinedShapeData::transportLoopShape, &PredefinedGraphics::transportLoopShape },
        { PredefinedShapeData::transportClickShape, &PredefinedGraphics::transportClickShape },
        { PredefinedShapeData::transportPunchShape, &PredefinedGraphics::transportPunchShape },
        { PredefinedShapeData::lfoSineShape, &PredefinedGraphics::lfoSineShape },
        { PredefinedShapeData::lfoSquareShape, &PredefinedGraphics::lfoSquareShape },
        { PredefinedShapeData::fileListAudioShape, &PredefinedGraphics::fileListAudioShape },
        { PredefinedShapeData::fileListMidiShape, &PredefinedGraphics::fileListMidiShape },
        { PredefinedShapeData::treeItemOpenShape, &PredefinedGraphics::treeItemOpenShape },
        { PredefinedShapeData::treeItemClosedShape, &PredefinedGraphics::treeItemClosedShape },
        { PredefinedShapeData::mediaItemShape, &PredefinedGraphics::mediaItemShape },
        { PredefinedShapeData::missingProjectShape, &PredefinedGraphics::missingProjectShape },
        { PredefinedShapeData::searchResultShape, &PredefinedGraphics::searchResultShape },
        { PredefinedShapeData::vstFormatShape, &PredefinedGraphics::vstFormatShape },
        { PredefinedShapeData::vst3FormatShape, &PredefinedGraphics::vst3FormatShape },
        { PredefinedShapeData::auFormatShape, &PredefinedGraphics::auFormatShape },
        { PredefinedShapeData::builtInFormatShape, &PredefinedGraphics::builtInFormatShape },
        { PredefinedShapeData::folderShape, &PredefinedGraphics::folderShape },
        { PredefinedShapeData::trackPresetShape, &PredefinedGraphics::trackPresetShape },
        { PredefinedShapeData::clipPresetShape, &PredefinedGraphics::clipPresetShape },
        { PredefinedShapeData::presetShape, &PredefinedGraphics::presetShape },
    };

    // A new shape without a row stops the build here. Only the counts are compared, so whoever
    // adds a row must check that the shape and the field belong together.
    static_assert (std::size (loadedShapes) == (size_t) PredefinedShapeData::numShapes,
                   "every shape of the list needs its field");
}

PredefinedGraphics* PredefinedGraphics::instance = nullptr;

//==============================================================================
const PredefinedGraphics& PredefinedGraphics::getInstance()
{
    // The pointer is set only after the constructor has returned, so nothing that the constructor
    // calls may ask for the instance: it would start building another one. No lock is taken, so
    // calls must not overlap on several threads.
    if (instance == nullptr)
        instance = new PredefinedGraphics();

    return *instance;
}

void PredefinedGraphics::deleteInstance()
{
    // The destructor clears the pointer, so a second call does nothing and a later getInstance
    // builds a new object. References handed out before are invalid from here on.
    delete instance;
}

// Gives null for a name that is not among the embedded resources, for an empty resource or for
// data that the toolkit cannot turn into a drawable. Fields filled from it can therefore be null,
// and code that uses them has to check.
std::unique_ptr<juce::Drawable> PredefinedGraphics::createDrawable (const char* resourceName)
{
    int size = 0;

    if (auto* data = BinaryData::getNamedResource (resourceName, size))
        if (size > 0)
            return juce::Drawable::createFromImageData (data, (size_t) size);

    return {};
}

PredefinedGraphics::PredefinedGraphics()
{
    iconFont = juce::Typeface::createSystemTypefaceFor (BinaryData::fontawesomewebfont_ttf,
                                                        (size_t) BinaryData::fontawesomewebfont_ttfSize);
    // Read from the same bytes as the typeface above, so that the set describes exactly the font
    // whose outlines getIconPath takes.
    iconFontCharacters = getCharactersInFont (BinaryData::fontawesomewebfont_ttf,
                                              (size_t) BinaryData::fontawesomewebfont_ttfSize);

    waveIcon    = createDrawable ("waveicon_svg");
    midiIcon    = createDrawable ("midiicon_svg");
    folderIcon  = createDrawable ("folder_svg");
    editIcon    = createDrawable ("editicon_svg");
    projectIcon = createDrawable ("projecticon_svg");

    cogBlueInvertedLogo = createDrawable ("fervaline_cog_blue_inverted_svg");
    cogBlueLogo         = createDrawable ("fervaline_cog_blue_svg");
    cogGreyscaleLogo    = createDrawable ("fervaline_cog_greyscale_svg");
    cogWhiteLogo        = createDrawable ("fervaline_cog_white_svg");
    companyLogo         = createDrawable ("fervaline_corporation_svg");

    // The shapes read from a block come first: the geometric ones are made from some of them.
    loadShapes (false);
    // Must run once for each object: many of the paths are extended with add calls rather than
    // assigned, so a second run would double their contents.
    makeGeometricShapes();

    // The last argument clears the image, so the pixels around the shape stay transparent.
    smallIcon = juce::Image (juce::Image::ARGB, 16, 16, true);
    {
        juce::Graphics g (smallIcon);
        // No colour has been set yet, so this fill uses the black that a new Graphics starts with.
        g.fillPath (searchShape, searchShape.getTransformToScaleToFit (0.0f, 0.0f, 16.0f, 16.0f, true));
        g.setColour (juce::Colours::white);
        // The stroke is 0.5 pixels wide after scaling. Insetting the target box by half of that,
        // 0.25, keeps it inside the image: 0.25 + 15.5 + 0.25 = 16.
        g.strokePath (searchShape, juce::PathStrokeType (0.5f),
                      searchShape.getTransformToScaleToFit (0.25f, 0.25f, 15.5f, 15.5f, true));
    }

    // With this second batch all compiled shapes are in place, so scriptShape can be used below
    // whichever batch it belongs to.
    loadShapes (true);

    pluginFormatIcon = createDrawable ("fervaline_plugin_icon_svg");
    vstIcon          = createDrawable ("vst_icon_svg");
    vst3Icon         = createDrawable ("vst3_icon_svg");
    audioUnitIcon    = createDrawable ("audiounit_icon_svg");
    rackIcon         = createDrawable ("rack_icon_svg");
    clipIcon         = createDrawable ("clipicon_svg");

    // Takes the text colour of the scheme in force now, and keeps it.
    auto script = std::make_unique<juce::DrawablePath>();
    script->setPath (scriptShape);
    script->setFill (textColour.withMultipliedAlpha (0.8f));
    scriptIcon = std::move (script);

    pluginGraphic = createDrawable ("glimmora_plugin_graphic_svg");

    // The drawable is null if the resource could not be loaded. Only parts that are exactly black
    // turn white; other colours stay.
    if (pluginGraphic != nullptr)
        pluginGraphic->replaceColour (juce::Colours::black, juce::Colours::white);

    {
        // The look-and-feel is needed only while the three icons are made and goes at the end of
        // this block.
        fervaline::LightPluginLookAndFeel textIconLook;
        mmTextIcon = createWhiteIcon (textIconLook, "Mm");
        fmTextIcon = createWhiteIcon (textIconLook, "Fm");
        anTextIcon = createWhiteIcon (textIconLook, "An");
    }
}

PredefinedGraphics::~PredefinedGraphics()
{
    // Only the registered instance clears the pointer; destroying another object would leave it
    // alone.
    if (instance == this)
        instance = nullptr;
}

// Loads the shapes whose flag matches and leaves the other fields untouched. Each field is
// assigned, not added to, so a repeated call would give the same paths. The constructor calls it
// once for each value of the flag.
void PredefinedGraphics::loadShapes (bool fromStream)
{
    for (auto& shape : loadedShapes)
        if (shape.data.fromStream == fromStream)
            this->*shape.field = loadShape (shape.data);
}

void PredefinedGraphics::makeGeometricShapes()
{
    // The points lie in a unit square with y growing downwards: a box from x 0.2 to 0.5 between y
    // 0.3 and 0.7, which then widens to the full height at x 0.8.
    speakerShape = polygon ({ { 0.2f, 0.7f }, { 0.5f, 0.7f }, { 0.8f, 1.0f }, { 0.8f, 0.0f }, { 0.5f, 0.3f }, { 0.2f, 0.3f } });
    // This is the same bar as the horizontal one in plusShape, from 0.2 to 0.8 and 0.2 thick, so
    // swapping one for the other makes nothing jump.
    minusShape = polygon ({ { 0.2f, 0.4f }, { 0.8f, 0.4f }, { 0.8f, 0.6f }, { 0.2f, 0.6f } });
    plusShape = polygon ({ { 0.2f, 0.4f }, { 0.4f, 0.4f }, { 0.4f, 0.2f }, { 0.6f, 0.2f }, { 0.6f, 0.4f }, { 0.8f, 0.4f },
                           { 0.8f, 0.6f }, { 0.6f, 0.6f }, { 0.6f, 0.8f }, { 0.4f, 0.8f }, { 0.4f, 0.6f }, { 0.2f, 0.6f } });

    // These two are centred on the origin, so a caller can place them by moving them to the middle
    // of the target. The bars of the plus overlap in the centre, which stays filled because paths
    // use non-zero winding unless told otherwise.
    minusBar.addRectangle (-5.0f, -0.75f, 10.0f, 1.5f);
    plusBars.addRectangle (-5.0f, -0.75f, 10.0f, 1.5f);
    plusBars.addRectangle (-0.75f, -5.0f, 1.5f, 10.0f);

    crossShape.addLineSegment ({ 0.25f, 0.25f, 0.75f, 0.75f }, 0.15f);
    crossShape.addLineSegment ({ 0.75f, 0.25f, 0.25f, 0.75f }, 0.15f);

    // Each triangle fills the unit square, with its tip in the middle of the side it points to.
    triangleUp.addTriangle (0.5f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    triangleDown.addTriangle (0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    triangleLeft.addTriangle (0.0f, 0.5f, 1.0f, 0.0f, 1.0f, 1.0f);
    triangleRight.addTriangle (1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f);

    // The shaft is 0.3 thick and the head is 1.0 wide and 0.5 long, so the head takes the right
    // half of the unit square at full height.
    arrowShape.addArrow ({ 0.0f, 0.5f, 1.0f, 0.5f }, 0.3f, 1.0f, 0.5f);
    diagonalLineShape.addLineSegment ({ 0.0f, 0.0f, 10.0f, 6.0f }, 1.0f);

    rackBlockShape.addRectangle (0.0f, 0.0f, 100.0f, 100.0f);
    rackBlockShape.addRectangle (10.0f, 10.0f, 80.0f, 50.0f);
    // With the even-odd rule the inner rectangle becomes a hole, from 10 to 90 across and 10 to 60
    // down, instead of vanishing in the outer one.
    rackBlockShape.setUsingNonZeroWinding (false);
    // Copied after the winding rule is set, so the copy keeps it and the bar added next is a
    // second hole, from 70 to 90 down.
    rackBlockWithBarShape = rackBlockShape;
    rackBlockWithBarShape.addRectangle (10.0f, 70.0f, 80.0f, 20.0f);

    // As drawn since the first version: after the two bars nothing of the area is left, so the
    // third rectangle is empty.
    juce::Rectangle<float> bars (0.0f, 0.0f, 1.0f, 0.8f);
    threeBarsShape.addRectangle (bars.removeFromTop (0.3f));
    // The returned strip is dropped on purpose: it is the gap from 0.3 to 0.5 between the two
    // bars.
    bars.removeFromTop (0.2f);
    threeBarsShape.addRectangle (bars.removeFromTop (0.3f));
    threeBarsShape.addRectangle (bars);

    // Needs alertShape and rackConnectorShape to be loaded already; from an empty path the outline
    // would be empty too.
    alertOutline = strokedWithRelativeWidth (alertShape, 0.06f);
    rackConnectorOutline = strokedWithRelativeWidth (rackConnectorShape, 0.06f);

    // Works on a copy, so searchShape itself stays without the arrow. The triangle points down,
    // its tip at (1.1, 0.65), and widens the bounds to at least 1.3, which matters to callers that
    // scale the shape to fit.
    searchWithArrowShape = searchShape;
    searchWithArrowShape.addTriangle (0.9f, 0.35f, 1.3f, 0.35f, 1.1f, 0.65f);
}

//==============================================================================
juce::Path PredefinedGraphics::getIconPath (juce::juce_wchar codePoint) const
{
    juce::Path path;

    // The set is asked before the typeface, because the typeface may answer a missing character
    // with a glyph from another font. The caller gets an empty path when there is nothing to draw.
    if (iconFont == nullptr || codePoint == 0 || ! iconFontCharacters.contains (codePoint))
        return path;

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    iconFont->getGlyphPositions (juce::String::charToString (codePoint), glyphs, offsets);

    // Glyph 0 is the missing-glyph box, and more than one glyph would not be a single icon; both
    // leave the path empty.
    if (glyphs.size() == 1 && glyphs.getFirst() > 0)
        iconFont->getOutlineForGlyph (glyphs.getFirst(), path);

    return path;
}

void PredefinedGraphics::drawPredefinedGraphicShape (juce::Graphics& g, float width, float height) const
{
    // An empty outline has no size to scale from, and with an empty clip region nothing would be
    // seen.
    if (width <= 0.0f || height <= 0.0f || g.getClipBounds().isEmpty() || alertOutline.isEmpty())
        return;

    // Taken from the outline, which is larger than the shape by half a stroke on each side, and
    // used for both fills. A transform fitted to alertShape alone would enlarge it and shift it
    // against its outline.
    auto transform = alertOutline.getTransformToScaleToFit (0.0f, 0.0f, width, height, true);
    g.setColour (juce::Colours::black);
    g.fillPath (alertOutline, transform);
    // The shape is painted over the outline at 70%, so the inner part of the black stroke shines
    // through and only the outer part stays fully black.
    g.setColour (warning.withAlpha (0.7f));
    g.fillPath (alertShape, transform);
}
