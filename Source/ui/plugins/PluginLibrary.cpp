#include "PluginLibrary.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

juce::File PluginLibrary::getPluginImagesFolder()
{
    return GlobalFunctions::getAppDataFolder().getChildFile ("Plugin Images");
}

juce::String PluginLibrary::getLibraryKey (const juce::PluginDescription& d)
{
    return juce::File::createLegalFileName (d.createIdentifierString());
}

juce::File PluginLibrary::getThumbnail (const juce::PluginDescription& d)
{
    return getPluginImagesFolder().getChildFile (getLibraryKey (d) + ".png");
}

juce::String PluginLibrary::saveThumbnail (const juce::PluginDescription& d, const juce::Image& image)
{
    if (! image.isValid())
        return {};

    const auto size = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                          .appliedTo (image.getBounds().toFloat(), { 0.0f, 0.0f, (float) thumbnailSize, (float) thumbnailSize })
                          .toNearestInt();
    const auto picture = image.rescaled (juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()),
                                         juce::Graphics::mediumResamplingQuality);

    auto file = getThumbnail (d);
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::FileOutputStream out (file, 16384);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (picture, out))
    {
        logError ("could not write the picture of \"" + d.name + "\" to " + file.getFullPathName());
        return {};
    }

    return file.getFullPathName();
}
