/*
 * Keeps a wave output's two user flags in step with the stored settings and passes enable changes
 * on to the device manager. The flags are read at construction and written back at destruction, so
 * they survive the manager's rebuilds, which replace the device object. The enabled state is not
 * stored here; it comes in through the constructor.
 */
#include "fervaline_WaveOutputDevice.h"
#include "fervaline_DeviceManager.h"
#include "fervaline_WaveOutputDeviceInstance.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

WaveOutputDevice::WaveOutputDevice (const juce::String& n, const juce::String& typeName, int left, int right,
                                    bool isEnabled, DeviceManager* dm)
    : OutputDevice ("Wave Audio Output", n), deviceTypeName (typeName),
      leftChannel (left), rightChannel (right), owner (dm)
{
    // Set directly, because setEnabled would ask the manager to rebuild its list while this device
    // is still being made.
    enabled = isEnabled;
    loadSettings();
}

WaveOutputDevice::~WaveOutputDevice()
{
    notifyListenersOfDeletion();
    saveSettings();
}

juce::String WaveOutputDevice::getDeviceID() const
{
    return makeDeviceID (getName(), deviceTypeName);
}

void WaveOutputDevice::loadSettings()
{
    // Both flags are cleared first so that a missing entry yields the defaults instead of the old
    // values; resetToDefault depends on this after removing the entry.
    dithering = false;
    reversed = false;

    if (auto xml = GlobalFunctions::getXmlSettingValue (getSettingsKey()))
    {
        dithering = xml->getBoolAttribute ("dithering", false);
        reversed = xml->getBoolAttribute ("reversed", false);
    }
}

void WaveOutputDevice::saveSettings()
{
    juce::XmlElement xml ("SETTINGS");
    xml.setAttribute ("dithering", dithering ? 1 : 0);
    xml.setAttribute ("reversed", reversed ? 1 : 0);
    GlobalFunctions::setXmlSettingValue (getSettingsKey(), xml);
}

void WaveOutputDevice::resetToDefault()
{
    GlobalFunctions::removeSettingValue (getSettingsKey());
    loadSettings();
}

void WaveOutputDevice::setEnabled (bool shouldBeEnabled)
{
    // An unchanged state must not reach the manager, as it would cost a needless rebuild.
    if (shouldBeEnabled == enabled)
        return;

    enabled = shouldBeEnabled;
    markChanged();

    // The manager rebuilds its list, which deletes this device: nothing may follow the call.
    auto* dm = owner != nullptr ? owner : DeviceManager::getInstanceWithoutCreating();

    // With neither an owner nor an existing manager, the change ends at the flag and its
    // notification.
    if (dm != nullptr)
        dm->setWaveOutChannelsEnabled (leftChannel, rightChannel, shouldBeEnabled);
}

std::unique_ptr<WaveOutputDeviceInstance> WaveOutputDevice::createInstance (DevicePlaybackContext* context, Edit* edit,
                                                                            OutputLevelMeter* meter,
                                                                            std::unique_ptr<OutputDither> even,
                                                                            std::unique_ptr<OutputDither> odd)
{
    return std::make_unique<WaveOutputDeviceInstance> (*this, context, edit, meter, std::move (even), std::move (odd));
}

} // namespace fervaline_engine
