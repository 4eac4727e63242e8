/*
 * Draws the background behind a lane once, so that painting at a scale of 1 needs only image
 * copies and solid fills. update() has to run first: it splits the lane into two end images and a
 * middle whose pixel rows are each one colour, sampled from a single column. paint() plays these
 * parts back, or redraws the layers at any other scale. Both go through drawLayered(), which keeps
 * the layers and their order the same.
 */
#include "LaneBackdrop.h"
#include "ImageOpacity.h"
#include "../FervalineLookAndFeelMethods.h"

#include <fervaline_engine/utilities/fervaline_DirectPixelFills.h>

bool LaneBackdrop::update (FervalineLookAndFeelMethods& lf, juce::Rectangle<int> laneInRow, juce::Point<int> newRowSize,
                           juce::Colour newTrackColour, juce::Colour newStackColour)
{
    lane = laneInRow;
    rowSize = newRowSize;
    trackColour = newTrackColour;
    stackColour = newStackColour;
    // Emptied before the early return, so a refused lane leaves no parts of the previous one to be
    // painted.
    column = leftEnd = rightEnd = {};
    runs.clear();

    // The lane must fill the row's whole height.
    if (lane.isEmpty() || lane.getY() != 0 || lane.getBottom() != rowSize.y)
        return false;

    // In lane coordinates: the span where every pixel row is one colour, and the ends beside it.
    uniform = lane.getHorizontalRange().getIntersectionWith ({ rowEndMargin, rowSize.x - rowEndMargin }) - lane.getX();

    // With no such span both ends of the range lie at the lane's width: the column and the right
    // end come out empty and the left end holds the whole lane.
    if (uniform.isEmpty())
        uniform = { lane.getWidth(), lane.getWidth() };

    column = drawPart ({ uniform.getStart(), uniform.getStart() + 1 }, lf);
    leftEnd = drawPart ({ 0, uniform.getStart() }, lf);
    rightEnd = drawPart ({ uniform.getEnd(), lane.getWidth() }, lf);

    if (column.isValid())
    {
        const juce::Image::BitmapData pixels (column, juce::Image::BitmapData::readOnly);

        // Neighbouring pixels of equal colour become one run: colours A, A, B give a run at 0 of
        // height 2 and one at 2 of height 1.
        for (int y = 0; y < column.getHeight();)
        {
            const auto colour = pixels.getPixelColour (0, y);
            int end = y + 1;

            while (end < column.getHeight() && pixels.getPixelColour (0, end) == colour)
                ++end;

            runs.push_back ({ y, end - y, juce::FillType (colour) });
            y = end;
        }
    }

    // An empty part is left out of the test, as it has no pixels to paint.
    return (! column.isValid() || isOpaqueEverywhere (column))
             && (! leftEnd.isValid() || isOpaqueEverywhere (leftEnd))
             && (! rightEnd.isValid() || isOpaqueEverywhere (rightEnd));
}

juce::Image LaneBackdrop::drawPart (juce::Range<int> columns, FervalineLookAndFeelMethods& lf) const
{
    columns = columns.getIntersectionWith ({ 0, lane.getWidth() });

    if (columns.isEmpty())
        return {};

    // Shapes cut at an image's edge come out a shade lighter in the pixels along the cut: the
    // part is drawn with a margin and the margin left out.
    constexpr int pad = 2;
    // The image starts out clear, so pixels that the layers don't cover stay transparent and fail
    // the opacity test in update().
    juce::Image padded (juce::Image::ARGB, columns.getLength() + 2 * pad, lane.getHeight(), true);

    {
        juce::Graphics g (padded);
        // Puts the first wanted column just after the margin: for columns 398 to 400 the shift is
        // -396, so column 398 lands on pixel 2.
        g.setOrigin ({ pad - columns.getStart(), 0 });
        drawLayered (g, lf);
    }

    return padded.getClippedImage ({ pad, 0, columns.getLength(), lane.getHeight() });
}

void LaneBackdrop::drawLayered (juce::Graphics& g, FervalineLookAndFeelMethods& lf) const
{
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The header is drawn in row coordinates and at the row's full size, so what shows in the
        // lane lines up with the rest of the row.
        g.setOrigin (-lane.getPosition());
        g.setColour (stackColour);
        g.fillRect (lane);
        lf.drawTrackHeaderBackground (g, { 0, 0, rowSize.x, rowSize.y }, trackColour);
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (lane.withZeroOrigin());
    lf.fillTrackItemHolderBackground (g, lane.withZeroOrigin().toFloat());
}

void LaneBackdrop::paint (juce::Graphics& g, FervalineLookAndFeelMethods& lf) const
{
    // Scaled drawing lands on other device pixels than the parts': the layers are drawn for
    // those pixels, again with a margin beside the cuts.
    if (const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor(); scale != 1.0f)
    {
        constexpr int pad = 2;
        // A lane of 100 by 40 at scale 1.5 is drawn at 150 by 60 and placed back at 1 / 1.5, so
        // image pixels match device pixels.
        const auto w = juce::roundToInt ((float) lane.getWidth() * scale), h = juce::roundToInt ((float) lane.getHeight() * scale);
        juce::Image padded (juce::Image::ARGB, w + 2 * pad, juce::jmax (1, h), true);

        {
            juce::Graphics pg (padded);
            pg.setOrigin ({ pad, 0 });
            pg.addTransform (juce::AffineTransform::scale (scale));
            drawLayered (pg, lf);
        }

        g.drawImageTransformed (padded.getClippedImage ({ pad, 0, w, h }), juce::AffineTransform::scale (1.0f / scale));
        return;
    }

    fervaline_engine::DirectPixelFills fills (g);

    if (leftEnd.isValid())
        fills.drawOpaqueImageAt (leftEnd, {});

    if (rightEnd.isValid())
        fills.drawOpaqueImageAt (rightEnd, { uniform.getEnd(), 0 });

    if (! column.isValid())
        return;

    // The ends are painted already, so the fills keep to the middle span and to what needs
    // repainting.
    const auto clip = g.getClipBounds().getIntersection ({ uniform.getStart(), 0, uniform.getLength(), lane.getHeight() });

    if (clip.isEmpty() || runs.empty())
        return;

    // One opaque fill for each run of pixel rows of one colour.
    for (auto& run : runs)
    {
        const auto rows = juce::Range<int> (run.y, run.y + run.height).getIntersectionWith (clip.getVerticalRange());

        if (! rows.isEmpty())
            fills.fill ({ clip.getX(), rows.getStart(), clip.getWidth(), rows.getLength() }, run.fill);
    }
}
