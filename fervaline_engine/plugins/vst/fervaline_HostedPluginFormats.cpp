#include "fervaline_HostedPluginFormats.h"

namespace fervaline_engine
{

void addHostedPluginFormats (juce::AudioPluginFormatManager& formats)
{
    formats.addDefaultFormats();

    for (auto* format : formats.getFormats())
        readLV2PluginClasses (*format);
}

void readLV2PluginClasses (juce::AudioPluginFormat& format)
{
    if (format.getName() == "LV2")
        format.searchPathsForPlugins (format.getDefaultLocationsToSearch(), true, false);
}

} // namespace fervaline_engine
