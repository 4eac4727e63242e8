#include "ImageLibrary.h"
#include "../../SafeImageDecoding.h"

#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

#include <BinaryData.h>

namespace
{
    juce::Image drawBuiltInImage (const char* data, int size)
    {
        auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);

        if (drawable == nullptr)
            return {};

        juce::Image image (juce::Image::ARGB, ImageLibrary::builtInImageSize, ImageLibrary::builtInImageSize, true);
        juce::Graphics g (image);
        drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        return image;
    }
}

juce::StringArray ImageLibrary::getBuiltInImageNames()
{
    juce::StringArray names;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (juce::String (BinaryData::namedResourceList[i]).startsWithIgnoreCase ("TrackImage"))
            names.add (BinaryData::namedResourceList[i]);

    return names;
}

juce::Image ImageLibrary::getImageForReference (const juce::String& reference)
{
    if (reference.startsWith ("id:"))
    {
        int size = 0;

        if (auto* data = BinaryData::getNamedResource (reference.fromFirstOccurrenceOf ("id:", false, false).toRawUTF8(), size))
            return drawBuiltInImage (data, size);
    }

    return getImageFromText (reference);
}

juce::Image ImageLibrary::getImageFromText (const juce::String& text)
{
    if (text.isEmpty())
        return {};

    const auto key = (juce::int64) text.hashCode64();

    if (auto cached = juce::ImageCache::getFromHashCode (key); cached.isValid())
        return cached;

    juce::MemoryBlock bytes;

    if (! fervaline_engine::OutsideXml::base64ValueFitsItsText (text) || ! bytes.fromBase64Encoding (text) || bytes.getSize() < 5)
        return {};

    // A damaged PNG kept in an Edit must not take the program down as the Edit opens.
    auto image = SafeImageDecoding::isPngData (bytes.getData(), bytes.getSize())
                   ? SafeImageDecoding::decodePng (bytes.getData(), bytes.getSize(), maxImageSide)
                   : juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());

    if (image.isValid())
        juce::ImageCache::addImageToCache (image, key);

    return image;
}
