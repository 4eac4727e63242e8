/*
 * Paints a body from cached strips. The draw method refuses areas that copying can't reproduce,
 * then looks up the height and colour; on a miss, makeEntry renders a narrow sample and cuts it
 * up. A false result leaves the painting to the caller. The key omits drawBody, so drawBody must
 * paint alike for equal heights and colours.
 */
#include "ClipBodyImages.h"

namespace
{
    bool isWhole (float v)      { return v == std::floor (v); }

    bool sameColumns (const juce::Image& image, int a, int b)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (a, y) != image.getPixelAt (b, y))
                return false;

        return true;
    }
}

bool ClipBodyImages::draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                           const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& drawBody)
{
    // The width must be at least 13: two ends of 6 and one middle column. Fractional edges would
    // need blended border pixels, which the strips don't hold.
    if (! enabled || area.getWidth() < (float) (2 * endWidth + 1) || area.getHeight() < 1.0f || area.getHeight() > 2048.0f
         || ! (isWhole (area.getX()) && isWhole (area.getY()) && isWhole (area.getWidth()) && isWhole (area.getHeight())))
        return false;

    auto& context = g.getInternalContext();

    if (context.getPhysicalPixelScaleFactor() != 1.0f)
        return false;

    const auto r = area.toNearestInt();
    const auto key = std::make_pair (r.getHeight(), colour.getARGB());
    auto found = entries.find (key);

    if (found == entries.end())
    {
        if (entries.size() >= maxEntries)
            entries.clear();

        // Unusable entries are stored too, so a body that failed the column test isn't sampled
        // again on each paint.
        found = entries.emplace (key, makeEntry (r.getHeight(), colour, drawBody)).first;
    }

    const auto& entry = found->second;

    if (! entry.usable)
        return false;

    // Images are drawn at the context's opacity, which the caller's last colour may have set.
    g.setOpacity (1.0f);
    g.drawImageAt (entry.left, r.getX(), r.getY());
    g.drawImageAt (entry.right, r.getRight() - endWidth, r.getY());

    // Every middle column is the same, so only the part inside the clip is covered.
    const auto middle = r.reduced (endWidth, 0).getIntersection (g.getClipBounds());

    if (middle.isEmpty())
        return true;

    // The clip cuts the last tile's overhang. For x = 100 and width 200 the middle is 106 to 294;
    // tiles start at 106, 170 and 234, and the last would run 4 pixels into the right end,
    // blending a translucent body twice there.
    juce::Graphics::ScopedSaveState saved (g);

    if (g.reduceClipRegion (middle))
        for (int x = middle.getX(); x < middle.getRight(); x += middleWidth)
            g.drawImageAt (entry.middle, x, r.getY());

    return true;
}

ClipBodyImages::Entry ClipBodyImages::makeEntry (int height, juce::Colour colour,
                                                 const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& drawBody)
{
    // Wide enough that the middle columns lie clear of both ends.
    constexpr int width = 2 * endWidth + 4;
    juce::Image drawn (juce::Image::ARGB, width, height, true);

    {
        juce::Graphics g (drawn);
        drawBody (g, { 0.0f, 0.0f, (float) width, (float) height });
    }

    Entry entry;

    // A body whose middle columns differ is drawn by the fill every time.
    for (int x = endWidth + 1; x < width - endWidth; ++x)
        if (! sameColumns (drawn, endWidth, x))
            return entry;

    // A clipped image shares its source's pixels; the copy lets the sample be released.
    entry.left = drawn.getClippedImage ({ 0, 0, endWidth, height }).createCopy();
    entry.right = drawn.getClippedImage ({ width - endWidth, 0, endWidth, height }).createCopy();
    entry.middle = juce::Image (juce::Image::ARGB, middleWidth, height, true);

    {
        juce::Graphics g (entry.middle);
        const auto column = drawn.getClippedImage ({ endWidth, 0, 1, height });

        for (int x = 0; x < middleWidth; ++x)
            g.drawImageAt (column, x, 0);
    }

    entry.usable = true;
    return entry;
}
