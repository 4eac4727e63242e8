/*
 * Takes MIDI from a port, an on-screen keyboard or a track, and passes it to the recording
 * instances of the open Edits. Each message is filtered and moved to stream time, has its velocity
 * settled, is kept in the retrospective buffer and then goes to the instances under instanceLock;
 * masterTimeUpdate supplies the clock offset this needs. Note-ons are also gathered per key and
 * reported a little later, on a timer, to the key change listeners. The settings are loaded and
 * saved as one XML entry, and a changed setting is saved at once. A finished recording comes back
 * through addMidiToTrackAsTransaction, which quantises it and puts it into a clip.
 */
#include "fervaline_MidiInputDevice.h"
#include "fervaline_MidiInputDeviceInstanceBase.h"
#include "fervaline_RetrospectiveMidiBuffer.h"
#include "fervaline_DeviceManager.h"
#include "fervaline_MidiControllerParser.h"
#include "../fervaline_TransportControl.h"
#include "../fervaline_EditPlaybackContext.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/tempo/fervaline_QuantisationType.h"
#include "../../model/tracks/fervaline_AudioTrack.h"
#include "../../model/clips/fervaline_MidiClip.h"
#include "../../midi/fervaline_MidiList.h"
#include "../../control_surfaces/fervaline_ExternalControllerManager.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_DeadMansPedal.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

namespace
{
    // One flag per thread: a delivery on one thread does not silence keys played on the on-screen
    // keyboard from another.
    thread_local bool deliveringFromPort = false;

    double clockSeconds() noexcept      { return juce::Time::getMillisecondCounterHiRes() * 0.001; }
}

// Keeps the earlier value, so that the end of a nested scope does not end the outer one.
MidiInputDevice::ScopedPortDelivery::ScopedPortDelivery()  : previous (deliveringFromPort)    { deliveringFromPort = true; }
MidiInputDevice::ScopedPortDelivery::~ScopedPortDelivery()                                    { deliveringFromPort = previous; }
bool MidiInputDevice::isDeliveringFromPort() noexcept                                         { return deliveringFromPort; }

//==============================================================================
MidiInputDevice::MidiInputDevice (const juce::String& id, const juce::String& n, DeviceType t)
    : InputDevice (id, n, t, getStandardTypeName (t)),
      quantisation (std::make_unique<QuantisationType>())
{
    endToEnd = true;

    // The meter shows the velocities of the notes played in.
    levelMeasurer.setShowMidi (true);

    for (auto& v : keyVelocities)
        v.store (0.0f);

    // Keys pressed on the keyboard state come back through the two MidiKeyboardState callbacks
    // below, which feed them in as messages.
    keyboardState.addListener (this);

    // The unclaimed-note callback holds a weak reference made on the MIDI thread: its master
    // must exist before then.
    juce::WeakReference<InputDevice> ensureMaster (this);
}

MidiInputDevice::~MidiInputDevice()
{
    // Listeners hear of the deletion while the keyboard state still lives: an on-screen
    // keyboard bound to it lets go of it then (the base would tell them too late).
    notifyListenersOfDeletion();
    keyboardState.removeListener (this);
    // A note-on may have left the timer or the update waiting. Both read fields of this class, so
    // they must be stopped before those fields go.
    stopTimer();
    cancelPendingUpdate();
}

//==============================================================================
bool MidiInputDevice::filterAndStamp (const juce::MidiMessage& in, juce::MidiMessage& stamped) const
{
    if (in.isActiveSense())
        return false;

    // Bit 0 stands for channel 1, so channel 10 is tested with 1 << 9. Messages without a channel,
    // such as SysEx, report channel 0 and pass whatever is disallowed.
    if (auto channel = in.getChannel(); channel > 0
          && (disallowedChannels.load (std::memory_order_relaxed) & (1u << (channel - 1))) != 0)
        return false;

    stamped = in;

    // A message keeps its own time only with alternate timing on and a time other than 0;
    // otherwise the time of arrival replaces it. The offset added next expects seconds of the same
    // clock as clockSeconds().
    if (in.getTimeStamp() == 0.0 || ! alternateTiming.load (std::memory_order_relaxed))
        stamped.setTimeStamp (clockSeconds());

    stamped.addToTimeStamp (getClockOffset());
    return true;
}

void MidiInputDevice::handleIncomingMidiMessage (const juce::MidiMessage& message)
{
    juce::MidiMessage m;

    if (! filterAndStamp (message, m))
        return;

    // This comes first because it may change the velocity: the buffer and the instances must both
    // get the changed message.
    handleNoteOn (m);
    addToRetrospectiveBuffer (m);
    sendMessageToInstances (m);
}

void MidiInputDevice::handleNoteOn (juce::MidiMessage& m)
{
    if (! m.isNoteOn())
        return;

    if (useFullVelocity.load (std::memory_order_relaxed))
        m.setVelocity (1.0f);

    levelMeasurer.addMidiLevel (m.getFloatVelocity());

    // 0 in this table means that the key was not pressed, so the stored velocity is held just
    // above it. A second press of a key before the next report replaces the first.
    keyVelocities[(size_t) m.getNoteNumber()].store (juce::jmax (m.getFloatVelocity(), 1.0e-6f),
                                                     std::memory_order_relaxed);
    triggerAsyncUpdate();
}

void MidiInputDevice::addToRetrospectiveBuffer (const juce::MidiMessage& m)
{
    if (retrospectivePaused.load (std::memory_order_relaxed))
        return;

    // The pointer is null until the first instance is added, and stays null for a track device;
    // messages are then simply not kept.
    if (auto* buffer = retrospectiveBuffer.load())
        buffer->addMessage (m, getClockOffset());
}

void MidiInputDevice::sendMessageToInstances (const juce::MidiMessage& m)
{
    bool used = false;

    {
        const juce::ScopedLock sl (instanceLock);

        // The call stands before "|| used" so that each instance gets the message, even after
        // another one has claimed it.
        for (auto* i : instances)
            used = i->handleIncomingMidiMessage (m) || used;
    }

    if (! used && m.isNoteOn())
    {
        juce::WeakReference<InputDevice> weak (this);

        // The callback runs later on the message thread, when the device may be gone: the weak
        // reference is then null and nothing is called. Only note-ons that no instance claimed get
        // here.
        juce::MessageManager::callAsync ([weak]
        {
            if (auto* d = dynamic_cast<MidiInputDevice*> (weak.get()))
                if (auto* dm = DeviceManager::getInstanceWithoutCreating())
                    if (auto& callback = dm->getMidiInputNoteCallback())
                        callback (*d);
        });
    }
}

//==============================================================================
void MidiInputDevice::masterTimeUpdate (double streamTime) noexcept
{
    // The difference between the stream's time and the clock's. With the stream at 12 s and the
    // clock at 100 s it is -88, so an event at 100.5 s on the clock falls at 12.5 s in the stream.
    clockOffset.store (streamTime - clockSeconds(), std::memory_order_relaxed);

    auto previous = lastMasterTime.exchange (streamTime, std::memory_order_relaxed);
    auto length = streamTime - previous;

    // A first call, a jump backwards or a gap of a second or more says nothing about the block
    // length, so the last good length is kept.
    if (previous >= 0.0 && length > 0.0 && length < 1.0)
        lastBlockLength.store (length, std::memory_order_relaxed);

    // The caller does not wait for a message delivery or a change of the list: when the lock is
    // taken, the instances miss this one update.
    const juce::ScopedTryLock sl (instanceLock);

    if (sl.isLocked())
        for (auto* i : instances)
            i->updateTimeSinceStop (streamTime, lastBlockLength.load (std::memory_order_relaxed));
}

void MidiInputDevice::updateRetrospectiveBufferLength (double seconds)
{
    if (auto* buffer = retrospectiveBuffer.load())
        buffer->setLengthSeconds (seconds);
}

std::unique_ptr<InputDeviceInstance> MidiInputDevice::createInstance (EditPlaybackContext& context)
{
    // A kind of MIDI input with no recording instance of its own plays nothing and records nothing.
    return InputDevice::createInstance (context);
}

//==============================================================================
void MidiInputDevice::addInstance (MidiInputDeviceInstanceBase* i)
{
    // Made on the message thread, before the first message can reach the instance.
    // Kept until the device goes, so the MIDI thread may use it once it sees it.
    if (retrospectiveBufferOwner == nullptr && ! isTrackDevice())
    {
        // The length comes from the user's setting at this moment; later changes arrive through
        // updateRetrospectiveBufferLength.
        retrospectiveBufferOwner = std::make_unique<RetrospectiveMidiBuffer> ((double) GlobalFunctions::getUserSetting (SettingKeys::retrospectiveRecord));
        retrospectiveBuffer = retrospectiveBufferOwner.get();
    }

    const juce::ScopedLock sl (instanceLock);
    instances.addIfNotAlreadyThere (i);
}

void MidiInputDevice::removeInstance (MidiInputDeviceInstanceBase* i)
{
    // Messages are delivered under the same lock, so this waits for a delivery running on another
    // thread. Once it returns, that thread can no longer reach the instance through the list.
    const juce::ScopedLock sl (instanceLock);
    instances.removeAllInstancesOf (i);
}

void MidiInputDevice::removeAllInstances()
{
    const juce::ScopedLock sl (instanceLock);
    instances.clear();
}

void MidiInputDevice::clearKeyTables() noexcept
{
    for (auto& v : keyVelocities)
        v.store (0.0f, std::memory_order_relaxed);
}

int MidiInputDevice::getNumInstances() const
{
    const juce::ScopedLock sl (instanceLock);
    return instances.size();
}

AudioTrack* MidiInputDevice::getTargetTrack (const Edit* activeEdit) const
{
    if (activeEdit != nullptr)
        if (auto* instance = activeEdit->getCurrentInstanceForInputDevice (this))
            return instance->findTargetTrack();

    return nullptr;
}

//==============================================================================
void MidiInputDevice::setEnabled (bool shouldBeEnabled)
{
    // The first call always goes through: loadProps may already have set the enabled state from
    // the settings without the device having been opened.
    if (shouldBeEnabled == isEnabled() && ! firstSetEnabled)
        return;

    // Must come before the saveProps below, which would otherwise overwrite the stored settings
    // with this object's present ones.
    if (isTrackDevice() && shouldBeEnabled)
        loadProps();

    if (shouldBeEnabled)
    {
        // Saved as disabled first: a crash inside the driver leaves it off at the next start.
        InputDevice::setEnabled (false);
        saveProps();

        // Set just before the driver is called and cleared after it returns, so the message is
        // left behind only if the process ends in between.
        setDeadMansPedalMessage (TRANS ("The last time Fervaline was started, the MIDI input device \"XZZX\" failed to start properly, and has been disabled.")
                                   .replace ("XZZX", getName())
                                 + "\n\n" + TRANS ("Use the settings panel to re-enable it."));

        auto error = openDevice();
        // A device that failed to open counts as disabled, and the saveProps further down stores
        // that result in place of the provisional one.
        InputDevice::setEnabled (error.isEmpty());

        if (error.isNotEmpty())
            GlobalFunctions::showBubbleMessage (error);

        clearDeadMansPedal();
    }
    else
    {
        InputDevice::setEnabled (false);
        closeDevice();
    }

    firstSetEnabled = false;
    saveProps();

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->checkDefaultDevicesAreValid();

    if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
        ecm->midiInOutDevicesChanged();
}

void MidiInputDevice::flipEndToEnd()
{
    endToEnd = ! endToEnd;
    // Restarts the transports in the whole program, not just those that use this device, so it
    // should not be called without a real change; setEndToEnd checks for one first.
    TransportControl::restartAllTransports (false);
    saveProps();
}

//==============================================================================
EngineSetting MidiInputDevice::getSettingsKey() const
{
    if (getDeviceType() == physicalMidiDevice)
        return SettingKeys::midiInputDevice (getName());

    // All track devices share this one entry, so a setting saved by one is what the next one
    // loads.
    if (isTrackDevice())
        return SettingKeys::virtualMidiInputDevice ("FERVALINE_TRACK_DEVICE");

    return SettingKeys::virtualMidiInputDevice (getName());
}

void MidiInputDevice::loadProps()
{
    // Everything goes back to its default first, so that nothing of the earlier state remains when
    // there is no stored entry. The fields are set directly because the setters would save a
    // half-loaded state.
    endToEnd = true;
    recEnabled = true;
    mergeRecordings = true;
    replaceExisting = false;
    recordToNoteAutomation = false;
    *quantisation = QuantisationType();
    channelToUse = 0;
    programToSelect = 0;
    bankToSelect = 0;
    useFullVelocity = false;
    adjustmentMs = 0.0;
    disallowedChannels = 0;
    // Taken from the program-wide setting; it is not part of the device's own entry.
    alternateTiming = GlobalFunctions::getAlternateTimingSetting();

    if (auto xml = GlobalFunctions::getXmlSettingValue (getSettingsKey()))
    {
        // The shared entry of the track devices cannot say which of them was enabled, so their own
        // state is left alone.
        if (! isTrackDevice())
            InputDevice::setEnabled (xml->getBoolAttribute ("enabled", isEnabled()));

        endToEnd = xml->getBoolAttribute ("endToEnd", true);
        recEnabled = xml->getBoolAttribute ("recEnabled", true);
        mergeRecordings = xml->getBoolAttribute ("mergeRecordings", true);
        replaceExisting = xml->getBoolAttribute ("replaceExisting", false);
        recordToNoteAutomation = xml->getBoolAttribute ("recordToNoteAutomation", false);
        quantisation->state.setProperty (IDs::type, xml->getStringAttribute ("quantisation"), nullptr);
        channelToUse = juce::jlimit (0, 16, xml->getIntAttribute ("channel", 0));
        programToSelect = juce::jlimit (0, 128, xml->getIntAttribute ("program", 0));
        bankToSelect = xml->getIntAttribute ("bank", 0);
        useFullVelocity = xml->getBoolAttribute ("useFullVelocity", false);

        // A NaN or infinite value in the settings would spoil any time it was added to, so it is
        // read as 0.
        auto adjust = xml->getDoubleAttribute ("manualAdjustMs", 0.0);
        adjustmentMs = std::isfinite (adjust) ? adjust : 0.0;

        juce::BigInteger channels;
        // The text is a binary number whose last digit is channel 1: "101" disallows channels 1
        // and 3. Digits beyond the sixteenth are ignored.
        channels.parseString (xml->getStringAttribute ("disallowedChannels"), 2);
        disallowedChannels = (juce::uint32) (channels.getBitRangeAsInt (0, 16) & 0xffff);

        readExtraProps (*xml);
    }

    sendConfiguredProgramChange();
}

void MidiInputDevice::saveProps()
{
    // The attribute names must match those in loadProps: a name changed on one side alone makes
    // the setting fall back to its default at the next load.
    juce::XmlElement n ("SETTINGS");
    n.setAttribute ("enabled", isEnabled());
    n.setAttribute ("endToEnd", endToEnd);
    n.setAttribute ("recEnabled", recEnabled.load());
    n.setAttribute ("mergeRecordings", mergeRecordings.load());
    n.setAttribute ("replaceExisting", replaceExisting.load());
    n.setAttribute ("recordToNoteAutomation", recordToNoteAutomation.load());
    n.setAttribute ("quantisation", quantisation->getTypeName (false));
    n.setAttribute ("channel", channelToUse.load());
    n.setAttribute ("program", programToSelect.load());
    n.setAttribute ("bank", bankToSelect.load());
    n.setAttribute ("useFullVelocity", useFullVelocity.load());
    n.setAttribute ("manualAdjustMs", adjustmentMs.load());

    juce::BigInteger channels ((juce::uint32) disallowedChannels.load());
    n.setAttribute ("disallowedChannels", channels.toString (2));

    writeExtraProps (n);
    GlobalFunctions::setXmlSettingValue (getSettingsKey(), n);
}

//==============================================================================
bool MidiInputDevice::isChannelEnabled (int channel) const noexcept
{
    // Numbers outside 1 to 16 count as enabled, which agrees with filterAndStamp letting messages
    // without a channel through; the check also keeps the shift in range.
    return channel < 1 || channel > 16 || (disallowedChannels.load() & (1u << (channel - 1))) == 0;
}

void MidiInputDevice::setAdjustmentValue (double ms)
{
    // NaN differs from every number, itself included, so without the finite check it would pass as
    // a change and be stored.
    if (std::isfinite (ms) && ms != adjustmentMs.load())    { adjustmentMs = ms; saveProps(); }
}

void MidiInputDevice::setUseFullVelocity (bool b)
{
    if (b != useFullVelocity.load())        { useFullVelocity = b; saveProps(); }
}

void MidiInputDevice::setChannelToUse (int channel)
{
    // 0 means that no channel is chosen: on-screen keys then play on channel 1 and no program
    // change is sent.
    channel = juce::jlimit (0, 16, channel);

    if (channel != channelToUse.load())     { channelToUse = channel; saveProps(); }
}

void MidiInputDevice::setEndToEnd (bool b)
{
    // flipEndToEnd toggles, saves and restarts the transports, so it may be called only when the
    // value really differs.
    if (b != endToEnd)
        flipEndToEnd();
}

void MidiInputDevice::setChannelEnabled (int channel, bool enabled)
{
    if (channel < 1 || channel > 16)
        return;

    // Disallowing channel 3 sets bit 2 (value 4); disallowing channel 1 as well gives 5. Allowing
    // channel 3 again clears its bit and leaves 1.
    const auto bit = 1u << (channel - 1);
    const auto old = disallowedChannels.load();
    const auto now = enabled ? (old & ~bit) : (old | bit);

    if (now != old)     { disallowedChannels = now; saveProps(); }
}

void MidiInputDevice::setRecordingEnabled (bool b)          { if (b != recEnabled.load())              { recEnabled = b; saveProps(); } }
void MidiInputDevice::setMergingRecordings (bool b)         { if (b != mergeRecordings.load())         { mergeRecordings = b; saveProps(); } }
void MidiInputDevice::setReplacingExistingClips (bool b)    { if (b != replaceExisting.load())         { replaceExisting = b; saveProps(); } }
void MidiInputDevice::setRecordingToNoteAutomation (bool b) { if (b != recordToNoteAutomation.load())  { recordToNoteAutomation = b; saveProps(); } }

void MidiInputDevice::setQuantisationType (const juce::String& typeName)
{
    if (typeName != quantisation->getTypeName (false))
    {
        quantisation->state.setProperty (IDs::type, typeName, nullptr);
        saveProps();
    }
}

void MidiInputDevice::setProgramToSelect (int program)
{
    program = juce::jlimit (0, 128, program);

    if (program != programToSelect.load())  { programToSelect = program; saveProps(); }
}

void MidiInputDevice::setBankToSelect (int bank)
{
    if (bank != bankToSelect.load())        { bankToSelect = bank; saveProps(); }
}

//==============================================================================
void MidiInputDevice::sendConfiguredProgramChange()
{
    // The messages take the same way as played ones: a disallowed channel drops them, and the
    // instances and the retrospective buffer receive them.
    const auto type = getDeviceType();

    if (type != physicalMidiDevice && type != virtualMidiDevice && ! isEnabled())
        return;

    const int program = programToSelect.load(), channel = channelToUse.load();

    // Program 0 or channel 0 means that nothing is configured. Programs are kept as 1 to 128 and
    // sent as 0 to 127, so program 5 goes out as 4.
    if (program < 1 || channel < 1)
        return;

    // The banks of a track's own synth would map the number; no track knows its bank ids yet.
    const int bank = bankToSelect.load();

    handleIncomingMidiMessage (juce::MidiMessage::controllerEvent (channel, 0, (bank / 256) & 0x7f));
    handleIncomingMidiMessage (juce::MidiMessage::controllerEvent (channel, 32, bank & 0x7f));
    handleIncomingMidiMessage (juce::MidiMessage::programChange (channel, program - 1));
}

//==============================================================================
MidiInputDevice::MidiKeyChangeDispatcher& MidiInputDevice::MidiKeyChangeDispatcher::getInstance()
{
    static MidiKeyChangeDispatcher dispatcher;
    return dispatcher;
}

void MidiInputDevice::MidiKeyChangeDispatcher::addListener (Listener* l)
{
    // Adding a listener twice does not make it hear twice; it only moves it to the front, where
    // the newest listener is told first.
    listeners.removeAllInstancesOf (l);
    listeners.insert (0, l);
}

void MidiInputDevice::MidiKeyChangeDispatcher::removeListener (Listener* l)
{
    listeners.removeAllInstancesOf (l);
}

void MidiInputDevice::MidiKeyChangeDispatcher::keysPressed (AudioTrack& track, const juce::Array<int>& notes,
                                                            const juce::Array<int>& velocities)
{
    // Goes through a copy because a listener may add or remove listeners while it is called. The
    // contains check skips one that was removed by an earlier listener in the same round and may
    // already be deleted.
    for (auto* l : juce::Array<Listener*> (listeners))
        if (listeners.contains (l))
            l->keysPressed (track, notes, velocities);
}

void MidiInputDevice::addKeyChangeListener (MidiKeyChangeDispatcher::Listener* l)
{
    MidiKeyChangeDispatcher::getInstance().addListener (l);
}

void MidiInputDevice::removeKeyChangeListener (MidiKeyChangeDispatcher::Listener* l)
{
    MidiKeyChangeDispatcher::getInstance().removeListener (l);
}

void MidiInputDevice::handleAsyncUpdate()
{
    // Each update starts the 50 ms again, so the notes of a chord that arrive close together are
    // reported in one call.
    startTimer (50);
}

void MidiInputDevice::timerCallback()
{
    // One report for each start; the next note-on starts the timer again.
    stopTimer();

    juce::Array<int> notes, velocities;

    // The exchange reads and clears a key in one step, so a note-on from the MIDI thread is either
    // reported now or kept for the next report. Velocity 1.0 becomes 127, and the tiny floor value
    // from handleNoteOn rounds to 0 and is raised to 1.
    for (int i = 0; i < 128; ++i)
        if (auto v = keyVelocities[(size_t) i].exchange (0.0f, std::memory_order_relaxed); v > 0.0f)
        {
            notes.add (i);
            velocities.add (juce::jlimit (1, 127, juce::roundToInt (v * 127.0f)));
        }

    if (notes.isEmpty())
        return;

    // With no active Edit, or no target track in it, the notes are dropped: their velocities have
    // already been cleared.
    if (auto* track = getTargetTrack (MidiControllerParser::findActiveEdit()))
        MidiKeyChangeDispatcher::getInstance().keysPressed (*track, notes, velocities);
}

void MidiInputDevice::handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity)
{
    // While a port or a track delivers on this thread, a change of the keyboard state is an echo
    // of that delivery, and passing it on would feed the same note in twice.
    if (! isDeliveringFromPort())
        handleIncomingMidiMessage (juce::MidiMessage::noteOn (juce::jmax (1, channelToUse.load()), note, velocity));
}

void MidiInputDevice::handleNoteOff (juce::MidiKeyboardState*, int, int note, float)
{
    if (! isDeliveringFromPort())
        handleIncomingMidiMessage (juce::MidiMessage::noteOff (juce::jmax (1, channelToUse.load()), note));
}

//==============================================================================
Clip* MidiInputDevice::addMidiToTrackAsTransaction (MidiClip* clipToAddTo, AudioTrack& track,
                                                    const juce::MidiMessageSequence& recorded,
                                                    double startTime, double endTime, int mode,
                                                    int channel, SelectionManager* selection)
{
    auto& edit = track.edit;
    edit.startUndoTransactionTimer();

    // Works on a copy: the rounding below must not change the caller's recording. Its times count
    // from startTime.
    juce::MidiMessageSequence sequence (recorded);
    sequence.updateMatchedPairs();

    if (quantisation->isEnabled())
    {
        auto& tempo = edit.getTempoSequence();

        for (int i = sequence.getNumEvents(); --i >= 0;)
        {
            auto& m = sequence.getEventPointer (i)->message;
            // Rounding needs the time in the Edit, so startTime is added before it and taken off
            // after. With a start of 10 s and a grid of 0.5 s, a note from 0.1 to 0.2 s becomes
            // 10.0 to 10.5 and is stored as 0 to 0.5.
            auto t = startTime + m.getTimeStamp();

            // Tested first, and with true, so that a note-on of velocity 0 is rounded as the end
            // of a note.
            if (m.isNoteOff (true))
                m.setTimeStamp (quantisation->roundTimeUp (t, tempo) - startTime);
            else if (m.isNoteOn())
                m.setTimeStamp (quantisation->roundTimeToNearest (t, tempo) - startTime);
        }

        // Rounding can change the order of events, and the pairs of note-on and note-off have to
        // be matched again afterwards.
        sequence.sort();
        sequence.updateMatchedPairs();
    }

    const bool keepChannels = recordToNoteAutomation.load();
    const int program = programToSelect.load();
    auto* um = &edit.getUndoManager();

    // Used for a take and for a new clip alike, after the notes are in, because it works on the
    // clip's current take list. A channel outside 1 to 16 leaves the list's channel as it is.
    auto setChannelAndProgram = [&] (MidiClip& clip)
    {
        auto& list = clip.getCurrentTakeList();

        if (channel >= 1 && channel <= 16)
            list.setMidiChannel (channel);

        if (program >= 1)
            list.addControllerEvent (4097, (program - 1) * 128, um, 0.0);
    };

    if (clipToAddTo != nullptr)
    {
        // The take is added with times in the Edit: for a clip that starts at 8 s, an event at 0.5
        // s is passed as 8.5 s. Null is returned because no clip was made.
        juce::MidiMessageSequence shifted (sequence);
        shifted.addTimeToMessages (clipToAddTo->getStart());
        shifted.updateMatchedPairs();
        clipToAddTo->addTake (shifted, keepChannels);
        setChannelAndProgram (*clipToAddTo);
        return nullptr;
    }

    // Mode 1 always makes a new clip and mode 2 does so when merging is off. In the other cases
    // the track is first asked to merge the notes into what it has, and a new clip is made only if
    // it could not.
    bool createNew = mode == 1 || (mode == 2 && ! mergeRecordings.load());

    if (! createNew)
        createNew = ! track.mergeInMidiSequence (startTime, sequence, nullptr, keepChannels);

    if (! createNew)
        return nullptr;

    // Clears the recorded range before the new clip goes in; done afterwards, it would hit the new
    // clip too. Nothing is deleted when the notes were merged.
    if (replaceExisting.load() && mode == 2)
        track.deleteRegion ({ startTime, endTime }, selection);

    juce::String name;

    // Takes the lowest number whose name is free on this track, whatever the case of the letters:
    // with "Bass Recording 1" and "Bass Recording 3" there, the new clip is number 2.
    for (int n = 1;; ++n)
    {
        name = track.getName() + " " + TRANS ("Recording") + " " + juce::String (n);
        bool used = false;

        for (auto* c : track.getClips())
            used = used || c->getName().equalsIgnoreCase (name);

        if (! used)
            break;
    }

    auto* clip = track.insertNewClip (TrackItem::Type::midi, { startTime, endTime }, nullptr);

    // The insertion may give no MIDI clip; the steps below are then skipped and the result is
    // returned as it is.
    if (auto* midiClip = dynamic_cast<MidiClip*> (clip))
    {
        midiClip->setName (name);
        track.mergeInMidiSequence (startTime, sequence, midiClip, keepChannels);

        if (midiClip->isShowingNoteAutomation() != keepChannels)
            midiClip->setShowingNoteAutomation (keepChannels);

        setChannelAndProgram (*midiClip);
        // Set after the notes are in, so that the clip covers the recorded range and not just the
        // span of its notes.
        midiClip->setLength (endTime - startTime, true);

        if (selection != nullptr)
            selection->selectOnly (midiClip);
    }

    return clip;
}

//==============================================================================
AudioNode* MidiInputDevice::createMidiInputDeviceNode (AudioNode* input)
{
    // The node keeps a reference to this device, so the device must outlive it.
    return new MidiInputDeviceAudioNode (*this, input);
}

MidiInputDevice::MidiInputDeviceAudioNode::MidiInputDeviceAudioNode (MidiInputDevice& d, AudioNode* in)
    : SingleInputAudioNode (in), device (d)
{
}

MidiInputDevice::MidiInputDeviceAudioNode::~MidiInputDeviceAudioNode() = default;

void MidiInputDevice::MidiInputDeviceAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    SingleInputAudioNode::prepareAudioNodeToPlay (info);
    held.clearQuick();
    // Room for 512 messages, so that the lists need not grow during rendering in ordinary use.
    held.ensureStorageAllocated (512);
    rendered.ensureStorageAllocated (512);
    // In seconds: 480 samples at 48000 Hz give 0.01. renderAdding looks ahead by exactly this
    // much.
    blockLength = info.blockSizeSamples / info.sampleRate;
}

void MidiInputDevice::MidiInputDeviceAudioNode::releaseResources()
{
    SingleInputAudioNode::releaseResources();
    // Messages rendered ahead but not yet delivered are dropped, so they cannot turn up when
    // playback starts again.
    held.clear();
}

void MidiInputDevice::MidiInputDeviceAudioNode::renderAdding (const NodeRenderContext& rc)
{
    if (rc.midiBuffer == nullptr || input == nullptr)
        return;

    const auto now = clockSeconds();

    {
        // Marks the messages as delivered from a port, so that the device's keyboard callbacks on
        // this thread do not send them in again.
        const ScopedPortDelivery fromTrack;

        for (auto& m : held)
        {
            // Held times count from the start of their block. With a buffer offset of 0.02 s, a
            // message at 0.005 s goes in at 0.025 s.
            rc.midiBuffer->add (m.withTimeStamp (m.getTimeStamp() + rc.midiBufferOffset));
            device.handleIncomingMidiMessage (m.withTimeStamp (now + m.getTimeStamp() + blockLength));
        }
    }

    held.clearQuick();

    // The next block, rendered now into the held list, is delivered with the next call.
    auto ahead = rc;
    // The input is asked for the block after this one, into a list of its own with times from 0.
    // The first call after prepareAudioNodeToPlay therefore delivers no messages and only fills
    // the held list.
    ahead.streamTime += blockLength;
    ahead.midiBuffer = &rendered;
    ahead.midiBufferOffset = 0.0;
    rendered.clearQuick();
    input->renderAdding (ahead);
    // Exchanges the two lists without copying messages, and both keep their storage for the next
    // block.
    held.swapWith (rendered);
}

} // namespace fervaline_engine
