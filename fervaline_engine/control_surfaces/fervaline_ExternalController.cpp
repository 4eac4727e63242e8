/*
 * Joins one ControlSurface to its MIDI ports, the current Edit and the selection. Incoming MIDI is
 * queued by acceptMidiMessage under a lock and handed to the surface later by handleAsyncUpdate,
 * on the message thread. In the other direction, notifications carry channel numbers counted over
 * all tracks; those inside the fader bank are shifted by channelStart and passed on, while
 * updateDeviceState sends a complete picture after a bank move or device change. The parameter
 * display follows the selected object: listenTo sets it, updateParameters makes it the parameter
 * source and updateParamList cuts out the part that fits the controls.
 */
#include "fervaline_ExternalController.h"
#include "fervaline_ExternalControllerManager.h"
#include "fervaline_SurfaceText.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/edit/fervaline_MarkerManager.h"
#include "../model/clips/fervaline_MarkerClip.h"
#include "../model/view/fervaline_EditViewState.h"
#include "../model/tracks/fervaline_AudioTrack.h"
#include "../model/tracks/fervaline_FolderTrack.h"
#include "../model/automation/fervaline_AutomationRecordManager.h"
#include "../playback/fervaline_TransportControl.h"
#include "../playback/devices/fervaline_DeviceManager.h"
#include "../playback/devices/fervaline_InputDeviceInstance.h"
#include "../plugins/fervaline_AudioFilter.h"
#include "../plugins/fervaline_AudioFilterComponent.h"
#include "../plugins/fervaline_AuxSendFilter.h"
#include "../plugins/fervaline_VolumeAndPanFilter.h"
#include "../plugins/fervaline_VcaFilter.h"
#include "../plugins/vst/fervaline_VSTPlugin.h"
#include "../selection/fervaline_SelectionManager.h"
#include "../utilities/fervaline_GlobalFunctions.h"
#include "../utilities/fervaline_LevelHelpers.h"
#include "../utilities/fervaline_ErrorLog.h"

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
        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            for (int i = 0; i < num; ++i)
                if (auto* d = (dm->*get) (i); d != nullptr && d->isEnabled())
                    names.add (d->getName());
    }

    /** The name slots before the parameters: two (track, plug-in), six on the ReMOTE SL for a
        hosted plug-in, whose device shows the program names there. */
    int getNumNameSlots (const ControlSurface& surface, const AudioFilter& plugin)
    {
        return surface.deviceDescription == "Novation ReMOTE SL" && plugin.getPluginType() == "vst" ? 6 : 2;
    }

    bool isLive (const AutomatableParameter* p)
    {
        // The order counts: null first, then the validity check, and only then a call on the
        // object. The cached list holds references, so a parameter can stay in it without an
        // owner, and hasOwner sorts those out.
        return p != nullptr && Selectable::isSelectableValid (p) && p->hasOwner();
    }

    juce::Colour overlay (juce::Colour colour, juce::Colour selection)
    {
        // An ARGB value of 0 counts as no colour, so the selection colour is used whole; otherwise
        // it is laid over the given colour at 80% opacity, and some of that colour shows through.
        return colour.getARGB() == 0 ? selection : colour.overlaidWith (selection.withAlpha (0.8f));
    }

}

//==============================================================================
ExternalController::ExternalController (std::unique_ptr<ControlSurface> s)
    : surface (std::move (s))
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (surface != nullptr);

    if (surface != nullptr)
    {
        // The back pointer is set before midiInOutDevicesChanged and startDevice below, since both
        // call into the surface. Aux bank -1 is the start for surfaces that do not ask for bank 0,
        // and the lowest that changeAuxBank allows.
        surface->controller = this;
        auxBank = surface->startsOnAuxBankZero ? 0 : -1;
    }

    // The keys are built from the surface's name, so the surface has to be in place before any of
    // these reads.
    inputDeviceName = GlobalFunctions::getSettingValue (getSettingKey (SettingKeys::externControlIn)).toString();
    backChannelDeviceName = GlobalFunctions::getSettingValue (getSettingKey (SettingKeys::externControlOut)).toString();
    showSelection = GlobalFunctions::getSettingValue (getSettingKey (SettingKeys::externControlShowSelection));
    enabled = GlobalFunctions::getSettingValue (getSettingKey (SettingKeys::externControlEnable));

    auto colourText = GlobalFunctions::getSettingValue (getSettingKey (SettingKeys::externControlSelectionColour)).toString();
    selectionColour = colourText.isNotEmpty() ? juce::Colour::fromString (colourText) : getDefaultSelectionColour();

    // This call attaches the ports and initialises the surface, and startDevice then initialises
    // it again, so a surface's initialiseDevice runs twice during construction and has to cope
    // with repeated calls.
    midiInOutDevicesChanged();
    startDevice();
}

ExternalController::~ExternalController()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The inputs let go first: a delivery on the MIDI thread may still be asking the surface.
    detachFromInputs();
    // Only after detaching can no new message trigger another update, so the pending one is
    // cancelled here and not earlier.
    cancelPendingUpdate();

    if (surface != nullptr)
        surface->shutDownDevice();

    surface.reset();

    // The selected object may already be gone, so its validity is checked before it is touched; a
    // live one must forget this listener before the controller's memory goes.
    if (selectedObject != nullptr && Selectable::isSelectableValid (selectedObject))
        selectedObject->removeSelectableListener (this);

    const juce::ScopedLock sl (pendingLock);
    pendingMessages.clear();
    pendingBytes = 0;
}

juce::String ExternalController::getName() const
{
    return surface != nullptr ? surface->deviceDescription : juce::String();
}

EngineSetting ExternalController::getSettingKey (const SettingKeyFamily<SettingStore::engine>& family) const
{
    // Within a family the key depends on the name alone, so two surfaces with the same name share
    // their saved settings.
    return family (getName());
}

Edit* ExternalController::getEdit() const
{
    return surface != nullptr ? surface->getEdit() : nullptr;
}

Track* ExternalController::findTrackOnChannel (int channel) const
{
    return surface != nullptr ? surface->manager.findTrackOnChannel (channel) : nullptr;
}

int ExternalController::getNumChannelTracks() const
{
    return surface != nullptr ? surface->manager.getNumChannelTracks() : 0;
}

void ExternalController::startDevice()
{
    if (surface == nullptr)
        return;

    // The full state goes out after the initialisation. The bank change of 0 moves nothing; it
    // rebuilds the parameter window and sends it.
    surface->initialiseDevice (isEnabled());
    updateDeviceState();
    changeParamBank (0);
}

//==============================================================================
juce::String ExternalController::getNoDeviceSelectedText()
{
    return "<" + TRANS ("No Device Selected") + ">";
}

juce::StringArray ExternalController::getMidiInputPorts() const
{
    juce::StringArray names (getNoDeviceSelectedText());

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        addEnabledNames (names, dm->getNumMidiInputDevices(), &DeviceManager::getMidiInputDevice);

    return names;
}

juce::StringArray ExternalController::getMidiOutputPorts() const
{
    juce::StringArray names (getNoDeviceSelectedText());

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        addEnabledNames (names, dm->getNumMidiOutputDevices(), &DeviceManager::getMidiOutputDevice);

    return names;
}

juce::String ExternalController::getMidiInputPort() const
{
    // A saved name counts only while an enabled device has it. The name itself is kept in
    // inputDeviceName, so the port is reported again once the device is back.
    return inputDeviceName.isNotEmpty() && getMidiInputPorts().contains (inputDeviceName) ? inputDeviceName : juce::String();
}

juce::String ExternalController::getMidiOutputPort() const
{
    return backChannelDeviceName.isNotEmpty() && getMidiOutputPorts().contains (backChannelDeviceName) ? backChannelDeviceName : juce::String();
}

void ExternalController::setMidiInputDevice (const juce::String& name)
{
    // An input belongs to one controller at a time. Another one using this port is set to the
    // empty name first; that nested call skips this loop, so the recursion ends after one level.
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
    // For a surface that needs MIDI input, having a present port is what enables it, and the
    // stored flag is ignored; setEnabled accordingly does nothing for it.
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
    startDevice();
}

bool ExternalController::eatsAllMessages()
{
    return surface != nullptr && surface->eatsAllMessages();
}

void ExternalController::setEatsAllMessages (bool b)
{
    if (surface != nullptr)
        surface->setEatsAllMessages (b);
}

//==============================================================================
void ExternalController::midiInOutDevicesChanged()
{
    JUCE_ASSERT_MESSAGE_THREAD
    attachToInputs();
    // The back channel is looked up before the surface is initialised, so that outputDevice is
    // current when initialiseDevice runs.
    findBackChannel();

    if (surface != nullptr)
    {
        surface->initialiseDevice (isEnabled());
        updateDeviceState();
        updateParamList();
        updateParameters();
    }
}

void ExternalController::attachToInputs()
{
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (dm == nullptr)
        return;

    // All inputs are visited, not just up to the first match, because the controller must also
    // leave a device it no longer uses. If several enabled devices have the saved name, it
    // attaches to each of them.
    for (int i = dm->getNumMidiInputDevices(); --i >= 0;)
    {
        auto* device = dynamic_cast<PhysicalMidiInputDevice*> (dm->getMidiInputDevice (i));

        if (device == nullptr)
            continue;

        const bool wanted = inputDeviceName.isNotEmpty() && device->isEnabled() && device->getName() == inputDeviceName;

        if (wanted && device->getExternalController() != this)
            device->setExternalController (this);
        else if (! wanted && device->getExternalController() == this)
            device->removeExternalController (this);
    }
}

void ExternalController::detachFromInputs()
{
    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        for (int i = dm->getNumMidiInputDevices(); --i >= 0;)
            if (auto* device = dynamic_cast<PhysicalMidiInputDevice*> (dm->getMidiInputDevice (i)))
                device->removeExternalController (this);
}

void ExternalController::findBackChannel()
{
    outputDevice = nullptr;

    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (dm == nullptr || backChannelDeviceName.isEmpty())
        return;

    const bool wantsClock = surface != nullptr && surface->wantsMidiClock;

    for (int i = 0; i < dm->getNumMidiOutputDevices(); ++i)
    {
        auto* d = dm->getMidiOutputDevice (i);

        if (d->isEnabled() && d->getName() == backChannelDeviceName)
        {
            // Each enabled device with the name gets the clock setting, but only the first becomes
            // the output that is kept.
            d->setMidiClockWantedByController (wantsClock);

            if (outputDevice == nullptr)
                outputDevice = d;
        }
    }
}

void ExternalController::currentEditChanged (EditViewState* v)
{
    if (surface != nullptr)
        surface->currentEditChanged (v, v != nullptr ? &v->edit.getTransport() : nullptr);
}

//==============================================================================
bool ExternalController::wantsMessage (const juce::MidiMessage& m)
{
    // Asked from the MIDI input's thread, hence the destructor detaches from the inputs before it
    // destroys the surface.
    return surface != nullptr && surface->wantsMessage (m);
}

void ExternalController::acceptMidiMessage (const juce::MidiMessage& m)
{
    triggerAsyncUpdate();

    const auto size = (size_t) juce::jmax (0, m.getRawDataSize());

    // A message larger than the whole byte budget could never fit, and the loop below would empty
    // the queue for it in vain. It is counted as dropped and the queue is left alone.
    if (size > maxPendingBytes)
    {
        ++numDroppedMessages;
        return;
    }

    const juce::ScopedLock sl (pendingLock);

    // A chattering device, one that echoes what it is sent, or one sending huge SysEx must not
    // grow the queue without bound while the message thread is busy: the oldest messages go.
    while (! pendingMessages.empty()
             && ((int) pendingMessages.size() >= maxPendingMessages || pendingBytes + size > maxPendingBytes))
    {
        // The size is taken off before the message is popped, since it can no longer be read
        // afterwards; pendingBytes has to equal the sum of the queued sizes.
        pendingBytes -= (size_t) juce::jmax (0, pendingMessages.front().getRawDataSize());
        pendingMessages.pop_front();
        ++numDroppedMessages;
    }

    pendingMessages.push_back (m);
    pendingBytes += size;
}

int ExternalController::getNumPendingMessages() const
{
    const juce::ScopedLock sl (pendingLock);
    return (int) pendingMessages.size();
}

void ExternalController::handleAsyncUpdate()
{
    if (surface == nullptr)
        return;

    // The queue is swapped out under the lock and delivered without it, so the MIDI thread does
    // not wait for the surface's work. Messages that arrive meanwhile go into the emptied queue in
    // their order.
    std::deque<juce::MidiMessage> messages;

    {
        const juce::ScopedLock sl (pendingLock);
        messages.swap (pendingMessages);
        pendingBytes = 0;
    }

    // The exchange reads and clears the count in one step, so a drop counted at the same moment
    // goes into this report or the next and is not lost.
    if (auto dropped = numDroppedMessages.exchange (0); dropped > 0)
        logError ("The control surface " + getName() + " received MIDI faster than it could handle: "
                    + juce::String (dropped) + " messages were dropped");

    for (auto& m : messages)
        surface->acceptMidiMessage (m);
}

//==============================================================================
void ExternalController::updateDeviceState()
{
    // Sends the whole state and not only what changed, so a call also serves as a refresh. Without
    // a view there is nothing to send.
    if (surface == nullptr || surface->editViewState == nullptr)
        return;

    auto& s = *surface;
    auto& edit = surface->editViewState->edit;
    auto* selection = SelectionManager::findManagerForEdit (surface->editViewState);
    const int numChannels = s.numFaderChannels;

    // Here r counts the surface's own strips from 0, while channelStart + r is the channel among
    // all tracks. The surface is only ever given r.
    for (int r = 0; r < numChannels; ++r)
    {
        if (auto* track = findTrackOnChannel (channelStart + r))
        {
            auto* audio = dynamic_cast<AudioTrack*> (track);
            auto* folder = dynamic_cast<FolderTrack*> (track);

            // The fader has three possible sources: an audio track's volume filter, a folder's VCA
            // filter or, when neither exists, the 0 dB position. Only the first has a pan; the
            // others are shown centred.
            if (auto* vp = audio != nullptr ? audio->getVolumeAndPanFilter() : nullptr)
            {
                s.moveFader (r, vp->getVolume());
                s.movePanPot (r, vp->getPan());
            }
            else
            {
                auto* vca = folder != nullptr ? folder->getVcaFilter() : nullptr;
                s.moveFader (r, vca != nullptr ? vca->getVolumeParameter()->getCurrentValue() : VolumeAndPanFilter::zeroDbPosition);
                s.movePanPot (r, 0.0f);
            }

            s.updateSoloAndMute (r, ExternalControllerManager::getMuteSoloStateFlags (*track), true);
            s.channelLevelChanged (r, 0.0f);

            if (selection != nullptr)
                s.trackSelectionChanged (r, selection->isSelected (track));
        }
        else
        {
            // A strip past the last track gets a neutral state, or it would go on showing the
            // track it had before the bank moved.
            s.moveFader (r, VolumeAndPanFilter::zeroDbPosition);
            s.movePanPot (r, 0.0f);
            s.updateSoloAndMute (r, 0, false);
            s.channelLevelChanged (r, 0.0f);
            s.trackSelectionChanged (r, false);
        }
    }

    bool anySolo = false;
    // The callback returns false at the first soloed track to end the walk, so that a later track
    // without solo does not overwrite the result.
    edit.forEachTrack ([&anySolo] (Track& t) { anySolo = t.isSolo (false); return ! anySolo; });
    s.soloCountChanged (anySolo);

    float left = 0.0f, right = 0.0f;
    ExternalControllerManager::getMasterFaderPositions (edit, left, right);
    s.moveMasterLevelFader (left, right);

    juce::StringArray names;

    for (int r = 0; r < numChannels; ++r)
    {
        auto* track = findTrackOnChannel (channelStart + r);
        names.add (track != nullptr ? SurfaceText::trackNameForDisplay (track->getName(), s.trackNameWidth) : juce::String());
    }

    s.faderBankChanged (channelStart, names);

    if (auto* t = s.transport)
    {
        auto& arm = edit.getAutomationRecordManager();
        auto& view = *s.editViewState;

        s.playStateChanged (t->isPlaying());
        s.recordStateChanged (t->isRecording());
        s.automationReadModeChanged (arm.isReadingAutomation());
        s.automationWriteModeChanged (arm.isWritingAutomation());
        s.snapChanged (view.snapToTimecode.get());
        s.loopChanged (view.loopPlayback.get());
        s.clickChanged (edit.clickActive.get());
        s.punchInOutChanged (edit.recordPunchInOut.get());
        s.midiTimecodeSyncChanged (edit.midiTimecodeEnabled.get());
        s.masterLevelsChanged (0.0f, 0.0f);
        updateTrackRecordLights();
        s.auxBankChanged (auxBank);
        updateAuxes();
        s.updateMiscFeatures();
    }
}

void ExternalController::updateTrackRecordLights()
{
    auto* edit = getEdit();

    if (edit == nullptr)
        return;

    auto inputs = edit->getAllInputDevices();

    for (int r = 0; r < surface->numFaderChannels; ++r)
    {
        if (auto* track = findTrackOnChannel (channelStart + r))
        {
            bool armed = false;

            for (auto* in : inputs)
                armed = armed || (in->isRecordingEnabled() && in->findTargetTrack() == track);

            surface->trackRecordEnabled (r, armed);
        }
    }
}

void ExternalController::updateTrackSelectionLights()
{
    if (surface == nullptr || surface->editViewState == nullptr)
        return;

    if (auto* selection = SelectionManager::findManagerForEdit (surface->editViewState))
        for (int r = 0; r < surface->numFaderChannels; ++r)
            if (auto* track = findTrackOnChannel (channelStart + r))
                surface->trackSelectionChanged (r, selection->isSelected (track));
}

void ExternalController::updateAuxes()
{
    if (surface == nullptr || getEdit() == nullptr)
        return;

    for (int r = 0; r < surface->numFaderChannels; ++r)
    {
        // The cast gives null for folders and for strips without a track alike, so both end in
        // clearAux, as does an audio track without a send on this bank.
        auto* audio = dynamic_cast<AudioTrack*> (findTrackOnChannel (channelStart + r));
        auto* send = audio != nullptr ? audio->getAuxSendPlugin (auxBank) : nullptr;

        if (send == nullptr)
        {
            surface->clearAux (r);
            continue;
        }

        auto name = send->getBusName();

        if (name.length() > surface->auxLabelWidth)
            name = SurfaceText::shortenName (name, surface->auxLabelWidth);

        char label[32] = {};
        // The limit passed stays within 1 to 32 and so never exceeds the buffer: a width of 6
        // gives 7, a width of 40 gives 32.
        SurfaceText::copyLabel (label, juce::jlimit (1, 32, surface->auxLabelWidth + 1), name);
        surface->moveAux (r, label, send->getFaderPosition());
    }
}

//==============================================================================
void ExternalController::changeFaderBank (int delta, bool selectFirstTrack)
{
    if (surface == nullptr || getEdit() == nullptr)
        return;

    const int width = surface->numFaderChannels;
    const int oldStart = channelStart;

    // Two limits apply: 0 to 127, then the last start that still fills the bank. With 20 tracks
    // and 8 faders, a move of +8 from 8 gives 16 and then 12, so the last bank shows channels 12
    // to 19. With fewer tracks than faders the start is 0.
    auto newStart = juce::jlimit (0, 127, channelStart + delta);
    newStart = juce::jmin (newStart, juce::jmax (0, getNumChannelTracks() - width));
    channelStart = newStart;

    updateDeviceState();

    if (showSelection && isEnabled() && oldStart != newStart)
    {
        // The channels in exactly one of the two banks change their colour band.
        for (int c = juce::jmin (oldStart, newStart); c < juce::jmax (oldStart, newStart) + width; ++c)
        {
            // With 8 faders, a move from 0 to 4 walks channels 0 to 11: 0 to 3 leave the bank, 8
            // to 11 enter it, and 4 to 7 are in both and are not redrawn.
            const bool inOld = c >= oldStart && c < oldStart + width;
            const bool inNew = c >= newStart && c < newStart + width;

            if (inOld != inNew)
                if (auto* t = findTrackOnChannel (c))
                    t->markChanged();
        }
    }

    if (selectFirstTrack)
    {
        if (auto* track = findTrackOnChannel (channelStart))
        {
            if (auto* sm = surface->getSelectionManager())
                if (! (sm->getNumObjectsSelected() == 1 && sm->isSelected (track)))
                    sm->selectOnly (track);
        }
    }
}

void ExternalController::changeParamBank (int delta)
{
    // The sum may lie outside the list for a moment: updateParamList brings it back into range,
    // and with no parameters to show updateParameters sets it to 0.
    paramBankStart += delta;
    updateParamList();
    updateParameters();
}

void ExternalController::changeMarkerBank (int delta)
{
    markerBankStart += delta;
    updateMarkers();
}

void ExternalController::changeAuxBank (int delta)
{
    auxBank = juce::jlimit (-1, 7, auxBank + delta);

    if (surface != nullptr)
        surface->auxBankChanged (auxBank);

    updateAuxes();
}

int ExternalController::getNumChannels() const
{
    return surface != nullptr ? surface->numFaderChannels : 0;
}

int ExternalController::getNumParameterControls() const
{
    return surface != nullptr ? surface->numParameterControls : 0;
}

bool ExternalController::isChannelInBank (int channel) const noexcept
{
    // A true result also means that the surface exists, and callers rely on that when they use it
    // without a check of their own. With channelStart 8 and 8 faders, channels 8 to 15 pass.
    return surface != nullptr && channel >= 0
            && channel - channelStart >= 0 && channel - channelStart < surface->numFaderChannels;
}

//==============================================================================
void ExternalController::setParamSource (Selectable* s)
{
    // Holds until the next updateParameters, which puts the selected object back in when it
    // differs from this source.
    paramSource = s;
    updateParamList();
}

void ExternalController::updateParamList()
{
    // Emptied before the early return, so no parameters of a former source remain when the new one
    // is no plug-in.
    params.clear();

    if (paramSource != nullptr && ! Selectable::isSelectableValid (paramSource))
        paramSource = nullptr;

    auto* plugin = liveParamSource<AudioFilter>();

    if (plugin == nullptr || surface == nullptr)
        return;

    juce::ReferenceCountedArray<AutomatableParameter> list;

    // Null entries at the front keep places for the name slots. They count as list positions, so
    // paging past them moves the names off the display like any parameter.
    for (int i = getNumNameSlots (*surface, *plugin); --i >= 0;)
        list.add (nullptr);

    for (auto* p : plugin->getAutomatableParameters())
        list.add (p);

    const int width = surface->numParameterControls;
    // The window stops where the last entry fills the last control. Two name slots and 10
    // parameters make 12 entries; with 8 controls the start can be at most 4, so paging from 0 by
    // 8 lands on 4 and shows entries 4 to 11.
    paramBankStart = juce::jlimit (0, juce::jmax (0, list.size() - width), paramBankStart);

    for (int i = paramBankStart; i < list.size() && params.size() < width; ++i)
        params.add (list[i]);
}

void ExternalController::setNameSlot (int slot, int listPosition)
{
    auto* plugin = liveParamSource<AudioFilter>();

    // Position 0 shows the track's name and 1 the plug-in's. Higher positions, which exist when
    // there are six name slots, are left blank.
    if (listPosition > 1 || plugin == nullptr)
    {
        surface->clearParameter (slot);
        return;
    }

    juce::String name;

    if (listPosition == 0)
    {
        if (auto* track = plugin->findOwningTrack())
            name = track->getName();
    }
    else
    {
        name = plugin->getName();
    }

    ParameterSetting setting;
    SurfaceText::copyLabel (setting.label, juce::jmin (surface->parameterLabelWidth, 31), SurfaceText::shortenName (name));
    surface->parameterChanged (slot, setting);
}

void ExternalController::updateParameters()
{
    if (surface == nullptr)
        return;

    // The helper repaintParamSource works on whatever paramSource holds, so it is called before
    // the switch for the old plug-in and after it for the new one.
    if (paramSource != selectedObject)
    {
        if (surface->showingPluginParams())
            repaintParamSource();

        paramSource = selectedObject;
        updateParamList();

        if (surface->showingPluginParams())
            repaintParamSource();
    }

    auto* plugin = liveParamSource<AudioFilter>();
    surface->pluginBypassChanged (plugin != nullptr && ! plugin->isEnabled());

    const int labelWidth = surface->parameterLabelWidth;

    if (params.isEmpty())
        paramBankStart = 0;

    for (int slot = 0; slot < params.size(); ++slot)
    {
        auto* p = params.getObjectPointer (slot);

        if (p == nullptr)
        {
            setNameSlot (slot, paramBankStart + slot);
            continue;
        }

        if (! isLive (p))
        {
            surface->clearParameter (slot);
            continue;
        }

        ParameterSetting setting;
        auto label = p->getParameterShortName (labelWidth);

        if (label.length() > labelWidth)
            label = SurfaceText::shortenName (label);

        SurfaceText::copyLabel (setting.label, juce::jmin (labelWidth, 31), label);

        auto range = p->valueRange;
        auto current = p->getCurrentValue();
        // Scales the value to 0 to 1: in a range from -24 to 24 a value of 12 gives 36 / 48 =
        // 0.75. A range without length gives 0 and avoids the division.
        setting.value = range.getLength() > 0.0f ? juce::jlimit (0.0f, 1.0f, (current - range.getStart()) / range.getLength()) : 0.0f;

        auto valueText = p->getLabelForValue (current);

        if (valueText.isEmpty())
            valueText = p->getCurrentValueAsString();

        SurfaceText::copyLabel (setting.valueText, 6, SurfaceText::formatValueText (valueText, labelWidth));
        surface->parameterChanged (slot, setting);
    }

    // Controls past the end of the list are blanked; with an empty list that is all of them.
    for (int slot = params.size(); slot < surface->numParameterControls; ++slot)
        surface->clearParameter (slot);
}

AutomatableParameter* ExternalController::getParameterAtSlot (int slot) const
{
    // A slot counts from the start of the current window. An index out of range, a name slot and a
    // parameter without an owner all come back as null, so a caller needs only that one check.
    auto* p = params[slot].get();
    return isLive (p) ? p : nullptr;
}

void ExternalController::updateMarkers()
{
    auto* edit = getEdit();

    if (surface == nullptr || edit == nullptr)
        return;

    auto markers = edit->getMarkerManager().getMarkers();
    const int slots = surface->numMarkerSlots;
    int slot = 0;

    if (! markers.isEmpty())
    {
        // The start is limited anew on each update, since the number of markers may have fallen
        // since the last one: 10 markers and 4 slots allow at most 6.
        markerBankStart = juce::jlimit (0, juce::jmax (0, markers.size() - slots), markerBankStart);

        for (; slot < slots && markerBankStart + slot < markers.size(); ++slot)
        {
            auto* marker = markers.getObjectPointer (markerBankStart + slot);
            // Shortens the common word whatever its case, so "Marker 3" becomes "mk 3"; a marker
            // without a name shows its id.
            auto name = marker->getName().replace ("marker", "mk", true);

            if (name.isEmpty())
                name = juce::String (marker->getMarkerID());

            if (name.length() > surface->markerLabelWidth)
                name = SurfaceText::shortenName (name);

            MarkerSetting setting;
            SurfaceText::copyLabel (setting.label, juce::jmin (surface->markerLabelWidth, 31), name);
            setting.number = marker->getMarkerID();
            setting.syncFlag = marker->getSyncType() == 1;
            surface->markerChanged (slot, setting);
        }
    }

    for (; slot < slots; ++slot)
        surface->clearMarker (slot);
}

//==============================================================================
void ExternalController::jumpToMarker (int slot)
{
    auto* edit = getEdit();

    if (edit == nullptr || surface->transport == nullptr)
        return;

    auto markers = edit->getMarkerManager().getMarkers();

    // Uses the same markerBankStart as updateMarkers, so the slot means the marker displayed
    // there. A slot beyond the last marker gives null and the position stays.
    if (auto* marker = markers[markerBankStart + slot].get())
        surface->transport->setCurrentPosition (marker->getStart(), false, true);
}

void ExternalController::nextParameterState (int slot)
{
    if (auto* p = getParameterAtSlot (slot); p != nullptr && p->isDiscrete())
        p->selectNextState();
}

void ExternalController::userMovedParameterControl (int slot, float value)
{
    if (auto* p = getParameterAtSlot (slot))
        p->setNormalisedParameter (value);
}

void ExternalController::toggleParamSourceTrackPlugins()
{
    auto* plugin = liveParamSource<AudioFilter>();

    if (plugin == nullptr)
        return;

    auto* track = plugin->findOwningTrack();

    if (track == nullptr)
        return;

    juce::Array<AudioFilter*> switchable;

    // Leaves out plug-ins that cannot be disabled and any volume and pan filter, so the switch
    // does not affect the track's fader and pan.
    for (auto* f : track->getPluginList().getFilters())
        if (f->canBeDisabled() && dynamic_cast<VolumeAndPanFilter*> (f) == nullptr)
            switchable.add (f);

    // One enabled plug-in is enough to turn all of them off; only when all are off are they turned
    // on. On, off, on therefore becomes all off and then all on, and the former mixture is not
    // restored.
    const bool anyOn = std::any_of (switchable.begin(), switchable.end(), [] (AudioFilter* f) { return f->isEnabled(); });

    for (auto* f : switchable)
        f->setEnabled (! anyOn);
}

void ExternalController::toggleParamSourceTrackSolo()
{
    if (auto* plugin = liveParamSource<AudioFilter>())
        if (auto* track = plugin->findOwningTrack())
            track->setSolo (! track->isSolo (false));
}

void ExternalController::toggleParamSourceBypass()
{
    if (auto* plugin = liveParamSource<AudioFilter>())
        plugin->setEnabled (! plugin->isEnabled());
}

void ExternalController::changeParamSourceProgram (int delta)
{
    if (auto* hosted = liveParamSource<VSTPlugin>())
    {
        const int numPrograms = hosted->getNumPrograms();

        // The program stops at either end and does not wrap: with 16 programs, +1 from 15 stays at
        // 15.
        if (numPrograms > 1)
            hosted->setCurrentProgram (juce::jlimit (0, numPrograms - 1, hosted->getCurrentProgram() + delta), true);
    }
}

void ExternalController::selectOtherObjects (int direction, bool selectParamSourceFirst)
{
    auto* sm = surface != nullptr ? surface->getSelectionManager() : nullptr;

    if (sm == nullptr)
        return;

    // Selecting the parameter source first makes the step start from the plug-in on the display,
    // not from whatever else is selected.
    if (selectParamSourceFirst && paramSource != nullptr && Selectable::isSelectableValid (paramSource)
          && ! sm->isSelected (paramSource))
        sm->selectOnly (paramSource);

    sm->selectOtherObjects (direction, false);
}

void ExternalController::listenTo (Selectable* s)
{
    // One object is listened to at a time, so the old one is let go first, if it still exists.
    // Passing null just stops the listening.
    if (selectedObject != nullptr && Selectable::isSelectableValid (selectedObject))
        selectedObject->removeSelectableListener (this);

    selectedObject = s != nullptr && Selectable::isSelectableValid (s) ? s : nullptr;

    if (selectedObject != nullptr)
        selectedObject->addSelectableListener (this);
}

void ExternalController::selectionChanged()
{
    // A surface that does not follow the selection still takes an object when it has none, and
    // then keeps it while that object exists.
    if (surface == nullptr || (! surface->followsPluginSelection() && selectedObject != nullptr))
        return;

    auto* sm = surface->getSelectionManager();
    // Only the first selected object counts. It has to be set before updateParameters, which
    // compares it with paramSource to notice the change.
    listenTo (sm != nullptr ? sm->getSelectedObject (0) : nullptr);
    surface->selectedPluginChanged();
    updateParameters();
    updateTrackSelectionLights();
}

void ExternalController::selectableObjectChanged (Selectable*)
{
    updateParameters();
    updateMarkers();
}

void ExternalController::selectableObjectAboutToBeDeleted (Selectable* s)
{
    // Either pointer may refer to the dying object, or both. The parameter list is emptied along
    // with the source, so the updateParameters that follows finds no entry of the old plug-in.
    if (s == paramSource)
    {
        paramSource = nullptr;
        updateParamList();
    }

    if (s == selectedObject)
    {
        s->removeSelectableListener (this);
        selectedObject = nullptr;
        updateParameters();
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

bool ExternalController::shouldTrackBeColoured (int channel) const
{
    return isChannelInBank (channel) && surface->showingTracks() && showSelection && isEnabled();
}

void ExternalController::getTrackColour (int channel, juce::Colour& colour) const
{
    if (isChannelInBank (channel) && showSelection && isEnabled())
        colour = overlay (colour, selectionColour);
}

bool ExternalController::shouldPluginBeColoured (Selectable* object) const
{
    // A plug-in is coloured for one of two reasons: the surface says it controls it, or it is the
    // parameter source while the surface shows parameters. Both need the selection display
    // switched on and the controller enabled.
    return surface != nullptr && object != nullptr
            && (surface->isControllingPlugin (object) || (object == paramSource && surface->showingPluginParams()))
            && showSelection && isEnabled();
}

void ExternalController::getPluginColour (Selectable* object, juce::Colour& colour) const
{
    if (shouldPluginBeColoured (object))
        colour = overlay (colour, selectionColour);
}

void ExternalController::redrawTracks()
{
    for (int c = getNumChannelTracks(); --c >= 0;)
        if (auto* t = findTrackOnChannel (c))
            t->markChanged();
}

void ExternalController::repaintParamSource()
{
    // The plug-in's block on screen shows the surface's colour while the surface shows it.
    if (auto* plugin = liveParamSource<AudioFilter>())
        AudioFilterComponent::updateColoursOf (plugin);
}

//==============================================================================
void ExternalController::moveFader (int channel, float position)
{
    // Here and in the four functions below, a channel outside the bank is ignored and one inside
    // becomes a strip number: with channelStart 8, channel 10 is strip 2.
    if (isChannelInBank (channel))
        surface->moveFader (channel - channelStart, position);
}

void ExternalController::movePanPot (int channel, float pan)
{
    if (isChannelInBank (channel))
        surface->movePanPot (channel - channelStart, pan);
}

void ExternalController::updateSoloAndMute (int channel, int flags, bool isBright)
{
    if (isChannelInBank (channel))
        surface->updateSoloAndMute (channel - channelStart, flags, isBright);
}

void ExternalController::channelLevelChanged (int channel, float level)
{
    if (isChannelInBank (channel))
        surface->channelLevelChanged (channel - channelStart, level);
}

void ExternalController::trackSelectionChanged (int channel, bool isSelected)
{
    if (isChannelInBank (channel))
        surface->trackSelectionChanged (channel - channelStart, isSelected);
}

// These notifications have no channel, so they go to the surface without a bank test.
void ExternalController::moveMasterFaders (float left, float right)   { if (surface != nullptr) surface->moveMasterLevelFader (left, right); }
void ExternalController::clickChanged (bool b)          { if (surface != nullptr) surface->clickChanged (b); }
void ExternalController::snapChanged (bool b)           { if (surface != nullptr) surface->snapChanged (b); }
void ExternalController::loopChanged (bool b)           { if (surface != nullptr) surface->loopChanged (b); }
void ExternalController::playStateChanged (bool b)      { if (surface != nullptr) surface->playStateChanged (b); }
void ExternalController::recordStateChanged (bool b)    { if (surface != nullptr) surface->recordStateChanged (b); }
void ExternalController::soloCountChanged (bool b)      { if (surface != nullptr) surface->soloCountChanged (b); }
void ExternalController::aboutToBeDeleted()             { if (surface != nullptr) surface->aboutToBeDeleted(); }

void ExternalController::masterLevelsChanged (float left, float right)
{
    if (surface != nullptr)
        surface->masterLevelsChanged (left, right);
}

void ExternalController::timecodeChanged (int barsOrHours, int beatsOrMinutes, int ticksOrSeconds, int millisecsOrFrames,
                                          bool isBarsBeats, bool isFrames)
{
    if (surface != nullptr)
        surface->timecodeChanged (barsOrHours, beatsOrMinutes, ticksOrSeconds, millisecsOrFrames, isBarsBeats, isFrames);
}

void ExternalController::automationModeChanged (bool isReading, bool isWriting)
{
    if (surface != nullptr)
    {
        surface->automationReadModeChanged (isReading);
        surface->automationWriteModeChanged (isWriting);
    }
}

void ExternalController::undoStatusChanged()
{
    if (auto* edit = getEdit())
        surface->undoStatusChanged (edit->getUndoManager().canUndo(), edit->getUndoManager().canRedo());
}

void ExternalController::punchInOutChanged()
{
    if (auto* edit = getEdit())
        surface->punchInOutChanged (edit->recordPunchInOut.get());
}

} // namespace fervaline_engine
