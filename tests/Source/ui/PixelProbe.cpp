#include "PixelProbe.h"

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

PixelProbe::PixelProbe (int logicalWidth, int logicalHeight, juce::Colour background, float s)
    : image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) logicalWidth * s)),
             juce::jmax (1, juce::roundToInt ((float) logicalHeight * s)), true),
      backgroundColour (background),
      scale (s)
{
    image.clear (image.getBounds(), background);
}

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
    probe.paint ([&c] (juce::Graphics& g) { c.paintEntireComponent (g, false); });
    return probe;
}

juce::Colour PixelProbe::getPixel (int x, int y) const
{
    return image.getPixelAt (x, y);
}

::testing::AssertionResult PixelProbe::hasColourAt (int x, int y, juce::Colour expected, int tolerance) const
{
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

    for (int x = xRange.getStart() + 1; x < xRange.getEnd(); ++x)
        if (largestChannelDifference (getPixel (x - 1, y), getPixel (x, y)) > tolerance)
            ++changes;

    return changes;
}

} // namespace fervaline_test
