#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/*
    The kinds of downloaded content that notifications carry, by their stored names and by the
    files or plug-in identifiers they point at. Any thread.
*/
namespace ContentType
{
    enum
    {
        zip             = 0,
        audioFile       = 1,
        preset          = 2,
        presetPack      = 3,
        plugin          = 4,
        pluginInstaller = 5,
        other           = 7
    };
}

/** "zip", "audioFile", "preset", "presetPack", "plugin" or "pluginInstaller" (exactly); other
    for anything else. */
int contentTypeFromString (const juce::String&);

/** The kind of a file by its whole extension (with or without the dot, any case): zip archives, the
    audio formats, plug-in modules, installers; other for the rest and for none. */
int contentTypeForExtension (const juce::String& extension);

/** An absolute path's kind by its extension; a plug-in for an identifier that starts "VST" or
    "AudioUnit"; other otherwise. */
int contentTypeForPath (const juce::String&);
