#include "fervaline_ReWireFilter.h"
#include "fervaline_ReWireSystem.h"
#include "../../model/tempo/fervaline_TempoPosition.h"
#include "../../model/tempo/fervaline_TempoSequence.h"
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
    updateAudioThreadValues();

    if (isReWireEnabled (true))
        ReWireSystem::getInstance();
}

ReWireFilter::~ReWireFilter()
{
    stopTimer();
    cancelPendingUpdate();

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
            if (device != nullptr)
                device->removeUser();

            device = opened;
            deviceName = name;

            const auto& names = opened->getChannelNames();

            if (! names.contains (channelL.get()))
                channelL = names[0];

            if (! names.contains (channelR.get()))
                channelR = names.size() > 1 ? names[1] : names[0];

            startTimer (2000);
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
    if (device == nullptr)
    {
        panelRunning = false;
        return false;
    }

    auto& library = device->getLibrary();
    const auto handle = device->getHandle();
    bool changed = false;
    juce::StringArray newBusNames, newChannelNames;

    auto eventInfo = ReWireRecords::make<ReWireRecords::EventInfo>();

    if (auto code = library.getEventInfo (handle, &eventInfo); code != 1)
        ReWireSystem::logError (code);
    else
        for (int b = 0; b < 255; ++b)
        {
            if ((eventInfo.busMap[b / 32] & (1u << (b % 32))) == 0)
                continue;

            auto busInfo = ReWireRecords::make<ReWireRecords::BusInfo>();

            if (library.getEventBusInfo (handle, b, &busInfo) == 1)
            {
                auto busName = ReWireRecords::readText (busInfo.name, sizeof (busInfo.name));

                if (busName.trim().isEmpty())
                    busName = "(" + TRANS ("Unnamed") + ")";

                newBusNames.add (juce::String (b + 1) + ". " + busName);
            }
        }

    if (newBusNames != busNames)
    {
        busNames = newBusNames;
        changed = true;
    }

    auto busInfo = ReWireRecords::make<ReWireRecords::BusInfo>();

    if (library.getEventBusInfo (handle, bus.get(), &busInfo) == 1)
        for (int c = 0; c < 16; ++c)
        {
            if ((busInfo.channelMap & (1u << c)) == 0)
                continue;

            auto channelInfo = ReWireRecords::make<ReWireRecords::ChannelInfo>();

            if (library.getEventChannelInfo (handle, { (uint16_t) bus.get(), (uint16_t) c }, &channelInfo) == 1)
                newChannelNames.add (juce::String (c + 1) + ". " + ReWireRecords::readText (channelInfo.name, sizeof (channelInfo.name)));
        }

    if (newChannelNames != midiChannelNames)
    {
        midiChannelNames = newChannelNames;
        changed = true;
    }

    if (const auto running = device->isPanelAppLaunched(); running != panelRunning)
    {
        panelRunning = running;
        changed = true;
    }

    return changed;
}

void ReWireFilter::openDeviceInterface()
{
    if (device == nullptr)
        return;

    if (auto code = device->getLibrary().launchPanelApp (device->getHandle()); code != 1)
    {
        ReWireSystem::logError (code);
        ApplicationServices::get().showBubbleMessage (TRANS ("ReWire error opening interface") + ": " + TRANS (ReWireSystem::getErrorText (code)));
    }

    buildChannelNameLists();
}

juce::StringArray ReWireFilter::getDeviceChannelNames() const
{
    return device != nullptr ? device->getChannelNames() : juce::StringArray();
}

//==============================================================================
void ReWireFilter::initialiseFully()
{
    if (deviceName.get().isNotEmpty())
        openDevice (deviceName.get());
}

void ReWireFilter::initialiseFilter (const NodePrepareInfo& info)
{
    if (device == nullptr)
        return;

    const auto& names = device->getChannelNames();
    leftIndex = juce::jmax (0, names.indexOf (channelL.get()));
    rightIndex = juce::jmax (0, names.indexOf (channelR.get()));
    device->prepareToPlay (info.blockSizeSamples, leftIndex, rightIndex, &edit, info.sampleRate);
    tempoPosition = std::make_unique<TempoPosition> (edit.getTempoSequence());
}

void ReWireFilter::deinitialiseFilter()
{
    if (device != nullptr)
        device->clearRequestedChannelsAndPendingEvents();
}

void ReWireFilter::prepareForNextBlock (const NodeRenderContext& rc)
{
    if (tempoPosition == nullptr || device == nullptr)
        return;

    tempoPosition->setTempoPositionTime (rc.playHead != nullptr ? rc.playHead->streamTimeToEditTime (rc.streamTime.getStart()) : 0.0);
    device->updateTempoAndPosition (*tempoPosition);
}

void ReWireFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr || device == nullptr)
        return;

    if (rc.destBuffer->getNumChannels() != 2 && ! rc.setNumChannels (2))
        return;

    device->process (rc, leftIndex, rightIndex, busForAudio.load (std::memory_order_relaxed), channelForAudio.load (std::memory_order_relaxed));
}

void ReWireFilter::getChannelNames (juce::StringArray* ins, juce::StringArray* outs) const
{
    if (ins != nullptr)
        ins->addArray ({ TRANS ("Left"), TRANS ("Right") });

    if (outs != nullptr)
        outs->addArray ({ channelL.get(), channelR.get() });
}

bool ReWireFilter::getNameForMidiNote (int note, int, juce::String& noteName)
{
    if (device == nullptr)
        return false;

    auto info = ReWireRecords::make<ReWireRecords::NoteInfo>();

    if (device->getLibrary().getNoteInfo (device->getHandle(), { (uint16_t) bus.get(), (uint16_t) channel.get() }, note, &info) != 1
         || info.hasName == 0)
        return false;

    noteName = ReWireRecords::readText (info.name, sizeof (info.name));
    return noteName.isNotEmpty();
}

void ReWireFilter::timerCallback()
{
    if (buildChannelNameLists())
        SelectionManager::refreshManagersShowing (this);
}

void ReWireFilter::updateAudioThreadValues()
{
    // From the node: the cached values may hear of the change after this listener.
    busForAudio = juce::jlimit (0, 254, (int) state.getProperty (IDs::bus, 0));
    channelForAudio = juce::jlimit (0, 15, (int) state.getProperty (IDs::channel, 0));
}

void ReWireFilter::valueTreeChanged()
{
    updateAudioThreadValues();
    markChanged();
    triggerAsyncUpdate();
}

void ReWireFilter::handleAsyncUpdate()
{
    initialiseFully();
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
