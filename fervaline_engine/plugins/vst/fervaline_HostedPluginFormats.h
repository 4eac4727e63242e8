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

} // namespace fervaline_engine
