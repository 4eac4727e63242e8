/*
 * Paints a row's backdrop either live, layer by layer, or from pieces cut out of one earlier
 * drawing. Each paint first decides whether pieces may be used, then compares the look, the
 * low-detail flag and the scheme colours with those the pieces were made for, and remakes them on
 * a difference. Both routes go through drawLayers, so the pieces hold what a live paint would
 * draw.
 */
#include "RowBackdrop.h"
#include "ImageOpacity.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeel.h"
#include "../FervalineLookAndFeelMethods.h"

#include <fervaline_engine/utilities/fervaline_DirectPixelFills.h>

namespace
{
    /** The scheme's colours the header drawing reads (a new scheme draws the parts again). */
    juce::Array<juce::Colour> currentScheme()
    {
        return { background, dark, light, containerBackground, defaultTrackColour };
    }

    // The look-and-feel is compared by address, so a change inside the same object is not noticed
    // here.
    bool sameLook (const RowBackdrop::Look& a, const RowBackdrop::Look& b)
    {
        return a.rowSize == b.rowSize && a.indentWidth == b.indentWidth && a.trackColour == b.trackColour
                && a.stackColour == b.stackColour && a.lookAndFeel == b.lookAndFeel;
    }
}

void RowBackdrop::drawLayers (juce::Graphics& g, const Look& look)
{
    const juce::Rectangle<int> area (0, 0, look.rowSize.x, look.rowSize.y);
    g.setColour (containerBackground);
    g.fillRect (area.withWidth (look.indentWidth));

    if (look.lookAndFeel != nullptr)
        look.lookAndFeel->drawTrackHeaderBackground (g, area, look.trackColour);
    else
        g.fillAll (defaultTrackColour);
}

bool RowBackdrop::isKeptFor (const Look& look) const
{
    return sameLook (look, kept) && keptLowDetail == FervalineLookAndFeel::renderLowDetail && keptScheme == currentScheme();
}

void RowBackdrop::makeParts (const Look& look)
{
    // The key is stored and the serial raised before anything can fail. A look that yields no
    // usable parts is therefore remembered too, and later paints go straight to the live layers
    // instead of trying again.
    kept = look;
    ++partsSerial;
    keptLowDetail = FervalineLookAndFeel::renderLowDetail;
    keptScheme = currentScheme();
    leftEnd = column = rightEnd = {};
    partsValid = false;

    const auto w = look.rowSize.x, h = look.rowSize.y;
    // For a row 300 wide with an indent of 20 this is 20 to 294: a left end of 20 pixels and a
    // right end of 6. Without an indent it starts at 6.
    uniform = juce::Range<int> (juce::jmax (rowEndMargin, look.indentWidth), w - rowEndMargin);

    if (h <= 0 || uniform.getLength() <= 0)
        return;

    // The whole row is drawn, so that no shape is cut at an image's edge.
    juce::Image whole (juce::Image::ARGB, w, h, true);

    {
        juce::Graphics g (whole);
        // The image starts transparent; the stack's fill goes under the layers so that the rounded
        // corners blend into it and come out opaque.
        g.fillAll (look.stackColour);
        drawLayers (g, look);
    }

    // A clipped image shares the pixels of the whole, so each piece is copied to let the
    // full-width image go.
    leftEnd = whole.getClippedImage ({ 0, 0, uniform.getStart(), h }).createCopy();
    column = whole.getClippedImage ({ uniform.getStart(), 0, 1, h }).createCopy();
    rightEnd = whole.getClippedImage ({ uniform.getEnd(), 0, w - uniform.getEnd(), h }).createCopy();
    partsValid = isOpaqueEverywhere (leftEnd) && isOpaqueEverywhere (column) && isOpaqueEverywhere (rightEnd);
}

void RowBackdrop::paint (juce::Graphics& g, const Look& look, bool insideStack)
{
    // The corners hold the stack's colour and the pieces are in unscaled pixels, so neither a row
    // outside a stack nor a scaled context can use them.
    if (! partsAllowed || ! insideStack || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        drawLayers (g, look);
        return;
    }

    if (! isKeptFor (look))
        makeParts (look);

    if (! partsValid)
    {
        drawLayers (g, look);
        return;
    }

    const auto h = look.rowSize.y;
    const auto clip = g.getClipBounds();

    fervaline_engine::DirectPixelFills fills (g);

    if (clip.getX() < uniform.getStart())
        fills.drawOpaqueImageAt (leftEnd, {});

    if (clip.getRight() > uniform.getEnd())
        fills.drawOpaqueImageAt (rightEnd, { uniform.getEnd(), 0 });

    // Limiting the area to the row's height also keeps y a valid index into the column.
    const auto middle = clip.getIntersection ({ uniform.getStart(), 0, uniform.getLength(), h });
    const juce::Image::BitmapData pixels (column, juce::Image::BitmapData::readOnly);

    // One opaque fill for each run of pixel rows of one colour.
    for (int y = middle.getY(); y < middle.getBottom();)
    {
        const auto colour = pixels.getPixelColour (0, y);
        int end = y + 1;

        while (end < middle.getBottom() && pixels.getPixelColour (0, end) == colour)
            ++end;

        fills.fill ({ middle.getX(), y, middle.getWidth(), end - y }, colour);
        y = end;
    }
}
