/*
 * Begins a take as soon as recording is asked for, and ignores the request while one is already
 * running, so a take is never restarted.
 */
#include "fervaline_VirtualMidiInputDeviceInstance.h"
#include "fervaline_VirtualMidiInputDevice.h"

namespace fervaline_engine
{

VirtualMidiInputDeviceInstance::VirtualMidiInputDeviceInstance (VirtualMidiInputDevice& d, EditPlaybackContext& c)
    : MidiInputDeviceInstanceBase (d, c)
{
}

VirtualMidiInputDeviceInstance::~VirtualMidiInputDeviceInstance() = default;

void VirtualMidiInputDeviceInstance::startRecording()
{
    if (! isRecording())
        beginTake();
}

} // namespace fervaline_engine
