#pragma once

#include "fervaline_InputDevice.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A MIDI input: a port of the system (device type 2), or, as VirtualMidiInputDevice, the MIDI
    an audio track plays. The device work adds the port, time-stamping and recording.

    Owned by the device manager or by its audio track; message thread.
*/
class MidiInputDevice  : public InputDevice
{
public:
    MidiInputDevice (const juce::String& deviceID, const juce::String& name, DeviceType);
    ~MidiInputDevice() override;

    bool isMidi() const override    { return true; }

    /** Audio thread, every block while enabled: the stream time at which the device's output
        is heard, against which incoming messages are stamped. */
    virtual void masterTimeUpdate (double streamTime) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputDevice)
};

} // namespace fervaline_engine
