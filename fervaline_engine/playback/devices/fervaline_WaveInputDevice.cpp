#include "fervaline_WaveInputDevice.h"

namespace fervaline_engine
{

WaveInputDevice::WaveInputDevice (const juce::String& id, const juce::String& n, DeviceType t)
    : InputDevice (id, n, t)
{
}

WaveInputDevice::~WaveInputDevice() = default;

} // namespace fervaline_engine
