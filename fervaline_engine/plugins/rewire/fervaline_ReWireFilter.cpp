/*
 * Keeps a ReWire plug-in's device, channels and MIDI routing in the edit's state and links the
 * plug-in to a device shared through the ReWireSystem. The system must exist before openDevice()
 * is called, as that function doesn't create it; the constructor and initialiseReWireSystem() do
 * so when ReWire is enabled. The enabled setting is read once per run, so most decisions here
 * ignore later changes to it.
 */
#include "fervaline_ReWireFilter.h"
#include "fervaline_ReWireSystem.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_DeadMansPedal.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

ReWireFilter::ReWireFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    auto* um = &edit.getUndoManager();
    deviceName.referTo (state, IDs::device, um);
    channelL.referTo (state, IDs::channelL, um);
    channelR.referTo (state, IDs::channelR, um);
    bus.referTo (state, IDs::bus, um, 0);
    channel.referTo (state, IDs::channel, um, 0);

    if (isReWireEnabled (true))
        ReWireSystem::getInstance();
}

ReWireFilter::~ReWireFilter()
{
    // The device stays open for the run; only this plug-in lets it go.
    if (device != nullptr)
        device->removeUser();
}

juce::String ReWireFilter::getName() const
{
    return device != nullptr ? deviceName.get() : TRANS ("ReWire Device");
}

bool ReWireFilter::isReWireEnabled (bool useCached)
{
    auto read = [] { return static_cast<bool> (GlobalFunctions::getSettingValue (SettingKeys::reWireEnabled)); };

    if (! useCached)
        return read();

    // A function static is set on the first call and then kept, so a change made by
    // setReWireEnabled() shows up here only in the next run; passing false reads the current
    // setting.
    static const bool enabledThisRun = read();
    return enabledThisRun;
}

void ReWireFilter::setReWireEnabled (bool enabled)
{
    GlobalFunctions::setSettingValue (SettingKeys::reWireEnabled, enabled);
}

void ReWireFilter::initialiseReWireSystem()
{
    if (! isReWireEnabled (true))
        return;

    // The setting is off while the system starts, so a crash in getInstance() leaves ReWire
    // disabled for the next run. The cached value must be read before this, or the rest of this
    // run would see ReWire as disabled.
    GlobalFunctions::setSettingValue (SettingKeys::reWireEnabled, false);
    setDeadMansPedalMessage (TRANS ("The ReWire system failed to start up correctly last time Fervaline ran - it has now been disabled (see the settings panel to re-enable it)"));
    ReWireSystem::getInstance();
    clearDeadMansPedal();
    GlobalFunctions::setSettingValue (SettingKeys::reWireEnabled, true);
}

bool ReWireFilter::tryToCloseAllDanglingDevices()
{
    return ReWireSystem::closeAndDeleteInstance();
}

juce::String ReWireFilter::openDevice (const juce::String& name)
{
    juce::String error (TRANS ("ReWire is disabled"));
    auto* system = isReWireEnabled (true) ? ReWireSystem::getInstanceWithoutCreating() : nullptr;

    if (system == nullptr)
        return error;

    error = system->getLastError().isEmpty() ? juce::String() : TRANS (system->getLastError());

    if (device == nullptr || name != device->getName())
    {
        edit.getTransport().stop (false, true, true, false);

        if (auto* opened = system->openDevice (name, error))
        {
            // The old device is released only after the new one has opened, so a failed open
            // leaves the plug-in with its previous device and name.
            if (device != nullptr)
                device->removeUser();

            device = opened;
            deviceName = name;

            const auto& names = opened->getChannelNames();

            // A channel name the new device also has is kept. Otherwise left takes the first name
            // and right the second, or the first again for a one-channel device; an empty list
            // gives empty names.
            if (! names.contains (channelL.get()))
                channelL = names[0];

            if (! names.contains (channelR.get()))
                channelR = names.size() > 1 ? names[1] : names[0];
        }
    }

    if (name.isNotEmpty() && error.isNotEmpty())
        ApplicationServices::get().showBubbleMessage (TRANS ("ReWire error - Couldn't open device") + ": " + error);

    buildChannelNameLists();
    markChanged();
    SelectionManager::refreshAllSelectionManagers();
    return error;
}

bool ReWireFilter::buildChannelNameLists()
{
    // Without a device the lists keep what they hold.
    panelRunning = false;
    return false;
}

void ReWireFilter::setBus (int n)
{
    // Negative values become 0, so setting -3 when the bus is already 0 changes nothing.
    n = juce::jmax (0, n);

    if (n != bus.get())
    {
        bus = n;

        if (buildChannelNameLists())
            SelectionManager::refreshAllSelectionManagers();
    }
}

void ReWireFilter::setMidiChannel (int n)
{
    n = juce::jmax (0, n);

    if (n != channel.get())
    {
        channel = n;
        markChanged();
    }
}

void ReWireFilter::setLeftChannel (const juce::String& name)     { setChannelName (channelL, name); }
void ReWireFilter::setRightChannel (const juce::String& name)    { setChannelName (channelR, name); }

void ReWireFilter::setChannelName (juce::CachedValue<juce::String>& value, const juce::String& name)
{
    // Returning early for an unchanged name matters because the path below restarts all
    // transports.
    if (value.get() == name)
        return;

    value = name;
    markChanged();
    buildChannelNameLists();
    TransportControl::restartAllTransports (true);
}

} // namespace fervaline_engine
