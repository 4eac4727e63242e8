#include "fervaline_InputDeviceInstance.h"
#include "fervaline_InputDevice.h"
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

namespace fervaline_engine
{

InputDeviceInstance::InputDeviceInstance (InputDevice& d, Edit& e)  : device (d), edit (e) {}
InputDeviceInstance::~InputDeviceInstance() = default;

AudioTrack* InputDeviceInstance::findTargetTrack() const
{
    if (! device.isEnabled())
        return nullptr;

    for (auto* t : edit.getAudioTracks())
        for (int slot = 0; slot < AudioTrack::maxNumInputSlots; ++slot)
            if (t->getInputDevice (slot) == &device)
                return t;

    return nullptr;
}

} // namespace fervaline_engine
