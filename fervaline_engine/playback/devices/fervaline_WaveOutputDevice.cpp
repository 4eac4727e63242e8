#include "fervaline_WaveOutputDevice.h"

namespace fervaline_engine
{

WaveOutputDevice::WaveOutputDevice (const juce::String& n, const juce::String& typeName, int left, int right)
    : OutputDevice (n), deviceTypeName (typeName), leftChannel (left), rightChannel (right)
{
}

WaveOutputDevice::~WaveOutputDevice() = default;

juce::String WaveOutputDevice::getDeviceID() const
{
    return juce::String ((getName() + deviceTypeName).hashCode64());
}

} // namespace fervaline_engine
