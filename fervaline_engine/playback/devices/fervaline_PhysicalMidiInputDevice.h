#pragma once

#include "fervaline_MidiInputDevice.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A MIDI input port of the machine (device type 2). It keeps its index into the port list of
    the scan that made it; the MIDI port layer opens the port by that index.

    Owned by the device manager; message thread.
*/
class PhysicalMidiInputDevice  : public MidiInputDevice
{
public:
    PhysicalMidiInputDevice (const juce::String& name, int portIndex);
    ~PhysicalMidiInputDevice() override;

    int getPortIndex() const noexcept   { return portIndex; }

private:
    const int portIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhysicalMidiInputDevice)
};

} // namespace fervaline_engine
