/*
 * Renders drawing code into an in-memory image and measures the pixels that result. The
 * constructor fills the image with a background colour and keeps that colour, paint draws over it,
 * and the queries then read the image without changing it. Colour comparisons with a tolerance go
 * by the largest difference in one channel, while the contrast queries go by relative luminance.
 */
#include "PixelProbe.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace fervaline_test
{

namespace
{
    int largestChannelDifference (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                           std::abs ((int) a.getRed() - (int) b.getRed()),
                           std::abs ((int) a.getGreen() - (int) b.getGreen()),
                           std::abs ((int) a.getBlue() - (int) b.getBlue()));
    }
}

// The size is worked out from the parameter s because image is declared before scale, so the
// member is not yet set at that point. At least one pixel is kept each way, so a component of zero
// size still gives a valid image.
PixelProbe::PixelProbe (int logicalWidth, int logicalHeight, juce::Colour background, float s)
    : image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) logicalWidth * s)),
             juce::jmax (1, juce::roundToInt ((float) logicalHeight * s)), true),
      backgroundColour (background),
      scale (s)
{
    image.clear (image.getBounds(), background);
}

// Nothing is cleared first, so successive calls draw on top of each other.
PixelProbe& PixelProbe::paint (const std::function<void (juce::Graphics&)>& painter)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    painter (g);
    return *this;
}

PixelProbe PixelProbe::ofComponent (juce::Component& c, juce::Colour background)
{
    PixelProbe probe (c.getWidth(), c.getHeight(), background);
    // Passing false keeps the component's own alpha level in effect.
    probe.paint ([&c] (juce::Graphics& g) { c.paintEntireComponent (g, false); });
    return probe;
}

// The order of the colours does not matter, and alpha is ignored. Black and white give (1 + 0.05)
// / (0 + 0.05) = 21.
double PixelProbe::getContrastRatio (juce::Colour a, juce::Colour b)
{
    auto luminance = [] (juce::Colour c)
    {
        // Turns an sRGB byte into linear light: values up to 10 (10 / 255 = 0.0392) take the
        // straight segment, higher ones the power curve.
        auto channel = [] (juce::uint8 v)
        {
            const auto s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };

        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };

    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

double PixelProbe::getTextContrast (juce::Rectangle<int> region) const
{
    // An empty region means the whole image, but a region lying wholly outside it clips to
    // nothing, and the result is then 1.0.
    region = region.isEmpty() ? image.getBounds() : region.getIntersection (image.getBounds());
    std::map<juce::uint32, int> counts;

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    if (counts.empty())
        return 1.0;

    // On a tie the lowest ARGB value wins, since the map is sorted by key and max_element returns
    // the first maximum. With 80 white and 20 black pixels the background is white and the result
    // 21.
    auto background = std::max_element (counts.begin(), counts.end(),
                                        [] (auto& a, auto& b) { return a.second < b.second; })->first;
    double best = 1.0;

    for (auto& [argb, n] : counts)
        best = juce::jmax (best, getContrastRatio (juce::Colour (background), juce::Colour (argb)));

    return best;
}

juce::Colour PixelProbe::getPixel (int x, int y) const
{
    return image.getPixelAt (x, y);
}

::testing::AssertionResult PixelProbe::hasColourAt (int x, int y, juce::Colour expected, int tolerance) const
{
    // Reading outside the image yields transparent black, which would pass as an untouched pixel
    // on a transparent background, so such a point has to fail here.
    if (! image.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the "
                                             << image.getWidth() << " x " << image.getHeight() << " image";

    auto actual = getPixel (x, y);
    auto difference = largestChannelDifference (actual, expected);

    if (difference <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true)
                                         << " (a channel differs by " << difference << ", tolerance " << tolerance << ")";
}

::testing::AssertionResult PixelProbe::isUntouchedAt (int x, int y) const
{
    // With a tolerance of 0, even a faint tint counts as painted.
    return hasColourAt (x, y, backgroundColour, 0);
}

int PixelProbe::countChangedPixels (juce::Rectangle<int> region) const
{
    region = region.isEmpty() ? image.getBounds() : region.getIntersection (image.getBounds());
    int changed = 0;

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (getPixel (x, y) != backgroundColour)
                ++changed;

    return changed;
}

int PixelProbe::countColourChangesAlongRow (int y, juce::Range<int> xRange, int tolerance) const
{
    xRange = xRange.isEmpty() ? juce::Range<int> (0, image.getWidth()) : xRange.getIntersectionWith ({ 0, image.getWidth() });
    int changes = 0;

    // Each pixel is compared with its left neighbour inside the range, so a line one pixel wide on
    // a plain ground counts as 2 changes. A gradient whose single steps stay within the tolerance
    // counts as none, however far it runs.
    for (int x = xRange.getStart() + 1; x < xRange.getEnd(); ++x)
        if (largestChannelDifference (getPixel (x - 1, y), getPixel (x, y)) > tolerance)
            ++changes;

    return changes;
}

} // namespace fervaline_test
