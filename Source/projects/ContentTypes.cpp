/*
 * Sorts content into the ContentType numbers from a stored name, a file extension or a path.
 * contentTypeForPath passes the extension of an absolute path to contentTypeForExtension, and
 * anything not recognised ends as other.
 */
#include "ContentTypes.h"

int contentTypeFromString (const juce::String& text)
{
    // The position in this list is the returned number, so the order must match the enum from zip
    // (0) to pluginInstaller (5).
    static const juce::StringArray names { "zip", "audioFile", "preset", "presetPack", "plugin", "pluginInstaller" };
    const auto index = names.indexOf (text);
    return index >= 0 ? index : ContentType::other;
}

int contentTypeForExtension (const juce::String& extension)
{
    const auto ext = extension.trimCharactersAtStart (".").toLowerCase();

    if (ext.isEmpty())
        return ContentType::other;

    // The whole extension only: "unzipped" or "zipx" are no archives of ours.
    if (ext == "zip")
        return ContentType::zip;

    static const juce::StringArray audio { "wav", "aiff", "aif", "ogg", "mp3", "flac", "au", "voc", "caf", "w64", "rx2", "rcy", "rex" };
    static const juce::StringArray modules { "dll", "vst3" };
    static const juce::StringArray installers { "exe", "msi" };

    if (audio.contains (ext))       return ContentType::audioFile;
    if (modules.contains (ext))     return ContentType::plugin;
    if (installers.contains (ext))  return ContentType::pluginInstaller;
    return ContentType::other;
}

int contentTypeForPath (const juce::String& text)
{
    // Paths from this system start with "/"; stored ones from Windows with "\" or a drive letter.
    const auto isAbsolute = text.startsWithChar ('/') || text.startsWithChar ('\\') || text[1] == ':';

    if (isAbsolute)
    {
        // Both separators are cut first so that a dot in a folder name is not taken for an
        // extension: "C:\my.wav\readme" gives other, "C:\loops\kick.WAV" gives audioFile.
        const auto name = text.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
        return name.containsChar ('.') ? contentTypeForExtension (name.fromLastOccurrenceOf (".", false, false))
                                       : ContentType::other;
    }

    // Matched by case, and only for text that is not an absolute path.
    if (text.startsWith ("VST") || text.startsWith ("AudioUnit"))
        return ContentType::plugin;

    return ContentType::other;
}
