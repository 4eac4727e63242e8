#include "fervaline_MidiInputDevice.h"
#include "fervaline_InputDeviceInstance.h"
#include "../fervaline_TransportControl.h"
#include "../../model/edit/fervaline_Edit.h"

namespace fervaline_engine
{

MidiInputDevice::MidiInputDevice (const juce::String& id, const juce::String& n, DeviceType t)
    : InputDevice (id, n, t, getStandardTypeName (t))
{
}

MidiInputDevice::~MidiInputDevice() = default;

void MidiInputDevice::masterTimeUpdate (double) noexcept
{
    // Nothing is time-stamped yet.
}

AudioTrack* MidiInputDevice::getTargetTrack (const Edit* activeEdit) const
{
    if (activeEdit != nullptr)
        if (auto* instance = activeEdit->getCurrentInstanceForInputDevice (this))
            return instance->findTargetTrack();

    return nullptr;
}

void MidiInputDevice::setAdjustmentValue (double ms)
{
    if (ms != adjustmentMs)         { adjustmentMs = ms; saveSettings(); }
}

void MidiInputDevice::setUseFullVelocity (bool b)
{
    if (b != useFullVelocity)       { useFullVelocity = b; saveSettings(); }
}

void MidiInputDevice::setChannelToUse (int channel)
{
    if (channel != channelToUse)    { channelToUse = channel; saveSettings(); }
}

void MidiInputDevice::setEndToEnd (bool b)
{
    if (b == endToEnd)
        return;

    endToEnd = b;
    TransportControl::restartAllTransports (false);
    saveSettings();
}

void MidiInputDevice::setChannelEnabled (int channel, bool enabled)
{
    if (channel < 1 || channel > 16)
        return;

    disallowedChannels.setBit (channel - 1, ! enabled);
    saveSettings();
}

void MidiInputDevice::setProgramToSelect (int program)
{
    programToSelect = juce::jlimit (0, 128, program);
}

void MidiInputDevice::setBankToSelect (int bank)
{
    bankToSelect = bank;
}

} // namespace fervaline_engine
