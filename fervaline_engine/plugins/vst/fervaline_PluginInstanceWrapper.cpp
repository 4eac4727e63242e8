#include "fervaline_PluginInstanceWrapper.h"

namespace fervaline_engine
{

PluginInstanceWrapper::PluginInstanceWrapper (AudioFilter& o, std::unique_ptr<juce::AudioPluginInstance> local)
    : owner (o), instance (std::move (local))
{
}

PluginInstanceWrapper::~PluginInstanceWrapper() = default;

int PluginInstanceWrapper::getTotalNumInputChannels() const
{
    return instance != nullptr ? instance->getTotalNumInputChannels() : 0;
}

int PluginInstanceWrapper::getTotalNumOutputChannels() const
{
    return instance != nullptr ? instance->getTotalNumOutputChannels() : 0;
}

void PluginInstanceWrapper::setNonRealtime (bool isNonRealtime)
{
    if (instance != nullptr)
        instance->setNonRealtime (isNonRealtime);
}

} // namespace fervaline_engine
