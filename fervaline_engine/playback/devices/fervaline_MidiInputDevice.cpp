#include "fervaline_MidiInputDevice.h"

namespace fervaline_engine
{

MidiInputDevice::MidiInputDevice (const juce::String& id, const juce::String& n, DeviceType t)
    : InputDevice (id, n, t)
{
}

MidiInputDevice::~MidiInputDevice() = default;

} // namespace fervaline_engine
