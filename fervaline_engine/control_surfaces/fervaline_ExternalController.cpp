#include "fervaline_ExternalController.h"
#include "fervaline_ExternalControllerManager.h"
#include "../playback/devices/fervaline_DeviceManager.h"
#include "../utilities/fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

namespace
{
    juce::Colour getDefaultSelectionColour()
    {
        return juce::Colours::red.withSaturation (0.7f);
    }

    template <typename Device>
    void addEnabledNames (juce::StringArray& names, int num, Device* (DeviceManager::*get) (int) const)
    {
        if (auto* dm = DeviceManager::getInstance())
            for (int i = 0; i < num; ++i)
                if (auto* d = (dm->*get) (i); d != nullptr && d->isEnabled())
                    names.add (d->getName());
    }
}

//==============================================================================
ExternalController::ExternalController (std::unique_ptr<ControlSurface> s)
    : surface (std::move (s))
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (surface != nullptr);

    if (surface != nullptr)
        surface->controller = this;

    inputDeviceName = GlobalFunctions::getSettingValue (getSettingKey (SettingKeys::externControlIn)).toString();
    backChannelDeviceName = GlobalFunctions::getSettingValue (getSettingKey (SettingKeys::externControlOut)).toString();
    showSelection = GlobalFunctions::getSettingValue (getSettingKey (SettingKeys::externControlShowSelection));
    enabled = GlobalFunctions::getSettingValue (getSettingKey (SettingKeys::externControlEnable));

    auto colourText = GlobalFunctions::getSettingValue (getSettingKey (SettingKeys::externControlSelectionColour)).toString();
    selectionColour = colourText.isNotEmpty() ? juce::Colour::fromString (colourText) : getDefaultSelectionColour();

    midiInOutDevicesChanged();
}

ExternalController::~ExternalController()
{
    JUCE_ASSERT_MESSAGE_THREAD
    surface.reset();
}

juce::String ExternalController::getName() const
{
    return surface != nullptr ? surface->deviceDescription : juce::String();
}

EngineSetting ExternalController::getSettingKey (const SettingKeyFamily<SettingStore::engine>& family) const
{
    return family (getName());
}

//==============================================================================
juce::String ExternalController::getNoDeviceSelectedText()
{
    return "<" + TRANS ("No Device Selected") + ">";
}

juce::StringArray ExternalController::getMidiInputPorts() const
{
    juce::StringArray names (getNoDeviceSelectedText());

    if (auto* dm = DeviceManager::getInstance())
        addEnabledNames (names, dm->getNumMidiInputDevices(), &DeviceManager::getMidiInputDevice);

    return names;
}

juce::StringArray ExternalController::getMidiOutputPorts() const
{
    juce::StringArray names (getNoDeviceSelectedText());

    if (auto* dm = DeviceManager::getInstance())
        addEnabledNames (names, dm->getNumMidiOutputDevices(), &DeviceManager::getMidiOutputDevice);

    return names;
}

juce::String ExternalController::getMidiInputPort() const
{
    return getMidiInputPorts().contains (inputDeviceName) ? inputDeviceName : juce::String();
}

juce::String ExternalController::getMidiOutputPort() const
{
    return getMidiOutputPorts().contains (backChannelDeviceName) ? backChannelDeviceName : juce::String();
}

void ExternalController::setMidiInputDevice (const juce::String& name)
{
    if (name.isNotEmpty())
        if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
            for (auto* other : ecm->getControllers())
                if (other != this && other->getMidiInputPort() == name)
                    other->setMidiInputDevice ({});

    inputDeviceName = name;
    GlobalFunctions::setSettingValue (getSettingKey (SettingKeys::externControlIn), name);
    midiInOutDevicesChanged();
}

void ExternalController::setBackChannelDevice (const juce::String& name)
{
    if (name.isNotEmpty())
        if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
            for (auto* other : ecm->getControllers())
                if (other != this && other->getMidiOutputPort() == name)
                    other->setBackChannelDevice ({});

    backChannelDeviceName = name;
    GlobalFunctions::setSettingValue (getSettingKey (SettingKeys::externControlOut), name);
    midiInOutDevicesChanged();
}

bool ExternalController::isEnabled() const
{
    if (surface != nullptr && surface->needsMidiInput)
        return getMidiInputPort().isNotEmpty();

    return enabled;
}

void ExternalController::setEnabled (bool shouldBeEnabled)
{
    if (surface == nullptr || surface->needsMidiInput)
        return;

    enabled = shouldBeEnabled;
    GlobalFunctions::setSettingValue (getSettingKey (SettingKeys::externControlEnable), shouldBeEnabled);
}

void ExternalController::midiInOutDevicesChanged()
{
    outputDevice = nullptr;

    auto* dm = DeviceManager::getInstance();

    if (dm == nullptr || backChannelDeviceName.isEmpty())
        return;

    const bool wantsClock = surface != nullptr && surface->wantsMidiClock;

    for (int i = 0; i < dm->getNumMidiOutputDevices(); ++i)
    {
        auto* d = dm->getMidiOutputDevice (i);

        if (d->isEnabled() && d->getName() == backChannelDeviceName)
        {
            d->setMidiClockWantedByController (wantsClock);

            if (outputDevice == nullptr)
                outputDevice = d;
        }
    }
}

//==============================================================================
void ExternalController::setShowSelection (bool shouldShow)
{
    if (showSelection == shouldShow)
        return;

    showSelection = shouldShow;
    GlobalFunctions::setSettingValue (getSettingKey (SettingKeys::externControlShowSelection), shouldShow);

    if (surface != nullptr)
        surface->markChanged();
}

void ExternalController::setSelectionColour (juce::Colour newColour)
{
    if (selectionColour == newColour)
        return;

    selectionColour = newColour;
    GlobalFunctions::setSettingValue (getSettingKey (SettingKeys::externControlSelectionColour), newColour.toString());

    if (surface != nullptr)
        surface->markChanged();
}

bool ExternalController::isChannelInBank (int channel) const noexcept
{
    return surface != nullptr && channel >= 0
            && channel - channelStart >= 0 && channel - channelStart < surface->numFaderChannels;
}

} // namespace fervaline_engine
