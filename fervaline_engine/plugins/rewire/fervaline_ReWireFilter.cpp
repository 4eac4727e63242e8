#include "fervaline_ReWireFilter.h"
#include "fervaline_ReWireSystem.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../selection/fervaline_SelectionManager.h"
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
}

ReWireFilter::~ReWireFilter() = default;

bool ReWireFilter::isReWireEnabled (bool useCached)
{
    auto read = [] { return static_cast<bool> (GlobalFunctions::getSettingValue (SettingKeys::reWireEnabled)); };

    if (! useCached)
        return read();

    static const bool enabledThisRun = read();
    return enabledThisRun;
}

juce::String ReWireFilter::openDevice (const juce::String&)
{
    // The system never offers a device here, so there is nothing to stop, hold or report
    // beyond this.
    return TRANS ("ReWire is disabled");
}

bool ReWireFilter::buildChannelNameLists()
{
    // Without a device the lists keep what they hold.
    panelRunning = false;
    return false;
}

void ReWireFilter::setBus (int n)
{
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
    if (value.get() == name)
        return;

    value = name;
    markChanged();
    buildChannelNameLists();
    TransportControl::restartAllTransports (true);
}

} // namespace fervaline_engine
