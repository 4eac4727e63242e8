/*
 * Draws a row's name by copying a picture of it blended over the backdrop, or by drawing the
 * glyphs when no picture can be used. A paint first checks the conditions, then whether the kept
 * picture still matches, and only then makes a new one. The backdrop's parts serial links the two
 * caches: once the parts are redrawn, the picture is stale.
 */
#include "RowNamePicture.h"
#include "HeaderChildPicture.h"
#include "ImageOpacity.h"
#include "TrackComponent.h"

#include <fervaline_engine/utilities/fervaline_DirectPixelFills.h>

#include <algorithm>

namespace
{
    bool sameGlyphs (const juce::GlyphArrangement& a, const juce::GlyphArrangement& b)
    {
        // Both ends are passed, so runs of different length compare unequal. Positions are
        // compared exactly; even a fraction of a pixel's shift makes a new picture.
        return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const auto& x, const auto& y)
        {
            return x.getCharacter() == y.getCharacter() && x.getBounds() == y.getBounds() && x.getBaselineY() == y.getBaselineY();
        });
    }
}

void RowNamePicture::paint (juce::Graphics& g, const TrackComponent& row, const juce::GlyphArrangement& glyphs,
                            juce::Rectangle<int> area, juce::Colour colour)
{
    const bool keepable = HeaderChildPicture::arePicturesAllowed() && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f
                            && row.showsOnlyBackdropBeneathName();

    if (keepable && (isKeptFor (row, glyphs, area, colour) || makePicture (row, glyphs, area, colour)))
    {
        // The backdrop's paint may have left the context's opacity below 1.
        fervaline_engine::DirectPixelFills::drawOpaqueImageAtFullOpacity (g, picture, pictureArea.getPosition());
        return;
    }

    // Dropping the picture keeps isKept() truthful after a live paint.
    picture = {};
    g.setColour (colour);
    glyphs.draw (g);
}

bool RowNamePicture::isKeptFor (const TrackComponent& row, const juce::GlyphArrangement& glyphs,
                                juce::Rectangle<int> area, juce::Colour colour) const
{
    return picture.isValid() && keptArea == area && keptColour == colour
            && keptBackdropSerial == row.getBackdrop().getPartsSerial() && sameGlyphs (keptGlyphs, glyphs);
}

bool RowNamePicture::makePicture (const TrackComponent& row, const juce::GlyphArrangement& glyphs,
                                  juce::Rectangle<int> area, juce::Colour colour)
{
    picture = {};

    // Glyphs reach past their boxes (a j's tail, an f's hook): the picture holds all they draw.
    juce::Path ink;
    glyphs.createPath (ink);
    // The extra pixel around the ink leaves room for antialiased edges, and the cut to the row's
    // bounds keeps the picture from covering anything outside it.
    const auto covered = area.getUnion (ink.getBounds().getSmallestIntegerContainer().expanded (1)).getIntersection (row.getLocalBounds());
    juce::Image whole (juce::Image::ARGB, juce::jmax (1, covered.getWidth()), juce::jmax (1, covered.getHeight()), true);

    {
        juce::Graphics g (whole);

        {
            // The state is restored so that nothing the backdrop sets, such as a clip or an
            // origin, affects the glyphs.
            juce::Graphics::ScopedSaveState state (g);
            row.paintBackdropBeneath (g, covered);
        }

        // The glyphs are placed in row coordinates. With the picture's corner at (40, 3), ink at x
        // = 45 lands at 5 in the image.
        g.setOrigin (-covered.getPosition());
        g.setColour (colour);
        glyphs.draw (g);
    }

    // A see-through pixel would lose its alpha in the RGB copy. The picture is still empty here,
    // so the caller draws live.
    if (! isOpaqueEverywhere (whole))
        return false;

    picture = whole.convertedToFormat (juce::Image::RGB);
    keptGlyphs = glyphs;
    keptArea = area;
    pictureArea = covered;
    keptColour = colour;
    keptBackdropSerial = row.getBackdrop().getPartsSerial();
    return true;
}
