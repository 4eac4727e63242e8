#include "fervaline_MidiInputDevice.h"

namespace fervaline_engine
{

MidiInputDevice::MidiInputDevice (const juce::String& id, const juce::String& n, DeviceType t)
    : InputDevice (id, n, t)
{
}

MidiInputDevice::~MidiInputDevice() = default;

void MidiInputDevice::masterTimeUpdate (double) noexcept
{
    // Nothing is time-stamped yet.
}

} // namespace fervaline_engine
