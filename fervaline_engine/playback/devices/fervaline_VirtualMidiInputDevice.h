#pragma once

#include "fervaline_MidiInputDevice.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A MIDI input with no port behind it: the MIDI an audio track plays, offered to other tracks.
    Its name is its id.

    Owned by its audio track; message thread.
*/
class VirtualMidiInputDevice  : public MidiInputDevice
{
public:
    VirtualMidiInputDevice (const juce::String& deviceID, DeviceType);
    ~VirtualMidiInputDevice() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualMidiInputDevice)
};

} // namespace fervaline_engine
