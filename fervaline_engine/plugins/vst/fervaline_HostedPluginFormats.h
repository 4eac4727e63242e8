#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline_engine
{

/** Adds the plug-in formats the program hosts to the manager: VST3, and LV2 in the place of the
    VST (2) format, which cannot be built here; then readLV2PluginClasses. Message thread. */
void addHostedPluginFormats (juce::AudioPluginFormatManager&);

/** The toolkit's LV2 format loads the installed bundles first and its own copies of the LV2
    core bundles (lv2core and the extensions' descriptions) after them, so the plug-in classes
    (which tell an instrument from an effect) are only known where the system has lv2core
    installed. Loading the folders once more reads the classes from the copies it has now.
    Nothing for other formats. */
void readLV2PluginClasses (juce::AudioPluginFormat&);

/** The toolkit's LV2 format makes its texts (names, makers, URIs) from lilv's UTF-8 as if each
    byte were a character: "Caf\u00e9" comes as "Caf\u00c3\u00a9", and a URI beyond ASCII handed back
    to it names no plug-in. The text with its characters again: one whose characters are all
    below 256 and whose bytes, taken as such, are UTF-8 beyond ASCII; any other text as it is. */
juce::String mendLV2Text (const juce::String&);

/** mendLV2Text on every text of an LV2 description (the toolkit's); others stay as they are. */
void mendLV2Texts (juce::PluginDescription&);

} // namespace fervaline_engine
