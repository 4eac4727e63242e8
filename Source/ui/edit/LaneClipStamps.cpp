#include "LaneClipStamps.h"
#include "LaneBackdrop.h"
#include "../FervalineLookAndFeel.h"
#include "../FervalineLookAndFeelMethods.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>

#include <algorithm>
#include <limits>

namespace
{
    // Beside the body on either side: a drawing that reaches there would blend with its neighbours.
    constexpr int margin = 2;

    /** The backdrop's column across an image, the body drawn over it at `width` pixels. */
    juce::Image drawOverBackdrop (FervalineLookAndFeelMethods& lf, const juce::Image& column,
                                  fervaline_engine::Clip& clip, int width)
    {
        const auto h = column.getHeight();
        juce::Image image (juce::Image::ARGB, width + 2 * margin, h, false);

        {
            const juce::Image::BitmapData from (column, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData to (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < h; ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    to.setPixelColour (x, y, from.getPixelColour (0, y));
        }

        juce::Graphics g (image);
        lf.drawTrackItemBackground (g, clip, juce::Rectangle<int> (margin, 0, width, h).toFloat());
        return image;
    }

    bool columnsMatch (const juce::Image::BitmapData& a, int ax, const juce::Image::BitmapData& b, int bx, int height)
    {
        for (int y = 0; y < height; ++y)
            if (a.getPixelColour (ax, y) != b.getPixelColour (bx, y))
                return false;

        return true;
    }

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

    // Two drawings a column apart in width: the ends must match and every column between them
    // must be the same one, or the look is not stamped.
    constexpr int width = 2 * minWidth;
    const auto narrow = drawOverBackdrop (lf, column, clip, width);
    const auto wide = drawOverBackdrop (lf, column, clip, width + 1);
    const juce::Image::BitmapData a (narrow, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (wide, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData c (column, juce::Image::BitmapData::readOnly);
    const auto h = column.getHeight();
    const auto middle = margin + endWidth;

    for (int x = 0; x < margin; ++x)
        if (! columnsMatch (a, x, c, 0, h) || ! columnsMatch (a, margin + width + x, c, 0, h)
             || ! columnsMatch (b, x, c, 0, h) || ! columnsMatch (b, margin + width + 1 + x, c, 0, h))
            return stamp;

    for (int x = 0; x < endWidth; ++x)
        if (! columnsMatch (a, margin + x, b, margin + x, h)
             || ! columnsMatch (a, margin + width - endWidth + x, b, margin + width + 1 - endWidth + x, h))
            return stamp;

    for (int x = middle; x < margin + width - endWidth; ++x)
        if (! columnsMatch (a, x, a, middle, h))
            return stamp;

    for (int x = middle; x < margin + width + 1 - endWidth; ++x)
        if (! columnsMatch (b, x, a, middle, h))
            return stamp;

    for (int y = 0; y < h; ++y)
        if (! a.getPixelColour (middle, y).isOpaque())
            return stamp;

    // Each pixel row as cells: the left end's pixels, the middle (any width), the right end's.
    // Neighbouring cells of one colour make one span; spans of the backdrop's colour are left
    // out, and a span that continues one of the row above grows it.
    constexpr int cells = 2 * endWidth + 1;

    auto startOf = [] (int cell) -> Edge
    {
        return cell <= endWidth ? Edge { cell, false } : Edge { cells - cell, true };
    };

    auto endOf = [] (int cell) -> Edge   // exclusive
    {
        return cell < endWidth ? Edge { cell + 1, false } : Edge { cells - 1 - cell, true };
    };

    for (int y = 0; y < h; ++y)
    {
        auto colourOf = [&] (int cell)
        {
            return a.getPixelColour (cell <= endWidth ? margin + cell : margin + width - (cells - cell), y);
        };

        const auto backdropColour = c.getPixelColour (0, y);

        for (int cell = 0; cell < cells;)
        {
            const auto colour = colourOf (cell);
            int last = cell;

            while (last + 1 < cells && colourOf (last + 1) == colour)
                ++last;

            if (colour != backdropColour)
            {
                const Span span { y, 1, startOf (cell), endOf (last), colour, juce::FillType (colour) };
                auto above = std::find_if (stamp.spans.begin(), stamp.spans.end(), [&] (const Span& s)
                {
                    return s.y + s.height == y && s.start == span.start && s.end == span.end && s.colour == colour;
                });

                if (above != stamp.spans.end())
                    ++above->height;
                else
                    stamp.spans.push_back (span);
            }

            cell = last + 1;
        }
    }

    stamp.usable = true;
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

    if (! stamp.usable)
        return false;

    if (stamp.spans.empty())
        return true;

    // Set through the graphics once, so that a state save it still owes the caller is made;
    // then straight on its context.
    g.setColour (stamp.spans.front().colour);
    auto& context = g.getInternalContext();
    const auto x = area.getX(), w = area.getWidth();

    for (auto& span : stamp.spans)
    {
        context.setFill (span.fill);
        context.fillRect ({ x + span.start.at (w), span.y, span.end.at (w) - span.start.at (w), span.height }, false);
    }

    return true;
}
