#include "fervaline_PhysicalMidiInputDevice.h"

namespace fervaline_engine
{

PhysicalMidiInputDevice::PhysicalMidiInputDevice (const juce::String& n, int index)
    : MidiInputDevice (n, n, physicalMidiDevice), portIndex (index)
{
}

PhysicalMidiInputDevice::~PhysicalMidiInputDevice() = default;

} // namespace fervaline_engine
