/*
 * Lays out, reads and writes the panel rows of audio outputs, matched between the three methods by
 * the row's name. Reading answers from the first output in the selection, while writing goes over
 * all of them. The pairing row is handled ahead of the others because it replaces the devices, so
 * the code must finish with every device pointer before it calls the device manager. The remaining
 * rows are set one device at a time, and a device is marked as changed afterwards.
 */
#include "WaveOutputDeviceSelectableClass.h"
#include "DevicePanelHelpers.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

void WaveOutputDeviceSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<WaveOutputDeviceSelectableClass, WaveOutputDevice>();
}

PropertyCompSet WaveOutputDeviceSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);

    // Only the first object decides: if it is not an audio output the panel stays empty, even when
    // outputs follow it.
    if (dynamic_cast<WaveOutputDevice*> (selection.getFirst()) == nullptr)
        return set;

    auto toggle = [&] (const PropertyId& id, const juce::String& tooltip, int y)
    {
        set.addButtonPropertyWithTarget (id, tooltip, 3, 0, y, 10, 1, nullptr, 0.4f, nullptr);
    };

    toggle ("Treat as Stereo Channel Pair", TRANS ("Should a pair of channels be treated as stereo, or two separate inputs?"), 0);
    toggle ("Dithering Enabled", TRANS ("Whether the output from this device should be dithered") + "$waveoutdither", 1);
    toggle ("Left/Right Reversed", TRANS ("Flips the output to the left/right channels"), 2);
    set.addStringProperty ("Alias", TRANS ("The name that gets shown on-screen for this device"), 0, 3, 10, 1, false, false, 2.0f);
    return set;
}

juce::var WaveOutputDeviceSelectableClass::getProperty (const GetPropertyRequest& r)
{
    WaveOutputDevice* device = nullptr;

    // Takes the first output, wherever it stands in the selection; if there is none, device is
    // null after the loop.
    for (auto* s : r.selection)
        if ((device = dynamic_cast<WaveOutputDevice*> (s)) != nullptr)
            break;

    if (device == nullptr)
        return {};

    const auto& id = r.id;

    // A pair needs both channel numbers. Left 2 with right 3 reads as on, while a negative number
    // on either side reads as off.
    if (id == PropertyId ("Treat as Stereo Channel Pair"))  return device->getLeftChannel() >= 0 && device->getRightChannel() >= 0;
    if (id == PropertyId ("Dithering Enabled"))             return device->isDitheringEnabled();
    if (id == PropertyId ("Left/Right Reversed"))           return device->isReversed();
    if (id == PropertyId ("Alias"))                         return device->getAlias();

    return {};
}

void WaveOutputDeviceSelectableClass::setProperty (const SetPropertyRequest& r)
{
    const auto& id = r.id;

    if (id == PropertyId ("Treat as Stereo Channel Pair"))
    {
        // Each rebuild deletes every output: the channels are taken first, and the devices leave
        // every selection before the first rebuild, as inputs do, so no panel is left over them.
        juce::Array<int> channels;

        for (auto* s : r.selection)
        {
            if (auto* device = dynamic_cast<WaveOutputDevice*> (s))
            {
                // The higher number stands for the device once it is deleted: channels 2 and 3 are
                // kept as 3, and an output with one negative side is kept under the channel it
                // does use.
                channels.add (juce::jmax (device->getLeftChannel(), device->getRightChannel()));
                SelectionManager::deselectFromAllManagers (device);
            }
        }

        // With no device manager the setting is dropped; none is created for it.
        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            for (auto channel : channels)
                dm->setStereoOutputChannels (channel, (bool) r.value);

        return;
    }

    for (auto* s : r.selection)
    {
        auto* device = dynamic_cast<WaveOutputDevice*> (s);

        if (device == nullptr)
            continue;

        if (id == PropertyId ("Dithering Enabled"))
        {
            // An output that already has the wanted value is passed over, so it is not marked as
            // changed; the reversal row does the same.
            if (device->isDitheringEnabled() == (bool) r.value)
                continue;

            device->setDitheringEnabled ((bool) r.value);
        }
        else if (id == PropertyId ("Left/Right Reversed"))
        {
            if (device->isReversed() == (bool) r.value)
                continue;

            device->setReversed ((bool) r.value);
        }
        else if (id == PropertyId ("Alias"))
        {
            // Not compared with the old name, unlike the two switches, so entering the same alias
            // again still marks the device as changed.
            device->setAlias (cleanDeviceAliasText (r.value.toString()));
        }
        else
        {
            // Leaves the loop step before markChanged, so a row unknown to this class does not
            // mark the device.
            continue;
        }

        device->markChanged();
    }
}
