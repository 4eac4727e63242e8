#include "fervaline_WaveOutputDevice.h"

namespace fervaline_engine
{

WaveOutputDevice::WaveOutputDevice (const juce::String& n, const juce::String& typeName)
    : OutputDevice (n), deviceTypeName (typeName)
{
}

WaveOutputDevice::~WaveOutputDevice() = default;

juce::String WaveOutputDevice::getDeviceID() const
{
    return juce::String ((getName() + deviceTypeName).hashCode64());
}

} // namespace fervaline_engine
