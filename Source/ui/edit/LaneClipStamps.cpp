#include "LaneClipStamps.h"
#include "LaneBackdrop.h"
#include "../FervalineLookAndFeel.h"
#include "../FervalineLookAndFeelMethods.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>
#include <fervaline_engine/utilities/fervaline_DirectPixelFills.h>

#include <limits>
#include <utility>

namespace
{
    // Beside the body on either side: a drawing that reaches there would blend with its neighbours.
    constexpr int margin = 2;

    /** The body twice over the backdrop's column, at two widths side by side with margins. */
    struct Samples
    {
        static constexpr int width = 2 * LaneClipStamps::minWidth;
        static constexpr int narrowX = margin, wideX = 3 * margin + width, imageWidth = wideX + width + 1 + margin;

        Samples (FervalineLookAndFeelMethods& lf, const juce::Image& column, fervaline_engine::Clip& clip)
            : image (juce::Image::ARGB, imageWidth, column.getHeight(), false)
        {
            const auto h = column.getHeight();

            {
                const juce::Image::BitmapData from (column, juce::Image::BitmapData::readOnly);
                juce::Image::BitmapData to (image, juce::Image::BitmapData::writeOnly);

                for (int y = 0; y < h; ++y)
                {
                    const auto backdrop = *reinterpret_cast<const juce::PixelARGB*> (from.getPixelPointer (0, y));
                    auto* line = reinterpret_cast<juce::PixelARGB*> (to.getLinePointer (y));

                    for (int x = 0; x < imageWidth; ++x)
                        line[x] = backdrop;
                }
            }

            juce::Graphics g (image);
            lf.drawTrackItemBackground (g, clip, juce::Rectangle<int> (narrowX, 0, width, h).toFloat());
            lf.drawTrackItemBackground (g, clip, juce::Rectangle<int> (wideX, 0, width + 1, h).toFloat());
        }

        juce::Image image;
    };

    /** Raw pixels of an ARGB image, compared exactly. */
    struct Pixels
    {
        explicit Pixels (const juce::Image& i)  : data (i, juce::Image::BitmapData::readOnly) {}

        juce::uint32 at (int x, int y) const
        {
            return reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getInARGBMaskOrder();
        }

        bool columnsMatch (int x, const Pixels& other, int otherX) const
        {
            for (int y = 0; y < data.height; ++y)
                if (at (x, y) != other.at (otherX, y))
                    return false;

            return true;
        }

        const juce::Image::BitmapData data;
    };
}

void LaneClipStamps::clear()
{
    stamps.clear();
}

LaneClipStamps::Stamp LaneClipStamps::make (FervalineLookAndFeelMethods& lf, const LaneBackdrop& backdrop,
                                            fervaline_engine::Clip& clip)
{
    Stamp stamp;
    const auto& column = backdrop.getColumn();

    if (! column.isValid())
        return stamp;

    if (column.getFormat() != juce::Image::ARGB)
        return stamp;

    // Two drawings a column apart in width: the ends must match, every column between them
    // must be the same one and the margins must show the backdrop, or the look is not stamped.
    const Samples samples (lf, column, clip);
    const Pixels a (samples.image), c (column);
    constexpr int width = Samples::width, narrow = Samples::narrowX, wide = Samples::wideX;
    const auto h = column.getHeight();
    const auto middle = narrow + endWidth;

    for (int x = 0; x < Samples::imageWidth; ++x)
        if ((x < narrow || (x >= narrow + width && x < wide) || x >= wide + width + 1) && ! a.columnsMatch (x, c, 0))
            return stamp;

    for (int x = 0; x < endWidth; ++x)
        if (! a.columnsMatch (narrow + x, a, wide + x)
             || ! a.columnsMatch (narrow + width - endWidth + x, a, wide + width + 1 - endWidth + x))
            return stamp;

    for (int x = middle; x < narrow + width - endWidth; ++x)
        if (! a.columnsMatch (x, a, middle))
            return stamp;

    for (int x = wide + endWidth; x < wide + width + 1 - endWidth; ++x)
        if (! a.columnsMatch (x, a, middle))
            return stamp;

    for (int x = narrow; x < narrow + width; ++x)
        for (int y = 0; y < h; ++y)
            if ((a.at (x, y) >> 24) != 0xff)
                return stamp;

    // The picture: the narrow drawing's ends and the first column of its middle.
    constexpr int cells = 2 * endWidth + 1;
    stamp.picture = juce::Image (juce::Image::ARGB, cells, h, false);
    juce::Image::BitmapData to (stamp.picture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
        for (int cell = 0; cell < cells; ++cell)
        {
            const auto x = cell <= endWidth ? narrow + cell : narrow + width - (cells - cell);
            *reinterpret_cast<juce::PixelARGB*> (to.getPixelPointer (cell, y)) = juce::Colour (a.at (x, y)).getPixelARGB();
        }

    return stamp;
}

const LaneClipStamps::Stamp& LaneClipStamps::findOrMake (FervalineLookAndFeelMethods& lf, const LaneBackdrop& backdrop,
                                                         fervaline_engine::Clip& clip)
{
    // What the look-and-feel's clip body depends on: its colour, whether it is muted, the detail.
    const auto colour = clip.getColour().getARGB();
    const auto muted = clip.isMuted();
    const auto lowDetail = FervalineLookAndFeel::renderLowDetail;

    for (auto& s : stamps)
        if (s.colour == colour && s.muted == muted && s.lowDetail == lowDetail)
            return s;

    // Many colours in one lane: started again rather than searched at length.
    if ((int) stamps.size() >= maxStamps)
        stamps.clear();

    auto stamp = make (lf, backdrop, clip);
    stamp.colour = colour;
    stamp.muted = muted;
    stamp.lowDetail = lowDetail;
    stamps.push_back (std::move (stamp));
    return stamps.back();
}

bool LaneClipStamps::paint (juce::Graphics& g, FervalineLookAndFeelMethods& lf, const LaneBackdrop& backdrop,
                            fervaline_engine::Clip& clip, juce::Rectangle<int> area)
{
    const auto laneSize = backdrop.getLaneSize();
    const auto uniform = backdrop.getUniformColumns();

    if (area.getWidth() < minWidth || area.getY() != 0 || area.getHeight() != laneSize.y
         || uniform.isEmpty() || backdrop.getColumn().getHeight() != laneSize.y)
        return false;

    // Beyond the lane's edges nothing shows, so a uniform span reaching an edge takes in all
    // beyond it.
    const auto left = uniform.getStart() > 0 ? uniform.getStart() : std::numeric_limits<int>::min();
    const auto right = uniform.getEnd() < laneSize.x ? uniform.getEnd() : std::numeric_limits<int>::max();

    if (area.getX() < left || area.getRight() > right)
        return false;

    if (dynamic_cast<fervaline_engine::MarkerClip*> (&clip) != nullptr)
        return false;

    const auto& stamp = findOrMake (lf, backdrop, clip);

    if (! stamp.picture.isValid())
        return false;

    fervaline_engine::DirectPixelFills (g).drawOpaqueImageWithMiddleRepeated (stamp.picture, area);
    return true;
}
