/*
 * Hands out the AraApi object in use, which is either an installed replacement or a built-in one
 * made on first use. Plug-in instances are made by the manager's formats, chosen by matching
 * format name. The built-in entry point query logs an error and returns null, so callers must be
 * ready for an instance without an ARA factory.
 */
#include "fervaline_AraApi.h"
#include "../fervaline_FilterManager.h"
#include "../../utilities/fervaline_ErrorLog.h"

#include <atomic>

namespace fervaline_engine
{

namespace
{
    std::atomic<AraApi*> installedApi { nullptr };
}

AraApi& AraApi::get()
{
    static AraApi programsOwn;

    if (auto* api = installedApi.load())
        return *api;

    return programsOwn;
}

AraApi* AraApi::setInstance (AraApi* newApi) noexcept
{
    // The pointer is only borrowed, so whoever installs an object must keep it alive until
    // another, or null, has replaced it.
    return installedApi.exchange (newApi);
}

std::unique_ptr<juce::AudioPluginInstance> AraApi::createInstance (const juce::PluginDescription& description,
                                                                   double sampleRate, int blockSize, juce::String& error)
{
    auto& formats = FilterManager::getInstance()->getFormatManager();

    for (auto* format : formats.getFormats())
        if (format->getName() == description.pluginFormatName)
            if (auto made = format->createInstanceFromDescription (description, sampleRate, blockSize, error))
                return made;

    error = "No plug-in format can load \"" + description.name + "\"";
    return {};
}

ARA::EntryPointPtr AraApi::queryEntryPoint (juce::AudioPluginInstance& instance)
{
    // The VST3 component would be asked for the entry point here; without an ARA library
    // there is nothing to ask it through.
    logError ("\"" + instance.getName() + "\" cannot be used through ARA: this build has no ARA support, so no ARA factory is available");
    return {};
}

} // namespace fervaline_engine
