#include "MarketplaceAssetTypes.h"
#include "../settings/MarketplaceSettingsPanel.h"
#include "projects/ContentTypes.h"
#include "projects/LoopLibrary.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace MarketplaceAssetTypes
{

juce::String getAssetTypeName (int type)
{
    static const char* const names[] = { "zip", "audioFile", "preset", "presetPack", "plugin", "pluginInstaller", "archive" };
    return juce::isPositiveAndBelow (type, (int) std::size (names)) ? juce::String (names[type]) : juce::String();
}

int getAssetTypeForName (const juce::String& name)
{
    return contentTypeFromString (name);
}

int getAssetTypeForExtension (const juce::String& extensionOrName)
{
    const auto text = extensionOrName.trim();
    const auto extension = text.containsChar ('.') ? text.fromLastOccurrenceOf (".", false, false) : text;

    if (extension.containsAnyOf ("/\\"))
        return unknown;

    return contentTypeForExtension (extension);
}

int getAssetTypeForFile (const juce::File& file)
{
    return getAssetTypeForExtension (file.getFileExtension());
}

int getAssetTypeForItemText (const juce::String& text)
{
    return contentTypeForPath (text);
}

juce::File getDownloadDestination (int type)
{
    switch (type)
    {
        case zip:               return juce::File::getSpecialLocation (juce::File::tempDirectory);
        case audioFile:         return getUserLoopPaths (true);
        case presetPack:        return getDownloadsFolder();
        case plugin:            return getPluginsDownloadFolder();
        case pluginInstaller:   return getDownloadsFolder();    // kept for the user, never run
        case archive:           return GlobalFunctions::getLastPath ("projectfile");
        default:                return {};
    }
}

juce::File getDownloadsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getSiblingFile ("Downloads");
}

juce::File getUserLoopPaths (bool createIfMissing)
{
    return LoopLibrary::getUserLoopPaths (createIfMissing);
}

juce::File getPluginsDownloadFolder()
{
    auto folder = MarketplaceSettingsPanel::getDefaultDownloadFolder (MarketplaceSettingsPanel::Kind::vst);

    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        ApplicationServices::get().showBubbleMessage (TRANS ("Unable to create Fervaline plugins folder"));
        return {};
    }

    return folder;
}

int getPluginFormatForFile (const juce::File& file)
{
    const auto extension = file.getFileExtension();

    if (extension == ".dll")    return 1;
    if (extension == ".vst3")   return 2;

    return 0;
}

juce::File getDefaultMarketplacePluginFolder (int format)
{
    return (format == 1 || format == 2) ? getPluginsDownloadFolder() : juce::File();
}

juce::File getMarketplacePluginFolder (int format)
{
    if (format == 1 || format == 2)
        return MarketplaceSettingsPanel::getDownloadFolder (format == 1 ? MarketplaceSettingsPanel::Kind::vst
                                                                       : MarketplaceSettingsPanel::Kind::vst3);

    return {};
}

void setMarketplacePluginFolder (int format, const juce::String& path)
{
    if (format == 1 || format == 2)
        GlobalFunctions::setUserSetting (MarketplaceSettingsPanel::downloadPathSetting, path);
}

void addMarketplacePluginFoldersToSearchPaths()
{
    MarketplaceSettingsPanel::addDownloadFoldersToScanPaths();
}

void addFolderToPluginSearchPath (const juce::File& folder, juce::AudioPluginFormat& format)
{
    if (! folder.isDirectory())
        return;

    const auto key = MarketplaceSettingsPanel::getScanPathSetting (format.getName());
    const auto stored = GlobalFunctions::getSettingValue (key).toString();
    juce::FileSearchPath path (stored.isNotEmpty() ? juce::FileSearchPath (stored) : format.getDefaultLocationsToSearch());

    if (path.addIfNotAlreadyThere (folder))
        GlobalFunctions::setSettingValue (key, path.toString());
}

bool matchesAnyWildcard (const juce::String& text, const juce::String& wildcards)
{
    for (auto& wildcard : juce::StringArray::fromTokens (wildcards, ";", {}))
        if (wildcard.isNotEmpty() && text.matchesWildcard (wildcard, false))
            return true;

    return false;
}

} // namespace MarketplaceAssetTypes
