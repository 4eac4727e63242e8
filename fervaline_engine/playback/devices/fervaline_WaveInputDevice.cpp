#include "fervaline_WaveInputDevice.h"

namespace fervaline_engine
{

WaveInputDevice::WaveInputDevice (const juce::String& id, const juce::String& n, DeviceType t,
                                  int left, int right)
    : InputDevice (id, n, t), leftChannel (left), rightChannel (right)
{
}

WaveInputDevice::~WaveInputDevice() = default;

void WaveInputDevice::consumeNextAudioBlock (const float* const*, int, int, double) noexcept
{
    // No instance records yet: the block has nowhere to go.
}

} // namespace fervaline_engine
