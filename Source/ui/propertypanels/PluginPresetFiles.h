#pragma once

#include "PluginPresetTarget.h"

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

//==============================================================================
// A hosted plug-in's own preset files: VST banks and programs (".fxb", ".fxp") and Audio Unit
// presets (".aupreset"), chosen with a file chooser whose last file is remembered per plug-in
// name (engine setting "fxbDir_" or "aupresetDir_" + the name). The host stores and passes the
// bytes; what they mean is the module's. Failures end in a warning box and leave the plug-in as
// it was. Message thread.

/** 1 for the format "VST", 3 for "AudioUnit", 0 for any other (no preset files). */
int getPresetFileType (const juce::String& formatName);
int getPresetFileType (const PluginPresetTarget&);
int getPresetFileType (fervaline_engine::VSTPlugin&);

/** "*.fxb;*.fxp", "*.aupreset" or empty; "fxb", "aupreset" or empty. */
juce::String getPresetFileWildcard (int presetFileType);
juce::String getPresetFileExtension (int presetFileType);

/** Where the chooser starts for a plug-in that has no remembered file: the folder of a VST
    module's file, "Audio/Presets" in the application-data folder for an Audio Unit; empty for
    other formats (and for a VST module whose file is gone). */
juce::String getDefaultPresetFolder (const PluginPresetTarget&);

/** The engine setting that remembers the plug-in's last preset file; nameless for type 0. */
fervaline_engine::EngineSetting getPresetFileSettingKey (int presetFileType, const juce::String& pluginName);

/** Larger preset files are refused before they are read. */
inline constexpr juce::int64 maxPresetFileBytes = (juce::int64) 64 * 1024 * 1024;

/** Asks for a file and writes the plug-in's bank ("*.fxb"), program ("*.fxp") or Audio Unit
    state ("*.aupreset") to it, under the wildcard's extension whatever the user typed. An
    existing file is replaced only when the user agrees. False when the failure box was shown;
    a cancel is no failure. */
bool savePluginPresetFile (PluginPresetTarget&, const juce::String& wildcard);
bool savePluginPresetFile (fervaline_engine::VSTPlugin&, const juce::String& wildcard);

/** Asks for a preset file of the plug-in's type and loads it (loadChosenPluginPresetFile).
    False when the failure box was shown; a cancel is no failure. */
bool loadPluginPresetFile (PluginPresetTarget&);
bool loadPluginPresetFile (fervaline_engine::VSTPlugin&);

/** Remembers the file for the plug-in, loads it, and shows the failure box ("Load fxb file" for
    a VST module, whatever the file's extension) when that fails. */
bool loadChosenPluginPresetFile (PluginPresetTarget&, const juce::File&);

/** Hands the whole file to the plug-in: true when the instance took it. A plug-in without an
    instance or of type 0, a missing, empty or oversized file, or a folder gives false. */
bool loadPluginPresetFromFile (PluginPresetTarget&, const juce::File&);
bool loadPluginPresetFromFile (fervaline_engine::VSTPlugin&, const juce::File&);
