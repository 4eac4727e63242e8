/*
 * Registers the hosted formats, makes the LV2 one read its plug-in classes, and repairs LV2 texts
 * whose UTF-8 bytes were taken for characters.
 */
#include "fervaline_HostedPluginFormats.h"
#include "../../utilities/fervaline_OutsideText.h"

#include <string>

namespace fervaline_engine
{

void addHostedPluginFormats (juce::AudioPluginFormatManager& formats)
{
    formats.addDefaultFormats();

    for (auto* format : formats.getFormats())
        readLV2PluginClasses (*format);
}

void readLV2PluginClasses (juce::AudioPluginFormat& format)
{
    if (format.getName() == "LV2")
        format.searchPathsForPlugins (format.getDefaultLocationsToSearch(), true, false);
}

juce::String mendLV2Text (const juce::String& text)
{
    std::string bytes;
    bool beyondAscii = false;

    for (auto c : text)
    {
        // A character above 255 cannot stand for one byte, so this text was not made that way.
        if (c > 0xff)
            return text;

        beyondAscii = beyondAscii || c >= 0x80;
        bytes.push_back ((char) c);
    }

    // A lone e9 is not valid UTF-8 and stays, while the pair c3 a9 becomes one character.
    if (! beyondAscii || ! OutsideText::isValidUTF8 (bytes.data(), bytes.size()))
        return text;

    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

void mendLV2Texts (juce::PluginDescription& d)
{
    if (d.pluginFormatName != "LV2")
        return;

    // The identifier is mended too, since the format looks the plug-in up by it.
    for (auto* text : { &d.name, &d.descriptiveName, &d.manufacturerName, &d.category, &d.version, &d.fileOrIdentifier })
        *text = mendLV2Text (*text);
}

} // namespace fervaline_engine
