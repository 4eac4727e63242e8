/*
 * Compares the alpha of each pixel row by row, stopping at the first translucent one; no pixels
 * gives true.
 */
#include "ImageOpacity.h"

bool isOpaqueEverywhere (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! pixels.getPixelColour (x, y).isOpaque())
                return false;

    return true;
}
