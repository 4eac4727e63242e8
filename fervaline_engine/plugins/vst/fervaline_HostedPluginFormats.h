#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline_engine
{

/** Adds the plug-in formats the program hosts to the manager: VST3, and LV2 in the place of the
    VST (2) format, which cannot be built here. Used by the plug-in manager and the scanning
    child, so that both know the same formats. Message thread. */
void addHostedPluginFormats (juce::AudioPluginFormatManager&);

} // namespace fervaline_engine
