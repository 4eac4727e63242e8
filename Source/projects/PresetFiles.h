#pragma once

#include "PresetLibrary.h"

//==============================================================================
/**
    Single presets as ".fvlnpreset" files (one PRESET tree in the library's binary form): the
    import and export commands, and the presets opened or dropped on the main window.

    Static functions; message thread.
*/
class PresetFiles
{
public:
    /** Asks for a ".fvlnpreset" file and imports it; false when cancelled or refused. */
    static bool importPreset (PresetLibrary&);

    /** Adds the preset in the file to the library. Another extension is refused without a word;
        a file that holds no preset (or can't be read within bounds) gets "Unable to Import
        Preset". */
    static bool importPresetFile (PresetLibrary&, const juce::File&);

    /** Asks where to put the preset (its name on the desktop to start with) and writes it. */
    static bool exportPreset (const juce::ValueTree& preset);

    /** Writes the preset to the file (its extension made ".fvlnpreset") atomically; when that
        fails the old file stays, "Couldn't Save Preset" is shown and false comes back. */
    static bool exportPresetTo (const juce::ValueTree& preset, const juce::File&);

private:
    PresetFiles() = delete;
};
