/*
 * Works out a row's plug-in area in one pass from an Input and returns plain rectangles. compute
 * fixes the area's height, has splitPluginArea divide it between blocks and LFO strip, places
 * blocks and LFOs from right to left, then passes both lists to placeConnectors. Going to two rows
 * changes the height, so area and split are made again before any block is placed.
 */
#include "TrackPluginAreaLayout.h"

void TrackPluginAreaLayout::splitPluginArea (juce::Rectangle<int> area, const Input& in, int areaY,
                                             juce::Rectangle<int>& blockArea, juce::Rectangle<int>& lfoStrip)
{
    blockArea = area;

    if (in.hasMuteSolo || in.numBlocks > 0)
    {
        // The strip sits directly above the area. In a 90-pixel row the area starts at 15, so a
        // 20-pixel strip would start at -5 and is moved to 0; with LFOs the blocks then begin at
        // 20, without them the strip shrinks to 15 pixels.
        const int c = juce::jmin (in.rowHeight / 3, 20);
        lfoStrip = { area.getX(), areaY - c, area.getWidth(), c };

        if (lfoStrip.getY() < 0)
        {
            lfoStrip.setY (0);

            if (in.numLFOs > 0)
                blockArea.setTop (juce::jmax (blockArea.getY(), lfoStrip.getBottom()));
            else
                lfoStrip.setHeight (juce::jmax (areaY, 0));
        }
    }
    else
    {
        lfoStrip = area.getHeight() < 25 ? area : area.reduced (0, (area.getHeight() - 24) / 2);
    }
}

juce::Array<juce::Rectangle<int>> TrackPluginAreaLayout::placeConnectors (const juce::Array<juce::Rectangle<int>>& items,
                                                                         juce::Rectangle<int> emptyArea)
{
    juce::Array<juce::Rectangle<int>> result;

    for (auto& r : items)
        result.add (r.translated (-r.getWidth() / 2, 0));

    result.add (items.isEmpty() ? emptyArea : items.getLast().translated (items.getLast().getWidth() / 2, 0));
    return result;
}

TrackPluginAreaLayout TrackPluginAreaLayout::compute (const Input& in)
{
    TrackPluginAreaLayout l;
    const int H = in.rowHeight, n = in.numBlocks, m = in.numLFOs;

    l.pluginAreaHeight = juce::jmin (H - 1, 60);
    l.pluginAreaY = (H - l.pluginAreaHeight) / 2;

    if (! in.showPlugins || in.pluginAreaWidth < 4 || l.pluginAreaHeight <= 0)
        return l;

    l.visible = true;

    // Reads the height and y from l on each call, so the second call picks up the two-row values.
    auto makeArea = [&] { return juce::Rectangle<int> (in.clipAreaRight + 3, l.pluginAreaY, in.pluginAreaWidth - 3, l.pluginAreaHeight); };
    auto area = makeArea();
    juce::Rectangle<int> blockArea, strip;
    splitPluginArea (area, in, l.pluginAreaY, blockArea, strip);

    if (n == 0)
    {
        l.muteSolo = blockArea.removeFromRight (30);
    }
    else
    {
        int blockWidth = (blockArea.getWidth() - 30) / n;
        juce::Rectangle<int> row;

        if (blockWidth < 36 && blockWidth < l.pluginAreaHeight)
        {
            // Rounds up, so 7 blocks count as 4 to a row: 170 usable pixels give 42 each instead
            // of 24.
            blockWidth = (blockArea.getWidth() - 30) / ((n + 1) / 2);
            l.pluginAreaHeight = juce::jmin (H - 1, 100);
            l.pluginAreaY = (H - l.pluginAreaHeight) / 2;
            area = makeArea();
            splitPluginArea (area, in, l.pluginAreaY, blockArea, strip);
            row = blockArea.removeFromBottom (blockArea.getHeight() / 2);
        }
        else
        {
            row = blockArea;
            blockArea = {};
        }

        // Taken off before slots are counted, and reserved even when muteSoloVisible ends up
        // false. The upper row is trimmed by the same 30 pixels, so both rows end at the same x.
        l.muteSolo = row.removeFromRight (30);

        if (blockWidth >= 1)
        {
            int slotsLeft = juce::jmax (1, row.getWidth() / blockWidth);
            l.blocks.resize (n);

            // Going from last to first puts the later blocks in the bottom row: of those 7, blocks
            // 3 to 6 go below and 0 to 2 above, with the gap at the top left.
            for (int i = n; --i >= 0;)
            {
                if (slotsLeft <= 0)
                {
                    row = blockArea.removeFromTop (row.getHeight()).withTrimmedRight (30);
                    slotsLeft = juce::jmax (1, row.getWidth() / blockWidth);   // a cell for every block
                }

                // Dividing the remaining width by the remaining slots spreads the rounding: 170
                // pixels in 4 slots give 42, 42, 43 and 43. The 8 pixels added next make each
                // block overlap what lies to its right.
                auto cell = row.removeFromRight (row.getWidth() / slotsLeft);
                l.blocks.set (i, cell.withWidth (cell.getWidth() + 8));
                --slotsLeft;
            }
        }
        else
        {
            // Too narrow to hold a block of a pixel: nothing is shown.
            l.visible = false;
            return l;
        }
    }

    l.connectors = placeConnectors (l.blocks, l.blocks.isEmpty() ? blockArea : juce::Rectangle<int>());

    if (m > 0 && ! strip.isEmpty())
    {
        // No LFO is wider than the strip is high. Three in a 200 by 20 strip take 68 pixels with
        // their gaps and are centred.
        const int width = juce::jmin (strip.getWidth() / m, strip.getHeight());
        const int total = m * (width + 4) - 4;

        if (total < strip.getWidth())
            strip = strip.withSizeKeepingCentre (total, strip.getHeight());

        l.lfos.resize (m);

        for (int i = m; --i >= 0;)
        {
            l.lfos.set (i, strip.removeFromRight (width));
            strip.removeFromRight (4);
        }
    }

    // The strip counts here only when no LFO was placed, so what the loop left of it has no
    // effect.
    l.lfoConnectors = placeConnectors (l.lfos, strip);
    l.muteSoloVisible = in.hasMuteSolo && in.pluginAreaWidth >= 4;
    return l;
}
