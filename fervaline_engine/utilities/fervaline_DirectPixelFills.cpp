/*
 * Paints rectangles, pixel columns and opaque images by writing straight into the image behind the
 * software renderer, and hands to the Graphics context what does not qualify. The constructor
 * decides once: it maps the image and notes the clip list, translation, opacity and fill colour.
 * Drawing calls give areas in the context's coordinates; forEachPartInClip moves them by the
 * origin and cuts them to the clip before a pixel is touched. Since that state is read just once,
 * the context's clip, origin and fill must be set before the object is made.
 */
#include "fervaline_DirectPixelFills.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>

// The std::wmemset calls below fill one pixel per wide character, so a platform with a 2-byte
// wchar_t, such as Windows, stops here at compile time.
static_assert (sizeof (wchar_t) == sizeof (juce::uint32), "an opaque row is written as wide characters");
static_assert (JUCE_MAJOR_VERSION == 7, "reads the software renderer's state as the toolkit's version 7 keeps it");

namespace
{
    using SoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;
    using RectangleListClip = juce::RenderingHelpers::ClipRegions<SoftwareState>::RectangleListRegion;

    // The renderer keeps its state stack to itself and those derived from it; a pointer to that
    // member, named through a derived class, reads it on any renderer.
    struct RendererState  : juce::LowLevelGraphicsSoftwareRenderer
    {
        static SoftwareState* of (juce::LowLevelGraphicsSoftwareRenderer& renderer)
        {
            // Protected access is granted because the member is named through the derived class,
            // yet the pointer has the type of the base that declares it, so it applies to a
            // renderer that is no RendererState.
            constexpr auto stack = &RendererState::stack;
            return (renderer.*stack).operator->();
        }
    };
}

namespace fervaline_engine
{

DirectPixelFills::DirectPixelFills (juce::Graphics& graphics)  : g (graphics)
{
    // Null for a context that is not the software renderer. Each early return from here on leaves
    // pixels empty.
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());

    if (renderer == nullptr)
        return;

    // The state is read now and not kept: a fill left to the context saves and restores the
    // state, which puts a copy in its place (the clip region and the image are shared with it).
    auto* state = RendererState::of (*renderer);

    // A scaled or rotated context cannot be mapped by adding an offset, which is all that the
    // direct writes do.
    if (state == nullptr || state->clip == nullptr || ! state->transform.isOnlyTranslated)
        return;

    // Other clip regions can cover a pixel in part, which a list of whole-pixel rectangles cannot
    // express.
    auto* list = dynamic_cast<RectangleListClip*> (state->clip.get());

    if (list == nullptr || ! state->image.isValid())
        return;

    // Mapped for reading too, because translucent colours are blended with what is already there.
    pixels.emplace (state->image, juce::Image::BitmapData::readWrite);

    const auto format = pixels->pixelFormat;

    // Pixels are stored as whole 32-bit values, so an RGB image packed at 3 bytes a pixel must be
    // left to the context.
    if (pixels->pixelStride != 4 || (format != juce::Image::ARGB && format != juce::Image::RGB))
    {
        pixels.reset();
        return;
    }

    clip = &list->clip;
    origin = state->transform.offset;
    opacity = state->fillType.colour.getAlpha();

    // Gradient and image fills leave fillColour empty, which sends fillRectList to the context.
    if (state->fillType.isColour())
        fillColour = state->fillType.colour.getPixelARGB();
}

void DirectPixelFills::fill (juce::Rectangle<int> area, juce::Colour colour)
{
    if (! writesDirectly())
    {
        // The saved state keeps the caller's own fill colour unchanged by this call.
        juce::Graphics::ScopedSaveState state (g);
        g.setColour (colour);
        g.fillRect (area);
    }
    else if (colour.isOpaque())
    {
        // An opaque colour replaces what is below it, so the old pixels need not be read.
        write (area, colour.getPixelARGB());
    }
    else if (! colour.isTransparent())
    {
        blend (area, colour.getPixelARGB());
    }
}

void DirectPixelFills::fill (juce::Rectangle<int> area, const juce::FillType& fillType)
{
    if (writesDirectly() && fillType.isColour())
    {
        // Only a plain colour can be written directly; gradients and images need the context's own
        // fill below.
        fill (area, fillType.colour);
        return;
    }

    juce::Graphics::ScopedSaveState state (g);
    g.setFillType (fillType);
    g.fillRect (area);
}

void DirectPixelFills::fillColumns (juce::Range<int> rows, const std::vector<Column>& columns)
{
    if (columns.empty())
        return;

    if (! writesDirectly())
    {
        juce::Graphics::ScopedSaveState state (g);

        for (auto& c : columns)
        {
            g.setColour (c.colour);
            g.fillRect (c.x, rows.getStart(), 1, rows.getLength());
        }

        return;
    }

    // Columns may come in any order, so their bounds are searched for: x of 5, 3 and 9 give left 3
    // and right 10, a span of 7 pixels.
    auto left = columns.front().x, right = left + 1;

    for (auto& c : columns)
    {
        left = juce::jmin (left, c.x);
        right = juce::jmax (right, c.x + 1);
    }

    // Converted once here rather than again for each row; the pixel form has its colour channels
    // premultiplied by alpha.
    std::vector<juce::PixelARGB> colours;
    colours.reserve (columns.size());

    for (auto& c : columns)
        colours.push_back (c.colour.getPixelARGB());

    forEachPartInClip ({ left, rows.getStart(), right - left, rows.getLength() }, [&] (juce::Rectangle<int> part)
    {
        // A row at a time, each column of it in the list's order.
        for (int y = part.getY(); y < part.getBottom(); ++y)
        {
            auto* line = pixels->getLinePointer (y);

            for (size_t i = 0; i < columns.size(); ++i)
            {
                // The part is in image pixels while the columns are in the context's coordinates,
                // hence the origin. The line pointer starts at the image's left edge, so x indexes
                // it directly.
                const auto x = columns[i].x + origin.x;

                // The span may hold gaps and the part may be just a piece of it, so each column is
                // checked against the part.
                if (x < part.getX() || x >= part.getRight() || colours[i].getAlpha() == 0)
                    continue;

                auto* pixel = line + x * pixels->pixelStride;

                if (colours[i].getAlpha() == 0xff)
                    *reinterpret_cast<juce::uint32*> (pixel) = colours[i].getNativeARGB();
                else
                    blendAt (pixel, colours[i]);
            }
        }
    });
}

void DirectPixelFills::fillRectList (const juce::RectangleList<float>& list)
{
    // One rectangle takes another road through the toolkit; columns of other shapes as well.
    if (! writesDirectly() || ! fillColour.has_value() || list.getNumRectangles() < 2 || ! areColumnsLeftToRight (list))
    {
        g.fillRectList (list);
        return;
    }

    // This is the context's fill colour as it stood at construction; a colour set on the context
    // later is not seen here.
    const auto colour = *fillColour;

    if (colour.getAlpha() == 0)
        return;

    const auto offset = origin.toFloat();
    constexpr int scale = 256;

    for (auto& r : list)
    {
        // The toolkit's edge table of rectangles: each end at a 256th of a pixel, after the
        // translation is added in floating point.
        const auto column = r + offset;
        // For a column from y 10.25 to 12.75 these are 2624 and 3264, so the rows touched are 10
        // to 12.
        const auto y1 = juce::roundToInt ((float) scale * column.getY());
        const auto y2 = juce::roundToInt ((float) scale * column.getBottom());

        if (y2 <= y1)
            continue;

        const auto firstRow = y1 >> 8, lastRow = y2 >> 8;

        // Coverage of a row, 0 to 255. In the example row 10 gets 255 - 64 = 191, row 11 gets 255
        // and row 12 gets 192. A bottom edge on a whole pixel gives its last row 0, which draws
        // nothing.
        auto levelOf = [&] (int row) -> juce::uint32
        {
            if (firstRow == lastRow)
                return (juce::uint32) (y2 - y1);

            if (row == firstRow)
                return (juce::uint32) (255 - (y1 & 255));

            return row == lastRow ? (juce::uint32) (y2 & 255) : 255u;
        };

        // The cast loses nothing: areColumnsLeftToRight admitted whole x positions only, and the
        // origin is whole as well.
        const auto x = (int) column.getX();

        // The origin is taken off because forEachPartInClip adds it again.
        forEachPartInClip ({ x - origin.x, firstRow - origin.y, 1, lastRow - firstRow + 1 }, [&] (juce::Rectangle<int> part)
        {
            auto* pixel = pixels->getPixelPointer (part.getX(), part.getY());

            for (int row = part.getY(); row < part.getBottom(); ++row, pixel += pixels->lineStride)
            {
                const auto level = levelOf (row);

                if (level >= 255)
                    blendAt (pixel, colour);
                else if (level > 0)
                    blendAt (pixel, colour, level);
            }
        });
    }
}

// Accepts only columns one pixel wide at whole, strictly rising x. No two then share a pixel, so a
// translucent colour is blended once per pixel; two columns at x 3 are refused. The limit on x
// keeps positions well within the whole numbers a float holds exactly.
bool DirectPixelFills::areColumnsLeftToRight (const juce::RectangleList<float>& list) noexcept
{
    auto previous = std::numeric_limits<float>::lowest();

    for (auto& r : list)
    {
        if (r.getWidth() != 1.0f || r.getX() != std::floor (r.getX()) || ! (r.getX() > previous)
             || std::abs (r.getX()) > 1.0e6f)
            return false;

        previous = r.getX();
    }

    return true;
}

// The caller vouches that the image is opaque: ARGB pixels are copied with their alpha, not
// blended, so translucent ones would replace the background. A context opacity below full goes to
// the toolkit, as a copy cannot fade.
void DirectPixelFills::drawOpaqueImageAt (const juce::Image& image, juce::Point<int> topLeft)
{
    const auto format = image.getFormat();

    if (! writesDirectly() || opacity != 0xff || (format != juce::Image::ARGB && format != juce::Image::RGB))
    {
        g.drawImageAt (image, topLeft.x, topLeft.y);
        return;
    }

    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const bool fourBytes = format == juce::Image::ARGB;

    if (fourBytes && source.pixelStride != 4)
    {
        g.drawImageAt (image, topLeft.x, topLeft.y);
        return;
    }

    // Where the image's top left falls in target pixels. With topLeft x 10 and origin x 5 it is
    // 15, so a part that starts at 20 reads from source column 5.
    const auto imageOrigin = topLeft + origin;

    forEachPartInClip (image.getBounds() + topLeft, [&] (juce::Rectangle<int> part)
    {
        for (int y = part.getY(); y < part.getBottom(); ++y)
        {
            auto* dest = pixels->getPixelPointer (part.getX(), y);
            const auto* src = source.getPixelPointer (part.getX() - imageOrigin.x, y - imageOrigin.y);

            if (fourBytes)
            {
                std::memcpy (dest, src, (size_t) part.getWidth() * 4);
                continue;
            }

            // An RGB pixel is opaque: the toolkit sets it, in full alpha on an ARGB target.
            for (int x = 0; x < part.getWidth(); ++x, dest += 4, src += source.pixelStride)
            {
                // RGB sources may use a different pixel stride from the target's 4 bytes, so they
                // are converted one by one.
                const auto& rgb = *reinterpret_cast<const juce::PixelRGB*> (src);
                *reinterpret_cast<juce::uint32*> (dest) = 0xff000000u | ((juce::uint32) rgb.getRed() << 16)
                                                           | ((juce::uint32) rgb.getGreen() << 8) | rgb.getBlue();
            }
        }
    });
}

void DirectPixelFills::drawOpaqueImageAtFullOpacity (juce::Graphics& g, const juce::Image& image, juce::Point<int> topLeft)
{
    juce::Graphics::ScopedSaveState state (g);
    // Must come before the DirectPixelFills is made, since its constructor reads the opacity;
    // otherwise a faded context would force the slower route.
    g.setOpacity (1.0f);
    DirectPixelFills (g).drawOpaqueImageAt (image, topLeft);
}

// Widens an image by repeating its centre column. An image 21 wide has ends of 10, so an area 100
// wide gets 10 copied columns, 80 repeats of column 10, then 10 copied columns.
void DirectPixelFills::drawOpaqueImageWithMiddleRepeated (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto ends = image.getWidth() / 2, h = image.getHeight();
    // An odd width leaves exactly one centre column. The heights must match because rows are
    // copied one to one.
    const bool fits = h == area.getHeight() && image.getWidth() <= area.getWidth() && image.getWidth() % 2 == 1;
    jassert (fits);

    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);

    // Otherwise the toolkit's own copies (which read no row the image lacks): the ends drawn,
    // the middle column tiled between them.
    if (! fits || ! writesDirectly() || image.getFormat() != juce::Image::ARGB || source.pixelStride != 4)
    {
        juce::Graphics::ScopedSaveState state (g);
        // Full opacity matches the direct route, which overwrites pixels whatever the context's
        // opacity.
        g.setOpacity (1.0f);
        g.drawImageAt (image.getClippedImage ({ 0, 0, ends, h }), area.getX(), area.getY());
        g.drawImageAt (image.getClippedImage ({ ends + 1, 0, ends, h }), area.getRight() - ends, area.getY());
        g.setTiledImageFill (image.getClippedImage ({ ends, 0, 1, h }), area.getX(), area.getY(), 1.0f);
        g.fillRect (area.reduced (ends, 0));
        return;
    }

    const auto target = area + origin;
    const auto middle = target.reduced (ends, 0);

    forEachPartInClip (area, [&] (juce::Rectangle<int> part)
    {
        // A clip part may start or end anywhere, so it is split into its shares of the left end,
        // middle and right end; a share it does not reach is empty.
        const auto left = part.getHorizontalRange().getIntersectionWith ({ target.getX(), middle.getX() });
        const auto between = part.getHorizontalRange().getIntersectionWith (middle.getHorizontalRange());
        const auto right = part.getHorizontalRange().getIntersectionWith ({ middle.getRight(), target.getRight() });

        for (int y = part.getY(); y < part.getBottom(); ++y)
        {
            const auto row = y - target.getY();
            auto* line = reinterpret_cast<juce::uint32*> (pixels->getLinePointer (y));
            const auto* from = reinterpret_cast<const juce::uint32*> (source.getLinePointer (row));

            if (! left.isEmpty())
                std::memcpy (line + left.getStart(), from + (left.getStart() - target.getX()), (size_t) left.getLength() * 4);

            if (! between.isEmpty())
                std::wmemset (reinterpret_cast<wchar_t*> (line + between.getStart()), static_cast<wchar_t> (from[ends]),
                              (size_t) between.getLength());

            // The right end starts one past the centre column in the source. In the example, with
            // the target at x 0, x 95 reads column 95 - 90 + 10 + 1 = 16.
            if (! right.isEmpty())
                std::memcpy (line + right.getStart(), from + (right.getStart() - middle.getRight() + ends + 1),
                             (size_t) right.getLength() * 4);
        }
    });
}

// For opaque colours: the whole pixel is overwritten, alpha included.
void DirectPixelFills::write (juce::Rectangle<int> area, juce::PixelARGB colour)
{
    const auto value = static_cast<wchar_t> (colour.getNativeARGB());

    forEachPartInClip (area, [&] (juce::Rectangle<int> part)
    {
        auto* line = pixels->getPixelPointer (part.getX(), part.getY());

        for (int y = 0; y < part.getHeight(); ++y, line += pixels->lineStride)
            std::wmemset (reinterpret_cast<wchar_t*> (line), value, (size_t) part.getWidth());
    });
}

void DirectPixelFills::blend (juce::Rectangle<int> area, juce::PixelARGB colour)
{
    forEachPartInClip (area, [&] (juce::Rectangle<int> part)
    {
        auto* line = pixels->getPixelPointer (part.getX(), part.getY());

        for (int y = 0; y < part.getHeight(); ++y, line += pixels->lineStride)
            for (int x = 0; x < part.getWidth(); ++x)
                blendAt (line + x * pixels->pixelStride, colour);
    });
}

// Calls the function with each non-empty piece of the area, in image pixels. The writers do no
// bounds check of their own, so they rely on the clip lying within the image, and blending relies
// on its rectangles not overlapping.
template <typename Function>
void DirectPixelFills::forEachPartInClip (juce::Rectangle<int> area, Function&& function) const
{
    const auto target = area + origin;

    for (auto& r : *clip)
        if (const auto part = r.getIntersection (target); ! part.isEmpty())
            function (part);
}

void DirectPixelFills::blendAt (juce::uint8* pixel, juce::PixelARGB colour) const noexcept
{
    // The toolkit's own blend of each format.
    if (pixels->pixelFormat == juce::Image::ARGB)
        reinterpret_cast<juce::PixelARGB*> (pixel)->blend (colour);
    else
        reinterpret_cast<juce::PixelRGB*> (pixel)->blend (colour);
}

// The level scales the colour's strength for a partly covered pixel; fillRectList passes 1 to 254
// and uses the plain blend for full coverage.
void DirectPixelFills::blendAt (juce::uint8* pixel, juce::PixelARGB colour, juce::uint32 level) const noexcept
{
    if (pixels->pixelFormat == juce::Image::ARGB)
        reinterpret_cast<juce::PixelARGB*> (pixel)->blend (colour, level);
    else
        reinterpret_cast<juce::PixelRGB*> (pixel)->blend (colour, level);
}

} // namespace fervaline_engine
