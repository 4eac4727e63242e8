#pragma once

#include "fervaline_MidiInputDeviceInstanceBase.h"

namespace fervaline_engine
{

class VirtualMidiInputDevice;

//==============================================================================
/**
    A virtual (or track) MIDI input's instance in one playback context: always ready to record,
    with no timecode reader.

    Owned by the playback context; threads as for MidiInputDeviceInstanceBase.
*/
class VirtualMidiInputDeviceInstance  : public MidiInputDeviceInstanceBase
{
public:
    VirtualMidiInputDeviceInstance (VirtualMidiInputDevice&, EditPlaybackContext&);
    ~VirtualMidiInputDeviceInstance() override;

    void startRecording() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualMidiInputDeviceInstance)
};

} // namespace fervaline_engine
