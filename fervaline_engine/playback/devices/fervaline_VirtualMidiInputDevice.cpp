#include "fervaline_VirtualMidiInputDevice.h"

namespace fervaline_engine
{

VirtualMidiInputDevice::VirtualMidiInputDevice (const juce::String& id, DeviceType t)
    : MidiInputDevice (id, id, t)
{
}

VirtualMidiInputDevice::~VirtualMidiInputDevice() = default;

} // namespace fervaline_engine
