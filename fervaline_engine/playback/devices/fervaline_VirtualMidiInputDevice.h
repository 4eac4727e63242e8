#pragma once

#include "fervaline_MidiInputDevice.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A MIDI input with no port behind it: a virtual input the user made (type 3), or the MIDI an
    audio track plays, offered to other tracks (type 4; any other type given reads as 3). Its
    name is its id. Every one is in a process-wide list while it exists (getAllVirtualDevices),
    which the MIDI input work feeds from.

    Owned by the device manager or its audio track; message thread.
*/
class VirtualMidiInputDevice  : public MidiInputDevice
{
public:
    VirtualMidiInputDevice (const juce::String& name, DeviceType);
    ~VirtualMidiInputDevice() override;

    /** A copy of the list, in the order the devices were made. Any thread. */
    static juce::Array<VirtualMidiInputDevice*> getAllVirtualDevices();

    /** Entries the list has room for (its storage shrinks when under half full, to no less
        than 16). */
    static size_t getListCapacityForTests();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualMidiInputDevice)
};

} // namespace fervaline_engine
