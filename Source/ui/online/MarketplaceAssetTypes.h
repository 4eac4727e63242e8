#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/**
    The kinds of item the marketplace delivers, the place each kind goes and the folders of
    downloaded plug-ins. The codes are fixed: the notification panel stores type names, and the
    download-information service names types.

    Downloads are outside input: a type comes from a whole extension (compared ignoring case),
    never from a part of one, so an odd name cannot reach the plug-in installer.

    Free functions; any thread, apart from addMarketplacePluginFoldersToSearchPaths and the
    bubble of getPluginsDownloadFolder (message thread).
*/
namespace MarketplaceAssetTypes
{
    /** The codes of ContentType, with the archive the notifications never carry. */
    enum MarketplaceAssetType
    {
        zip = 0,
        audioFile,
        preset,
        presetPack,
        plugin,
        pluginInstaller,
        archive,
        unknown
    };

    /** "zip", "audioFile", ... "archive"; empty for unknown and codes above it. */
    juce::String getAssetTypeName (int type);

    /** The code of a type name (exact); "archive", empty and unknown texts give unknown. */
    int getAssetTypeForName (const juce::String& name);

    /** The type of an extension (".wav" or "wav") or of a file name ("loop.wav"): its last
        extension, ignoring case; "zip" only as that extension. */
    int getAssetTypeForExtension (const juce::String& extensionOrName);

    int getAssetTypeForFile (const juce::File&);

    /** The type of a notification's file text: an absolute path by its extension, a plug-in's
        identifier ("VST...", "AudioUnit...") as a plug-in, anything else unknown. */
    int getAssetTypeForItemText (const juce::String& text);

    /** Where a type is downloaded to; the empty file when it stays in memory (preset) or has no
        place (unknown). Installers go to the Downloads folder, since they are never run. */
    juce::File getDownloadDestination (int type);

    /** The folder "Downloads" beside the user's documents folder. */
    juce::File getDownloadsFolder();

    /** The user's loops folder (created when missing, when asked). */
    juce::File getUserLoopPaths (bool createIfMissing);

    /** The folder of downloaded plug-ins and installers, created when missing; the empty file
        (and a bubble) when it cannot be made. */
    juce::File getPluginsDownloadFolder();

    /** Plug-in formats: 1 VST (".dll"), 2 VST3 (".vst3"), 3 Audio Unit, 0 none. Exact extension. */
    int getPluginFormatForFile (const juce::File&);

    /** The default folder of a format: the plug-ins download folder for 1 and 2; nothing for
        Audio Units, which this system cannot host, nor for others. */
    juce::File getDefaultMarketplacePluginFolder (int format);

    /** The folder the user chose for a format (one setting for VST and VST3), else its default. */
    juce::File getMarketplacePluginFolder (int format);
    void setMarketplacePluginFolder (int format, const juce::String& path);

    /** Adds the plug-in folders to the scan paths of the formats this system hosts (VST2 has no
        host here and is skipped). Message thread. */
    void addMarketplacePluginFoldersToSearchPaths();

    /** Adds the folder, when it exists, to the remembered scan path of the format. */
    void addFolderToPluginSearchPath (const juce::File& folder, juce::AudioPluginFormat&);

    /** Whether text matches any of the ";"-separated wildcards (case-sensitive). */
    bool matchesAnyWildcard (const juce::String& text, const juce::String& wildcards);
}
