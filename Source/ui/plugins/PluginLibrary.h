#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/**
    The stored pictures of hosted plug-ins' editors, one PNG per plug-in ("<key>.png", the key
    being the description's identifier text) in the "Plugin Images" folder of the application
    data. Message thread.
*/
struct PluginLibrary
{
    static juce::File getPluginImagesFolder();
    static juce::String getLibraryKey (const juce::PluginDescription&);

    /** Stores the picture fitted into 512 x 512 (aspect kept), replacing the one before; the
        file's path, or empty for a null picture or a file that could not be written. */
    static juce::String saveThumbnail (const juce::PluginDescription&, const juce::Image&);

    /** Where the plug-in's picture is (the file may not exist). */
    static juce::File getThumbnail (const juce::PluginDescription&);

    static constexpr int thumbnailSize = 512;
};
