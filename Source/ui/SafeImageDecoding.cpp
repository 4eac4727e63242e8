/*
 * Turns PNG bytes into an ARGB image in stages (signature, header, size limit, pixels) and gives a
 * null image at the first stage that fails.
 */
#include "SafeImageDecoding.h"

#include <png.h>

#include <vector>

bool SafeImageDecoding::isPngData (const void* data, size_t size)
{
    return data != nullptr && size >= 8 && png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) == 0;
}

juce::Image SafeImageDecoding::decodePng (const void* data, size_t size, int maxSide)
{
    if (! isPngData (data, size))
        return {};

    png_image png {};
    png.version = PNG_IMAGE_VERSION;

    if (! png_image_begin_read_from_memory (&png, data, size))
        return {};

    // The size the header claims is checked before the pixel buffer is sized from it: 4000 by 4000
    // would take 64,000,000 bytes.
    if (png.width == 0 || png.height == 0 || png.width > (png_uint_32) maxSide || png.height > (png_uint_32) maxSide)
    {
        png_image_free (&png);
        return {};
    }

    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels (PNG_IMAGE_SIZE (png));

    if (! png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr))
    {
        png_image_free (&png);
        return {};
    }

    const int w = (int) png.width, h = (int) png.height;
    // The image starts uncleared, since the loops below write each of its pixels.
    juce::Image image (juce::Image::ARGB, w, h, false);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
    {
        auto* src = pixels.data() + (size_t) y * (size_t) w * 4;

        for (int x = 0; x < w; ++x, src += 4)
            bitmap.setPixelColour (x, y, juce::Colour (src[0], src[1], src[2], src[3]));
    }

    return image;
}
