#include "fervaline_TestPluginBundles.h"

// The bundle paths are defined for this file alone (tests/CMakeLists.txt), so that the other
// test sources do not change with the build folder.
namespace fervaline_test
{

juce::File TestPluginBundles::gain()        { return juce::File (FVTESTGAIN_BUNDLE); }
juce::File TestPluginBundles::midi()        { return juce::File (FVTESTMIDI_BUNDLE); }
juce::File TestPluginBundles::misbehave()   { return juce::File (FVTESTMISBEHAVE_BUNDLE); }
juce::File TestPluginBundles::mono()        { return juce::File (FVTESTMONO_BUNDLE); }

juce::PluginDescription TestPluginBundles::describe (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

} // namespace fervaline_test
