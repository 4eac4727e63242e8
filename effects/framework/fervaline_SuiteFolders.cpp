/*
 * Builds the suite's paths, all from getSuiteFolder, without touching the disk. Effect names pass
 * through toFileName on the way, so callers give the plain name.
 */
#include "fervaline_SuiteFolders.h"

namespace fervaline
{

juce::File SuiteFolders::getSuiteFolder()
{
    // Read anew on each call, so a change takes effect at once; juce::File expects an absolute
    // path here.
    auto root = juce::SystemStats::getEnvironmentVariable ("FERVALINE_APPDATA", {});

    return (root.isNotEmpty() ? juce::File (root)
                              : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory))
             .getChildFile ("Fervaline");
}

juce::File SuiteFolders::getEffectFolder (const juce::String& effectName)
{
    return getSuiteFolder().getChildFile (toFileName (effectName));
}

juce::File SuiteFolders::getSettingsFile (const juce::String& effectName)
{
    return getEffectFolder (effectName).getChildFile (toFileName (effectName) + ".settings");
}

juce::File SuiteFolders::getPresetsFolder (const juce::String& effectName)
{
    return getSuiteFolder().getChildFile ("Plugin Presets").getChildFile (toFileName (effectName));
}

juce::String SuiteFolders::toFileName (const juce::String& name)
{
    // Left in, a "/" would make getChildFile go down into a second folder.
    return name.replaceCharacters ("/\\", "__");
}

} // namespace fervaline
