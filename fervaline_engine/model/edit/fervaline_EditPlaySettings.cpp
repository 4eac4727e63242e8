/*
 * Holds the settings of an Edit that surround playback: click, timecode display, MIDI sync, input
 * routing, low-latency monitoring and the video file. Most setters store a value in the Edit, and
 * the sync setters then push it on to the devices and request a graph rebuild. Devices are
 * remembered by name or id rather than by pointer, and are looked up again on use, so a choice can
 * outlast its device. Input routing runs both ways: live instances are written to the stored
 * state, and that state is applied back to them, with a flag that keeps the first from running
 * inside the second.
 */
#include "fervaline_EditPlaySettings.h"
#include "../tempo/fervaline_TimeSigSetting.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../playback/fervaline_EditPlaybackContext.h"
#include "../../playback/devices/fervaline_DeviceManager.h"
#include "../../playback/devices/fervaline_PhysicalMidiInputDevice.h"
#include "../../project/fervaline_ProjectManager.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    // The click's output as older Edits and the click settings name the defaults.
    const char* const plainDefaultAudioOutput = "Default audio output";
    const char* const plainDefaultMidiOutput  = "Default MIDI output";

    // The default can be stored in two spellings, the plain text above or the name the
    // DeviceManager gives, and both must count as the default.
    bool isDefaultAudioOutputName (const juce::String& s)
    {
        return s == plainDefaultAudioOutput || s == DeviceManager::getDefaultAudioOutputName (false);
    }

    bool isDefaultMidiOutputName (const juce::String& s)
    {
        return s == plainDefaultMidiOutput || s == DeviceManager::getDefaultMidiOutputName (false);
    }

    // A track's own inputs all share one name; their ids tell them apart (as in the slots).
    juce::String getStoredNameOf (const InputDevice& d)
    {
        // Writing and restoring the input state both use this key. If they differed, entries would
        // no longer be found for their devices.
        return d.isTrackDevice() ? d.getDeviceID() : d.getName();
    }

    // Used when the setting is absent, and also when it holds a value that is not finite or not
    // above zero.
    const double defaultLowLatencyBufferMs = 5.8;
}

//==============================================================================
Edit::PlaySettings::PlaySettings (Edit& e)  : edit (e)
{
}

Edit::PlaySettings::~PlaySettings()
{
    // An output's timecode must not follow an Edit that has gone.
    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        for (int i = 0; i < dm->getNumMidiOutputDevices(); ++i)
            if (auto* out = dm->getMidiOutputDevice (i); out != nullptr && out->getTimecodeSourceEdit() == &edit)
                out->setTimecodeSourceEdit (nullptr);
}

//==============================================================================
int Edit::PlaySettings::getNumCountInBeats() const
{
    // The count-in follows the first time signature of the Edit, wherever playback starts; without
    // one, four beats are assumed.
    auto* first = edit.tempoSequence.getTimeSig (0);
    auto numerator = first != nullptr ? first->getNumerator() : 4;

    // Modes 1 and 2 count one or two bars, mode 3 a fixed two beats. With a numerator of 3 they
    // give 3, 6 and 2; any other mode gives no count-in.
    switch (static_cast<int> (GlobalFunctions::getUserSetting (SettingKeys::countInMode)))
    {
        case 1:     return numerator;
        case 2:     return numerator * 2;
        case 3:     return 2;
        default:    return 0;
    }
}

void Edit::PlaySettings::setClickTrackVolume (float level)
{
    // A NaN would pass through jlimit unchanged, as its comparisons are all false, so it has to be
    // turned away first.
    if (! std::isfinite (level))
        return;

    // The click in the Edit stays between 0.2 and 1.0, so a level of 0.05 becomes 0.2 and the
    // click cannot be silenced this way.
    auto limited = juce::jlimit (0.2f, 1.0f, level);

    if (edit.clickLevel.get() != limited)
        edit.clickLevel = limited;

    GlobalFunctions::setSettingValue (SettingKeys::lastClickTrackLevel, static_cast<double> (level));
}

// The name is stored without looking for the device. It is resolved on reading, so a device that
// is absent now can still be chosen.
void Edit::PlaySettings::setClickTrackOutput (const juce::String& deviceName)
{
    edit.clickOutputDevice = deviceName;
    edit.requestGraphRebuild();
}

juce::String Edit::PlaySettings::getClickTrackOutputName() const
{
    auto name = edit.clickOutputDevice.get();

    // Default names are returned as stored. Otherwise a MIDI default that matches no device name
    // would fall through and be reported as the audio default.
    if (isDefaultAudioOutputName (name) || isDefaultMidiOutputName (name))
        return name;

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        if (auto* d = dm->findOutputDeviceWithName (name))
            return d->getName();

    // Only the answer falls back to the default; the stored name is left alone, so the device is
    // found again once it returns.
    return DeviceManager::getDefaultAudioOutputName (false);
}

// Resolves the stored name to one device and compares addresses, so at most one output counts as
// the click's.
bool Edit::PlaySettings::isClickTrackDevice (const OutputDevice& device) const
{
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (dm == nullptr)
        return false;

    auto name = edit.clickOutputDevice.get();
    OutputDevice* target = dm->findOutputDeviceWithName (name);

    // No device bears the stored name. The default MIDI output is taken only for a MIDI default
    // name; everything else, a missing device included, goes to the default wave output.
    if (target == nullptr)
        target = isDefaultMidiOutputName (name) ? static_cast<OutputDevice*> (dm->getDefaultMidiOutputDevice())
                                                : static_cast<OutputDevice*> (dm->getDefaultWaveOutputDevice());

    // If there is no default device either, target is null and the answer is false for every
    // output.
    return target == &device;
}

//==============================================================================
TimeDisplayFormat Edit::PlaySettings::getTimecodeFormat() const
{
    auto format = edit.timecodeFormat.get();

    if (format == "millisecs")
        return TimeDisplayFormat::millisecs;

    if (format == "frames")
    {
        // The frame formats need both the text "frames" and a known rate. A rate of 24 gives
        // fps24, while one such as 50 drops out of the switch and shows bars and beats.
        switch (edit.fps.get())
        {
            case 24:    return TimeDisplayFormat::fps24;
            case 25:    return TimeDisplayFormat::fps25;
            case 30:    return TimeDisplayFormat::fps30;
            default:    break;
        }
    }

    return TimeDisplayFormat::barsBeats;
}

void Edit::PlaySettings::setTimecodeFormat (TimeDisplayFormat f)
{
    auto index = static_cast<int> (f);

    // Values outside 0 to 4, possible through a cast, are ignored, as is the format already shown.
    if (! juce::isPositiveAndBelow (index, 5) || f == getTimecodeFormat())
        return;

    // A frame format is held in two values, the rate and the text. The other two formats leave the
    // rate untouched.
    switch (f)
    {
        case TimeDisplayFormat::millisecs:  edit.timecodeFormat = "millisecs"; break;
        case TimeDisplayFormat::barsBeats:  edit.timecodeFormat = "beats"; break;
        case TimeDisplayFormat::fps24:      edit.fps = 24; edit.timecodeFormat = "frames"; break;
        case TimeDisplayFormat::fps25:      edit.fps = 25; edit.timecodeFormat = "frames"; break;
        case TimeDisplayFormat::fps30:      edit.fps = 30; edit.timecodeFormat = "frames"; break;
        default:                            break;
    }
}

//==============================================================================
void Edit::PlaySettings::midiSyncSettingChanged()
{
    // The devices take on the new settings before the rebuild is requested.
    updateMidiSyncDevices();
    edit.requestGraphRebuild();
}

void Edit::PlaySettings::setMidiTimecodeEnabled (bool enabled)
{
    if (edit.midiTimecodeEnabled.get() == enabled)
        return;

    edit.midiTimecodeEnabled = enabled;

    if (enabled)
    {
        // The getter may fall back to the first MIDI input. Storing that device's name matters,
        // because updateMidiSyncDevices() compares against the stored name and would otherwise
        // leave the fallback input not reading timecode.
        if (auto* source = getMidiTimecodeSourceDevice())
            setMidiTimecodeSourceDevice (source);
        else
            GlobalFunctions::showBubbleMessage (TRANS ("No MIDI input was selected to be the timecode source"));
    }

    midiSyncSettingChanged();
}

// Null clears the choice. Only the name is kept, so no pointer to the device is held here.
void Edit::PlaySettings::setMidiTimecodeSourceDevice (const InputDevice* d)
{
    edit.midiTimecodeSourceDevice = d != nullptr ? d->getName() : juce::String();
    midiSyncSettingChanged();
}

void Edit::PlaySettings::setMidiMachineControlSourceDevice (const InputDevice* d)
{
    edit.midiMachineControlSourceDevice = d != nullptr ? d->getName() : juce::String();
    midiSyncSettingChanged();
}

void Edit::PlaySettings::setMidiMachineControlDestDevice (const OutputDevice* d)
{
    edit.midiMachineControlDestDevice = d != nullptr ? d->getName() : juce::String();
    midiSyncSettingChanged();
}

void Edit::PlaySettings::setMidiTimecodeIgnoringHours (bool ignore)
{
    edit.midiTimecodeIgnoringHours = ignore;
    midiSyncSettingChanged();
}

void Edit::PlaySettings::setMidiTimecodeOffset (double seconds)
{
    // An offset that is not finite is dropped and the previous one stays.
    if (std::isfinite (seconds) && edit.midiTimecodeOffset.get() != seconds)
        edit.midiTimecodeOffset = seconds;

    midiSyncSettingChanged();
}

// Searches from the end, so among inputs with the same name the last wins: with matches at 1 and
// 3, the one at 3 is returned.
static MidiInputDevice* findLastMidiInputNamed (const juce::String& name)
{
    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        for (int i = dm->getNumMidiInputDevices(); --i >= 0;)
            if (auto* d = dm->getMidiInputDevice (i); d != nullptr && d->getName() == name)
                return d;

    return nullptr;
}

// Prefers the input named in the Edit and otherwise offers the first MIDI input, so a result does
// not prove that the stored device is present.
MidiInputDevice* Edit::PlaySettings::getMidiTimecodeSourceDevice() const
{
    if (auto* d = findLastMidiInputNamed (edit.midiTimecodeSourceDevice.get()))
        return d;

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        return dm->getMidiInputDevice (0);

    return nullptr;
}

// Unlike the timecode source there is no fallback here: a missing device gives null.
MidiInputDevice* Edit::PlaySettings::getMidiMachineControlSourceDevice() const
{
    return findLastMidiInputNamed (edit.midiMachineControlSourceDevice.get());
}

MidiOutputDevice* Edit::PlaySettings::getMidiMachineControlDestDevice() const
{
    auto name = edit.midiMachineControlDestDevice.get();

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        for (int i = dm->getNumMidiOutputDevices(); --i >= 0;)
            if (auto* d = dm->getMidiOutputDevice (i); d != nullptr && d->getName() == name)
                return d;

    return nullptr;
}

// Sets the flags on all devices, not just the chosen ones, so that a device chosen earlier is
// switched off again.
void Edit::PlaySettings::updateMidiSyncDevices()
{
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (dm == nullptr)
        return;

    for (int i = dm->getNumMidiInputDevices(); --i >= 0;)
    {
        // Only physical inputs have these timecode and machine control switches; other kinds of
        // MIDI input are passed over.
        if (auto* in = dynamic_cast<PhysicalMidiInputDevice*> (dm->getMidiInputDevice (i)))
        {
            in->setReadingMidiTimecode (edit.midiTimecodeEnabled.get() && in->getName() == edit.midiTimecodeSourceDevice.get());
            in->setReadingMidiMachineControl (in->getName() == edit.midiMachineControlSourceDevice.get());
            in->setIgnoringHours (edit.midiTimecodeIgnoringHours.get());
        }
    }

    for (int i = dm->getNumMidiOutputDevices(); --i >= 0;)
    {
        if (auto* out = dm->getMidiOutputDevice (i))
        {
            out->setSendingMachineControl (out->getName() == edit.midiMachineControlDestDevice.get());

            // Enabled outputs now take their timecode from this Edit, replacing any earlier
            // source. The destructor undoes this for outputs that still point here.
            if (out->isEnabled())
                out->setTimecodeSourceEdit (&edit);
        }
    }
}

//==============================================================================
EditPlaybackContext* Edit::PlaySettings::getCurrentPlaybackContext() const
{
    // Null both before there is a transport and while the transport has no context; the callers
    // below test for it.
    return edit.transportControl != nullptr ? edit.transportControl->getCurrentPlaybackContext() : nullptr;
}

juce::Array<InputDeviceInstance*> Edit::PlaySettings::getAllInputDevices() const
{
    if (auto* context = getCurrentPlaybackContext())
        return context->getAllInputs();

    return {};
}

InputDeviceInstance* Edit::PlaySettings::getCurrentInstanceForInputDevice (const InputDevice* d) const
{
    if (auto* context = getCurrentPlaybackContext())
        return context->getInputFor (d);

    return nullptr;
}

// Rebuilds the stored routing from the live instances, then adds the old entries of devices that
// have none. If A is live and B is unplugged, A's entry is written afresh and B's is copied over.
void Edit::PlaySettings::writeInputDevicesToState()
{
    // Without live instances there is nothing to learn: the stored state stays as it is.
    // Halfway through applying it, the instances hold only part of it.
    if (getCurrentPlaybackContext() == nullptr || applyingInputDeviceState)
        return;

    juce::ValueTree newState (IDs::DEVICESEX);
    juce::StringArray liveNames;

    for (auto* instance : getAllInputDevices())
    {
        auto& device = instance->getInputDevice();
        auto* target = instance->findTargetTrack();
        // Added before the check below, so a track device without a target counts as live and its
        // old entry is dropped instead of being carried over.
        liveNames.add (getStoredNameOf (device));

        if (device.isTrackDevice() && target == nullptr)
            continue;

        juce::ValueTree entry (IDs::INPUTDEVICE);
        entry.setProperty (IDs::name, getStoredNameOf (device), nullptr);

        if (target != nullptr)
            entry.setProperty (IDs::targetTrack, target->itemID.toString(), nullptr);

        entry.setProperty (IDs::targetIndex, instance->getTargetIndex(), nullptr);
        entry.setProperty (IDs::armed, instance->isRecordingEnabled(), nullptr);
        newState.appendChild (entry, nullptr);
    }

    // A device that is off or unplugged now has no instance: its stored choice stays for when
    // it is back.
    if (edit.inputDeviceState.isValid())
        for (const auto& old : edit.inputDeviceState)
            if (const auto name = old[IDs::name].toString();
                old.hasType (IDs::INPUTDEVICE) && name.isNotEmpty() && ! liveNames.contains (name))
                newState.appendChild (old.createCopy(), nullptr);

    if (! edit.inputDeviceState.isValid())
        edit.inputDeviceState = edit.state.getOrCreateChildWithName (IDs::DEVICESEX, nullptr);

    // Comparing first avoids touching the Edit's state when the routing is the same as before.
    if (! newState.isEquivalentTo (edit.inputDeviceState))
        copyValueTree (edit.inputDeviceState, newState, nullptr);

    // From here on updateInputDevicesFromEdit() follows the stored state instead of giving devices
    // to free tracks.
    inputDeviceStateStored = true;
}

// Applies the stored routing to the live instances: slots are emptied first, then targets and
// arming are set again. Does nothing during recording, when inputs must not be moved.
void Edit::PlaySettings::updateInputDevicesFromEdit()
{
    if (edit.transportControl == nullptr || edit.transportControl->isRecording())
        return;

    // The slots' texts follow the stored choice (or the first free track) again: that is no work
    // of the user's, and an Edit that was only played must not ask to be saved.
    struct KeepChangedFlag
    {
        Edit& edit;
        const bool wasChanged = edit.hasChangedSinceSaved();
        ~KeepChangedFlag()      { if (! wasChanged) edit.resetChangedStatus(); }
    } keepChangedFlag { edit };

    // Makes writeInputDevicesToState() return early while the routing is half applied; otherwise
    // the partial routing could overwrite the stored one. The flag is reset however the method is
    // left.
    const juce::ScopedValueSetter<bool> applying (applyingInputDeviceState, true);

    auto instances = getAllInputDevices();
    auto audioTracks = collectAudioTracks (edit);

    // Slots whose device is not here keep their text, so the choice survives a save.
    // Without a stored state the links between tracks stay as the tracks hold them.
    for (auto* at : audioTracks)
        for (int i = 0; i < AudioTrack::maxNumInputSlots; ++i)
            if (auto* d = at->getInputDevice (i); d != nullptr && (inputDeviceStateStored || ! d->isTrackDevice()))
                at->setInputDevice (nullptr, i);

    for (auto* instance : instances)
    {
        auto& device = instance->getInputDevice();

        if (! inputDeviceStateStored)
        {
            if (device.isTrackDevice())
                continue;

            for (auto* at : audioTracks)
            {
                // Nothing is stored yet, so the device goes to the first track whose slot 0 has
                // neither a device nor a text. A text alone also reserves the slot, as it may name
                // an absent device: if only track 1 has one, track 2 is taken.
                if (at->getInputDevice (0) == nullptr && at->getInputSlotText (0).isEmpty())
                {
                    instance->setTargetTrack (at, 0);
                    break;
                }
            }

            continue;
        }

        // The instance starts with no target and disarmed, so a device without a stored entry ends
        // up that way.
        instance->removeFromAllTracks();

        if (instance->isRecordingEnabled())
            instance->setRecordingEnabled (false, false);

        auto entry = edit.inputDeviceState.getChildWithProperty (IDs::name, getStoredNameOf (device));

        if (! entry.isValid())
            continue;

        auto* track = dynamic_cast<AudioTrack*> (edit.findTrackForID (ProjectItemID (entry[IDs::targetTrack].toString())));
        // A missing index reads as -1, which fails the range check below and leaves the device
        // without a target.
        auto slot = static_cast<int> (entry.getProperty (IDs::targetIndex, -1));

        if (track != nullptr && juce::isPositiveAndBelow (slot, AudioTrack::maxNumInputSlots))
            instance->setTargetTrack (track, slot);
        else
            instance->removeFromAllTracks();

        auto armed = static_cast<bool> (entry[IDs::armed]);

        // Arming comes after the target is set, and is changed only where it differs.
        if (armed != instance->isRecordingEnabled())
            instance->setRecordingEnabled (armed, false);
    }
}

//==============================================================================
int Edit::PlaySettings::chooseLowLatencyBufferSize (int wantedSize, int currentSize, const juce::Array<int>& availableSizes)
{
    // A size at or above the current one would not lower the latency, so the current one stays.
    // Otherwise the first available size that is large enough is taken, which is the smallest if
    // the list ascends: from 64, 128, 256 and 512, a wish for 200 gives 256. With none large
    // enough the wish itself is returned.
    if (wantedSize >= currentSize)
        return currentSize;

    for (auto size : availableSizes)
        if (size >= wantedSize)
            return size;

    return wantedSize;
}

void Edit::PlaySettings::setLowLatencyMonitoring (bool enabled, const juce::Array<ProjectItemID>& pluginsToDisable)
{
    auto* dm = DeviceManager::getInstanceWithoutCreating();
    setLowLatencyMonitoring (enabled, pluginsToDisable, dm != nullptr ? &dm->getAudioDeviceManager() : nullptr);
}

// Switches the plug-ins and then the buffer size. Without a device the plug-ins are still
// switched, and only the buffer part is skipped.
void Edit::PlaySettings::setLowLatencyMonitoring (bool enabled, const juce::Array<ProjectItemID>& pluginsToDisable,
                                                  juce::AudioDeviceManager* deviceManager)
{
    lowLatencyMonitoring = enabled;

    auto* device = deviceManager != nullptr ? deviceManager->getCurrentAudioDevice() : nullptr;
    auto rate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
    int wantedSize = 0;

    if (enabled)
    {
        auto ms = static_cast<double> (GlobalFunctions::getSettingValue (SettingKeys::lowLatencyBuffer, defaultLowLatencyBufferMs));

        if (! std::isfinite (ms) || ms <= 0.0)
            ms = defaultLowLatencyBufferMs;

        // Kept as a length in seconds rather than in samples, so it still fits after a change of
        // rate: 512 samples at 44100 Hz come back as 1024 at 88200 Hz.
        normalBufferSeconds = device != nullptr && rate > 0.0 ? device->getCurrentBufferSizeSamples() / rate : 0.0;
        // The default 5.8 ms at 44100 Hz is 255.78 samples, rounded to 256. Without a device the
        // rate is 0 and so is the size, which ends the method below.
        wantedSize = juce::roundToInt (ms * rate / 1000.0);
        applyLowLatencyDisabledFilters (pluginsToDisable);
    }
    else
    {
        // An empty list turns back on the plug-ins that the last call had turned off.
        applyLowLatencyDisabledFilters ({});
        wantedSize = juce::roundToInt (normalBufferSeconds * rate);
    }

    // Without a device, or switched off before any normal length was known, the buffer stays.
    if (device == nullptr || rate <= 0.0 || wantedSize <= 0)
        return;

    auto currentSize = device->getCurrentBufferSizeSamples();

    if (enabled)
    {
        if (wantedSize >= currentSize)
            return;

        wantedSize = chooseLowLatencyBufferSize (wantedSize, currentSize, device->getAvailableBufferSizes());
    }

    auto& transport = *edit.transportControl;
    // Must be read before the context is freed, as it decides whether playback resumes at the end.
    auto wasPlaying = transport.isPlaying();
    // The playback context is given up before the device is set up again, and a new one is made
    // afterwards.
    transport.freePlaybackContext();

    auto setup = deviceManager->getAudioDeviceSetup();
    setup.bufferSize = wantedSize;
    auto error = deviceManager->setAudioDeviceSetup (setup, true);

    // A failure is only logged. The steps below still run, so the transport gets its context back
    // either way.
    if (error.isNotEmpty())
        logError ("The buffer size could not be changed: " + error);

    transport.updatePlaybackContext (true);

    if (wasPlaying)
        transport.play (true);
}

void Edit::PlaySettings::applyLowLatencyDisabledFilters (const juce::Array<ProjectItemID>& ids)
{
    // The new list is tested first, so a plug-in in both lists stays off. Going from A and B to B
    // and C enables A and leaves B and C disabled.
    for (auto* f : edit.getAllFilters (false))
    {
        if (ids.contains (f->getID()))
            f->setEnabled (false);
        else if (lowLatencyDisabledPlugins.contains (f->getID()))
            f->setEnabled (true);
    }

    // Replaced only after the loop, which still needs the old list to know what to turn back on.
    lowLatencyDisabledPlugins = ids;
}

//==============================================================================
juce::File Edit::PlaySettings::getVideoFile() const
{
    // An empty file is returned when no id is set, no project manager exists or the item cannot be
    // found.
    auto id = edit.videoFileId.get();

    if (id.isValid())
        if (auto* pm = ProjectManager::getInstanceWithoutCreating())
            if (auto item = pm->getProjectItem (id))
                return item->getSourceFile();

    return {};
}

void Edit::PlaySettings::setVideoFile (const juce::File& file, const juce::String& description)
{
    if (file == getVideoFile())
        return;

    // The old choice is cleared before the new file is checked, so passing a folder or an empty
    // file leaves no video.
    if (edit.videoFileId.get().isValid())
        edit.videoFileId = ProjectItemID();

    // A folder is no video; an empty file only clears the choice.
    if (file == juce::File() || file.isDirectory())
        return;

    if (auto project = edit.findOwningProject())
    {
        auto item = project->getProjectItemForFile (file);

        // An item the project already has for this file is reused, which avoids a second entry for
        // the same video.
        if (item == nullptr)
            item = project->createNewItem (file, "video", file.getFileNameWithoutExtension(), description, 8, false);

        if (item != nullptr)
            edit.videoFileId = item->getID();
    }
}

} // namespace fervaline_engine
