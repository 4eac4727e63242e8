#include "fervaline_HostedPluginFormats.h"

namespace fervaline_engine
{

void addHostedPluginFormats (juce::AudioPluginFormatManager& formats)
{
    formats.addDefaultFormats();

    // The toolkit's LV2 format loads the installed bundles first and its own copies of the LV2
    // specifications after them, so the plug-in classes (which tell an instrument from an
    // effect) are only known where the system has the specifications installed. Loading the
    // folders once more reads the classes from the specifications it has now.
    for (auto* format : formats.getFormats())
        if (format->getName() == "LV2")
            format->searchPathsForPlugins (format->getDefaultLocationsToSearch(), true, false);
}

} // namespace fervaline_engine
