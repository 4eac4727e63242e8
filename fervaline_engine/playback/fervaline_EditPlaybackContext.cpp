#include "fervaline_EditPlaybackContext.h"
#include "devices/fervaline_DeviceManager.h"
#include "devices/fervaline_VirtualMidiInputDevice.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/tracks/fervaline_AudioTrack.h"

namespace fervaline_engine
{

EditPlaybackContext::EditPlaybackContext (Edit& e)
    : edit (e)
{
    rebuildDeviceList();

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->addContext (this);
}

EditPlaybackContext::~EditPlaybackContext()
{
    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->removeContext (this);

    releaseDeviceList();
}

void EditPlaybackContext::requestGraphRebuild()
{
    edit.requestGraphRebuild();
}

void EditPlaybackContext::updateInputDevicesFromEdit()
{
    edit.updateInputDevicesFromEdit();
}

void EditPlaybackContext::makeInstance (InputDevice& device)
{
    auto instance = std::make_unique<InputDeviceInstance> (device, *this);
    (device.isMidi() ? midiInputs : waveInputs).add (instance.release());
}

void EditPlaybackContext::rebuildDeviceList()
{
    releaseDeviceList();

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
    {
        for (int i = 0; i < dm->getNumMidiInputDevices(); ++i)
            if (auto* d = dm->getMidiInputDevice (i); d != nullptr && d->isEnabled())
                makeInstance (*d);

        for (int i = 0; i < dm->getNumWaveInputDevices(); ++i)
            if (auto* d = dm->getWaveInputDevice (i); d != nullptr && d->isEnabled())
                makeInstance (*d);
    }

    for (auto* at : edit.getAudioTracks())
    {
        if (at->getWaveInputDevice().isEnabled())
            makeInstance (at->getWaveInputDevice());

        if (at->getMidiInputDevice().isEnabled())
            makeInstance (at->getMidiInputDevice());
    }
}

void EditPlaybackContext::releaseDeviceList()
{
    waveInputs.clear();
    midiInputs.clear();
}

juce::Array<InputDeviceInstance*> EditPlaybackContext::getAllInputs() const
{
    juce::Array<InputDeviceInstance*> all;
    all.addArray (waveInputs);
    all.addArray (midiInputs);
    return all;
}

InputDeviceInstance* EditPlaybackContext::getInputFor (const InputDevice* device) const
{
    for (auto* list : { &waveInputs, &midiInputs })
        for (auto* i : *list)
            if (&i->getInputDevice() == device)
                return i;

    return nullptr;
}

} // namespace fervaline_engine
