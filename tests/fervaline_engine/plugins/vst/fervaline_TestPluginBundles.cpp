/*
 * Turns bundle paths fixed at compile time into files and asks the toolkit's VST3 and LV2 formats
 * to describe what they find there. Both describe() functions scan again on each call and answer a
 * failed scan with an empty description, so a caller can tell by checking the name. The LV2
 * lookups share one format, which has to know a bundle before its plug-ins can be found by URI.
 */
#include "fervaline_TestPluginBundles.h"
#include "fervaline_engine/plugins/vst/fervaline_HostedPluginFormats.h"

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
    // The description is copied out here, before found deletes the ones it owns.
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

//==============================================================================
juce::AudioPluginFormat& LV2Peers::format()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid between tests.
    static const auto formats = []
    {
        auto m = std::make_unique<juce::AudioPluginFormatManager>();
        fervaline_engine::addHostedPluginFormats (*m);
        return m;
    }();

    for (auto* f : formats->getFormats())
        if (f->getName() == "LV2")
            return *f;

    jassertfalse;       // the toolkit was built without LV2 hosting
    return *formats->getFormat (0);
}

juce::PluginDescription LV2Peers::describe (const juce::String& uri)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format().findAllTypesForFile (found, uri);
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

//==============================================================================
juce::File LV2Fixtures::bundle()    { return juce::File (FVTESTLV2_BUNDLE); }

void LV2Fixtures::addTo (juce::AudioPluginFormat& lv2Format)
{
    // The search path names the folder that holds the bundle, not the bundle itself.
    lv2Format.searchPathsForPlugins (juce::FileSearchPath (bundle().getParentDirectory().getFullPathName()), false, false);
}

} // namespace fervaline_test
