/*
 * Draws edged shapes, buttons, panels and lamps, works out track colours, and builds the paths
 * such drawings need. Rims come from filling an edge path that scaleAboutCentre has stretched or
 * shrunk, layered under or over the shape's own fill. The two banded fills split a tall shape into
 * plain rectangles and two clipped end strips, and fall back to an ordinary path fill when their
 * conditions do not hold. A track's own colour is rounded to the palette before any
 * control-surface tint goes on. Nothing is kept from one call to the next.
 */
#include "RenderingHelpers.h"
#include "ColourVariables.h"
#include "FervalineLookAndFeel.h"
#include "edit/trackitems/TrackItemComponent.h"

#include <effects/editor/fervaline_PluginLookAndFeel.h>

#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>

#include <cmath>

namespace
{
    void fillRim (juce::Graphics& g, const juce::Path& edge, juce::Rectangle<float> about, float delta)
    {
        // For empty bounds the scale would be the identity and the edge would be drawn at its own
        // size, so nothing is drawn.
        if (! about.isEmpty())
            g.fillPath (edge, scaleAboutCentre (about, delta, delta));
    }

    /** Calls the fill with the clip reduced to the area's top rows, then to its bottom rows. */
    template <typename Fill>
    void fillWithinEndRows (juce::Graphics& g, juce::Rectangle<int> area, int rows, Fill&& fill)
    {
        for (auto ends : { area.withHeight (rows), area.withTop (area.getBottom() - rows) })
        {
            // Each strip needs its own saved state, or the second clip would be cut from the
            // first. Zero rows leave an empty clip, and the fill is not called.
            juce::Graphics::ScopedSaveState state (g);

            if (g.reduceClipRegion (ends))
                fill();
        }
    }

    const juce::uint32 nineColourPalette[] = { 0xFFFF4C4C, 0xFFC5D962, 0xFF93D962, 0xFF41D980, 0xFF4CC3FF,
                                               0xFF4C88FF, 0xFF9D62D9, 0xFFD9418D, 0xFFD941A5 };
}

//==============================================================================
juce::AffineTransform scaleAboutCentre (juce::Rectangle<float> b, float deltaWidth, float deltaHeight)
{
    if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
        return {};

    // The deltas are for the whole width and height, so each side moves by half of them: 100 by 20
    // with deltas of 1 scales by 1.01 and 1.05, half a pixel out on each side.
    return juce::AffineTransform::scale ((b.getWidth() + deltaWidth) / b.getWidth(), (b.getHeight() + deltaHeight) / b.getHeight(),
                                         b.getCentreX(), b.getCentreY());
}

void fillRoundedRectangleByBands (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    const auto whole = area.toNearestInt();
    const int band = (int) cornerSize;

    // Only corners of whole pixels: the path clipped in a row its straight sides pass gives an
    // edge pixel of the clip's last row a level apart from the whole path's fill.
    if (whole.toFloat() != area || (float) band != cornerSize || band < 0 || whole.getHeight() <= 2 * band
         || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        g.fillRoundedRectangle (area, cornerSize);
        return;
    }

    // A corner spans at most cornerSize rows; the rows between have straight sides on whole
    // pixels, which the path's edge table covers fully, as a rectangle fill does.
    g.fillRect (whole.withTrimmedTop (band).withTrimmedBottom (band));

    // With corners of 4 in an area 40 high from y 0, the rectangle has filled rows 4 to 35, and
    // the strips fill 0 to 3 and 36 to 39. No row is filled twice, which a translucent fill would
    // show.
    fillWithinEndRows (g, whole, band, [&] { g.fillRoundedRectangle (area, cornerSize); });
}

void fillRectangleOutlineByBands (juce::Graphics& g, const juce::Path& outline, juce::Rectangle<int> area, int cornerRows)
{
    // A width of 1 would put both side columns on the same pixels, and a translucent fill would
    // cover them twice.
    if (cornerRows < 0 || area.getWidth() < 2 || area.getHeight() <= 2 * cornerRows
         || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        g.fillPath (outline);
        return;
    }

    // Between the corners each side covers its pixel column fully, as a rectangle fill does.
    const auto sides = area.reduced (0, cornerRows);
    // For a 60 by 30 area at the origin with 3 corner rows, the sides are columns 0 and 59, rows 3
    // to 26.
    g.fillRect (sides.withWidth (1));
    g.fillRect (sides.withLeft (sides.getRight() - 1));

    fillWithinEndRows (g, area, cornerRows, [&] { g.fillPath (outline); });
}

void fillShapeWithEdges (juce::Graphics& g, const juce::Path& shape, const juce::Path& edge,
                         juce::Colour fill, juce::Colour outerEdge, juce::Colour innerEdge)
{
    if (g.isClipEmpty())
        return;

    auto b = edge.getBounds();

    if (! outerEdge.isTransparent() && ! edge.isEmpty())
    {
        // The order of the three layers matters: the shape covers the inner part of this rim, and
        // the inner rim comes last because the fill would hide it.
        g.setColour (outerEdge);
        fillRim (g, edge, b, 1.0f);
    }

    if (! shape.isEmpty())
    {
        g.setColour (fill);
        g.fillPath (shape);
    }

    if (! innerEdge.isTransparent() && ! edge.isEmpty())
    {
        g.setColour (innerEdge);
        fillRim (g, edge, b, -1.0f);
    }
}

void drawButtonShape (juce::Graphics& g, bool isMouseOver, juce::Rectangle<int> area, bool isButtonDown,
                      juce::Colour base, juce::Colour edge)
{
    if (area.isEmpty())
        return;

    auto r = area.toFloat();

    if (! base.isTransparent())
    {
        // Insets of 0.5 and 1.5 centre the one-pixel lines on whole pixels, so this outline takes
        // the outermost pixel and the inner edge takes the next one.
        g.setColour (dark.withAlpha (0.32f));
        g.drawRoundedRectangle (r.reduced (0.5f), 2.0f, 1.0f);
    }

    g.setColour (isButtonDown ? base.overlaidWith (light.withAlpha (0.12f))
                              : isMouseOver ? base.overlaidWith (light.withAlpha (0.08f)) : base);
    g.fillRoundedRectangle (r.reduced (1.0f), 2.0f);

    if (! base.isTransparent())
    {
        g.setColour (edge);
        g.drawRoundedRectangle (r.reduced (1.5f), 2.0f, 1.0f);
    }
}

void drawPanelBackground (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    if (area.isEmpty())
        return;

    const auto outer = dark.withAlpha (0.48f), inner = light.withAlpha (0.04f);

    // Without translucent windows the area outside round corners could not show what lies behind
    // it, so the corners are square.
    if (juce::Desktop::canUseSemiTransparentWindows())
    {
        g.setColour (colour);
        g.fillRoundedRectangle (area, 5.0f);
        g.setColour (outer);
        g.drawRoundedRectangle (area.reduced (0.5f), 5.0f, 1.0f);
        g.setColour (inner);
        g.drawRoundedRectangle (area.reduced (1.5f), 5.0f, 1.0f);
    }
    else
    {
        g.setColour (colour);
        g.fillRect (area);
        g.setColour (outer);
        g.drawRect (area.reduced (0.5f), 1.0f);
        g.setColour (inner);
        g.drawRect (area.reduced (1.5f), 1.0f);
    }
}

juce::Font getFontForRowHeight (int rowHeight)
{
    // A row of 30 counts as 23 and gives a height of 17.94; a row of 16 counts as 20 and gives
    // 15.6.
    return juce::Font().withHeight (0.78f * (float) juce::jlimit (20, 23, rowHeight));
}

//==============================================================================
juce::Colour getPaletteColour (int index)
{
    return juce::Colour (juce::isPositiveAndBelow (index, (int) std::size (nineColourPalette)) ? nineColourPalette[index]
                                                                                               : 0xFFFFFFFF);
}

juce::Colour getAltPaletteColour (int index)
{
    switch (index)
    {
        case 1:  return juce::Colour (0xFF93D962);
        case 2:  return juce::Colour (0xFF4CC3FF);
        case 3:  return juce::Colour (0xFF9D62D9);
        case 4:  return juce::Colour (0xFFFF4C4C);
        default: return juce::Colour (0xFFFFC34C);
    }
}

juce::Colour quantiseToPaletteColour (juce::Colour c)
{
    // Nearest of nine hues, halves to even; a hue past 17/18 is nearest to red again.
    auto index = (int) std::nearbyint (c.getHue() * 9.0f);
    // A hue of 0.95 gives 8.55, rounds to 9 and wraps to 0. Greys have a hue of 0, so they also
    // become the first palette colour; saturation and brightness play no part.
    return getPaletteColour (index % 9);
}

juce::Colour getTrackDisplayColour (const fervaline_engine::Track& track)
{
    using fervaline_engine::Track;

    switch (track.getKind())
    {
        case Track::markerTrackKind:
        case Track::barsBeatsMarkerTrackKind:
        case Track::timecodeMarkerTrackKind:
        case Track::tempoTrackKind:
            return tempoAndMarkerTrackBackground;

        default:
            break;
    }

    auto colour = track.getColour();
    return colour.getAlpha() == 0 ? defaultTrackColour : quantiseToPaletteColour (colour);
}

juce::Colour getTrackColourWithSurfaceHighlight (const fervaline_engine::Track& track)
{
    auto colour = getTrackDisplayColour (track);
    // Painting must not bring the surface manager into being, so a missing one just means no tint.
    auto* surfaces = fervaline_engine::ExternalControllerManager::getInstanceWithoutCreating();

    // The surfaces' banks count the tracks of the Edit they follow, and only that one.
    if (surfaces == nullptr || surfaces->getCurrentEdit() != &track.edit)
        return colour;

    // The index counts the tracks visited before this one, so the third track visited gives 2;
    // found stays -1 if the walk does not meet the track.
    int index = 0, found = -1;

    track.edit.forEachTrack ([&] (fervaline_engine::Track& t)
    {
        if (&t == &track)
        {
            found = index;
            return false;
        }

        ++index;
        return true;
    });

    if (surfaces->isTrackInSurfaceBank (found))
        colour = colour.overlaidWith (surfaces->getSurfaceColourForTrack (found).withAlpha (0.2f));

    return colour;
}

//==============================================================================
juce::Path createTrackItemOutlinePath (juce::Rectangle<float> area)
{
    auto left = area.getX() + 0.5f, top = area.getY() + 0.5f;
    auto right = area.getRight() - 0.5f, bottom = area.getBottom() - 0.5f;

    juce::Path p;
    // The path is left open across the top-right corner: for a 60 by 20 area at the origin it runs
    // from (49.5, 0.5) round to (59.5, 10.5). The limits keep both ends on the rectangle when it
    // is narrower or lower than the cut.
    p.startNewSubPath (juce::jmax (right - 10.0f, left), top);
    p.lineTo (left, top);
    p.lineTo (left, bottom);
    p.lineTo (right, bottom);
    p.lineTo (right, juce::jmin (top + 10.0f, bottom));

    auto rounded = p.createPathWithRoundedCorners (2.0f);
    // Closing after the rounding draws the cut as a straight line with sharp ends; closed earlier,
    // those two corners would be rounded as well.
    rounded.closeSubPath();
    return rounded;
}

void drawMarkerOutline (juce::Graphics& g, TrackItemComponent& item, int width, int height)
{
    const auto range = item.getTimeRange();
    // An item from x -3000 to 900 in a width of 500 is drawn from -10 to 510, which keeps the path
    // short and its left and right sides out of sight.
    const int x1 = juce::jmax ((int) std::floor (item.timeToX (range.getStart())), -10);
    const int x2 = juce::jmin ((int) std::floor (item.timeToX (range.getEnd())), width + 10);
    const auto outline = createTrackItemOutlinePath (juce::Rectangle<int> (x1, 0, x2 - x1, height).toFloat());
    g.strokePath (outline, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void createScrollbarThumbPath (juce::Path& thumb, juce::Path& outline, int x, int y, int width, int height,
                               bool isVertical, int thumbStart, int thumbSize)
{
    thumb.clear();
    outline.clear();

    if (thumbSize <= 0)
        return;

    // The margin on each side is 0.3 of the bar's thickness: a vertical bar 10 wide at y 0 has a
    // thumb 4 wide with ends of radius 2, and a start of 20 with a size of 50 covers y 23 to 67.
    auto t = 0.3f * (float) (isVertical ? width : height);
    auto m = 2.0f * t;

    if (isVertical)
    {
        auto w = (float) width - m;
        thumb.addRoundedRectangle ((float) x + t, (float) thumbStart + t, w, (float) thumbSize - m, w / 2.0f, w / 2.0f);
    }
    else
    {
        auto h = (float) height - m;
        thumb.addRoundedRectangle ((float) thumbStart + t, (float) y + t, (float) thumbSize - m, h, h / 2.0f, h / 2.0f);
    }

    juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (outline, thumb);
}

juce::Path createStroke (const juce::Path& p, float width)
{
    juce::Path stroked;
    juce::PathStrokeType (width).createStrokedPath (stroked, p);
    return stroked;
}

juce::Rectangle<float> getUpperLampGradientArea (juce::Rectangle<float> a)
{
    return a.withHeight (a.getHeight() * 2.0f).translated (0.0f, a.getHeight());
}

juce::Rectangle<float> getLowerLampGradientArea (juce::Rectangle<float> a)
{
    // A lamp from y 10 to 20 first becomes 10 to 30, then moves up to 0 to 20, so the gradient
    // ends at the lamp's own bottom.
    return a.withHeight (a.getHeight() * 2.0f).translated (0.0f, -a.getHeight());
}

void drawLamp (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> area, const juce::Path& edge,
               juce::Colour c, juce::Rectangle<float> gradientArea)
{
    if (g.isClipEmpty() || area.isEmpty())
        return;

    const bool lowDetail = FervalineLookAndFeel::renderLowDetail;

    if (! edge.isEmpty())
    {
        g.setColour (dark);
        // The rim scales about the lamp's area here, not about the edge path's own bounds as in
        // fillShapeWithEdges.
        fillRim (g, edge, area, 1.0f);
    }

    if (! shape.isEmpty())
    {
        if (lowDetail)
            g.setColour (c.overlaidWith (c.withAlpha (0.08f)));
        else
            g.setGradientFill (juce::ColourGradient::vertical (c.overlaidWith (c.withAlpha (0.12f)), gradientArea.getY(),
                                                               c.overlaidWith (c.withAlpha (0.04f)), gradientArea.getBottom()));

        g.fillPath (shape);
    }

    // A lamp exactly 50 high gets no light rim.
    if (! lowDetail && area.getHeight() > 50.0f && ! edge.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient::vertical (light.withAlpha (0.06f), gradientArea.getY(),
                                                           light.withAlpha (0.02f), gradientArea.getBottom()));
        fillRim (g, edge, area, -1.0f);
    }
}

void createMuteSoloButtonShapes (juce::Path& top, juce::Path& bottom, float indent, juce::Rectangle<int> bounds)
{
    const auto w = (float) bounds.getWidth(), h = (float) bounds.getHeight();
    const bool rounded = ! FervalineLookAndFeel::renderLowDetail;

    auto makeHalf = [rounded, indent] (juce::Point<float> a, juce::Point<float> corner, juce::Point<float> b, float closingY)
    {
        juce::Path p;
        p.startNewSubPath (a);
        p.lineTo (corner);
        p.lineTo (b);

        // Only the middle corner is rounded, because the path is still open here; the line to the
        // indent and the closing line are added afterwards and keep their sharp joins.
        if (rounded)
            p = p.createPathWithRoundedCorners (2.0f);

        p.lineTo (indent, closingY);
        p.closeSubPath();
        return p;
    };

    // For a height of 20 the top half ends at y 9 and the bottom half starts at 11, leaving a gap
    // of 2 pixels between them.
    top = makeHalf ({ 2.0f, 2.0f }, { w - 3.0f, 2.0f }, { w - 3.0f, h / 2.0f - 1.0f }, h / 2.0f - 1.0f);
    bottom = makeHalf ({ w - 3.0f, h / 2.0f + 1.0f }, { w - 3.0f, h - 2.0f }, { 2.0f, h - 2.0f }, h / 2.0f + 1.0f);
}

std::unique_ptr<juce::DrawablePath> createWhiteIcon (const fervaline::PluginLookAndFeel& lookAndFeel, const juce::String& text)
{
    auto icon = lookAndFeel.createTextIcon (text);
    icon->replaceColour (juce::Colours::black, juce::Colours::white);
    return icon;
}
