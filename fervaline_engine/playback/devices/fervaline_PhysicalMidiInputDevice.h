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

    /** Set from the MIDI sync settings of the Edit (Edit::updateMidiSyncDevices): whether the
        port's MIDI timecode and machine control drive the transport, and whether the hours of
        incoming timecode are ignored. */
    void setReadingMidiTimecode (bool b) noexcept       { readingMidiTimecode = b; }
    void setReadingMidiMachineControl (bool b) noexcept { readingMidiMachineControl = b; }
    void setIgnoringHours (bool b) noexcept             { ignoringHours = b; }
    bool isReadingMidiTimecode() const noexcept         { return readingMidiTimecode; }
    bool isReadingMidiMachineControl() const noexcept   { return readingMidiMachineControl; }
    bool isIgnoringHours() const noexcept               { return ignoringHours; }

private:
    const int portIndex;
    bool readingMidiTimecode = false, readingMidiMachineControl = false, ignoringHours = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhysicalMidiInputDevice)
};

} // namespace fervaline_engine
