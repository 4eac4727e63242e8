#pragma once

#include <juce_core/juce_core.h>

namespace fervaline
{

//==============================================================================
/**
    Where the suite keeps its files: the folder "Fervaline" in the application-data folder
    (FERVALINE_APPDATA when set, as in every test run, else the toolkit's application-data
    folder), one folder per effect in it for the effect's settings, and "Plugin Presets" for the
    users' presets.

    Effect names hold "/" ("#FGate/Expander"); a name becomes one folder or file name with every
    "/" and "\" turned into "_" ("#FGate_Expander"). Stateless; any thread.
*/
struct SuiteFolders
{
    /** The suite's own folder, not created. */
    static juce::File getSuiteFolder();

    /** The folder of one effect's settings ("Fervaline/#FGate_Expander"), not created. */
    static juce::File getEffectFolder (const juce::String& effectName);

    /** The effect's settings file ("#FGate_Expander.settings" in its folder). */
    static juce::File getSettingsFile (const juce::String& effectName);

    /** The folder of the effect's user presets ("Fervaline/Plugin Presets/#FGate_Expander"). */
    static juce::File getPresetsFolder (const juce::String& effectName);

    /** The name as one folder or file name: "/" and "\" become "_". */
    static juce::String toFileName (const juce::String& name);
};

} // namespace fervaline
