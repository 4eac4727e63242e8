#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fervaline_test
{

//==============================================================================
/**
    Paints into an image and answers questions about single pixels, for tests of drawing code
    where a pixel means something (a line is there, a fill is not, a tint has this alpha). It
    never compares whole images.

    The image is ARGB and starts as the given background (transparent by default). A scale above
    1 paints through a transform, so that the graphics context reports that many physical pixels
    per logical one, as on a dense display; pixel coordinates are then physical.
*/
class PixelProbe
{
public:
    PixelProbe (int logicalWidth, int logicalHeight, juce::Colour background = {}, float scale = 1.0f);

    /** Runs the painter on a graphics context over the image (in logical coordinates). */
    PixelProbe& paint (const std::function<void (juce::Graphics&)>& painter);

    /** Paints a component as the toolkit would (its look-and-feel, children included). */
    static PixelProbe ofComponent (juce::Component&, juce::Colour background = {});

    juce::Colour getPixel (int x, int y) const;

    /** Success when every channel of the pixel is within the tolerance (0..255) of the expected
        colour's, else a failure that names the pixel, both colours and the largest difference. */
    ::testing::AssertionResult hasColourAt (int x, int y, juce::Colour expected, int tolerance = 3) const;

    /** Success when the pixel still has the background colour. */
    ::testing::AssertionResult isUntouchedAt (int x, int y) const;

    /** How many pixels differ from the background, in a region (the whole image by default). */
    int countChangedPixels (juce::Rectangle<int> region = {}) const;

    /** How often the colour changes (by more than the tolerance) between neighbours along a row,
        within a range of x (the whole row by default). */
    int countColourChangesAlongRow (int y, juce::Range<int> xRange = {}, int tolerance = 3) const;

    /** The contrast ratio of two opaque colours as the web's accessibility rules define it
        ((L1 + 0.05) / (L2 + 0.05) of their relative luminances): 1 to 21. */
    static double getContrastRatio (juce::Colour a, juce::Colour b);

    /** How well text stands out in a region: the ratio between the region's most common colour
        (its background) and the pixel that differs from it most. Text painted with the needed
        contrast of 4.5 shows it on the pixels of its strokes' cores. */
    double getTextContrast (juce::Rectangle<int> region = {}) const;

    const juce::Image& getImage() const noexcept    { return image; }

private:
    juce::Image image;
    juce::Colour backgroundColour;
    float scale;
};

} // namespace fervaline_test
