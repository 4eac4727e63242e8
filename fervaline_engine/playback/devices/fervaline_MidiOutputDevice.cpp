/*
 * Keeps a MIDI output's settings and its open port, and sends messages either at once or placed at
 * frames of an audio block. Both ways of sending pass the message to track, which records what
 * sounds, and emitNoteOffs turns that record into the messages that silence the port. One lock
 * guards the port and that record: opening and closing hold it just long enough to move the port,
 * and the audio path only tries it. setEnabled drives openDevice and closeDevice, and openDevice
 * does nothing unless enabled is already set. The setters for saved settings return early on an
 * unchanged value, so the work that follows a change runs once.
 */
#include "fervaline_MidiOutputDevice.h"
#include "fervaline_DeviceManager.h"
#include "fervaline_MidiOutputDeviceInstance.h"
#include "../fervaline_TransportControl.h"
#include "../../midi/fervaline_MidiProgramManager.h"
#include "../../control_surfaces/fervaline_ExternalControllerManager.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_DeadMansPedal.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    // Atomic because emitNoteOffs reads it on the timer or audio thread while another thread may
    // be setting it.
    std::atomic<bool> sendControllerOffMessages { true };

    // No such synth on Linux; the name stays for settings made elsewhere.
    const char* const softwareSynthName = "Microsoft GS Wavetable SW Synth";
}

// Reads the settings but opens no port, even when they say enabled. That waits for the first
// setEnabled, which initialApply lets through although the value is unchanged.
MidiOutputDevice::MidiOutputDevice (const juce::String& n, int index, MidiPortBackend* p)
    : OutputDevice ("MIDI Output", n), portIndex (index), ports (p)
{
    programSetName = getDefaultProgramSetName();
    loadSettings();
    setSendControllerOffMessages (DeviceManager::getSendControllerOffMessages());
}

MidiOutputDevice::~MidiOutputDevice()
{
    // Listeners are told while the port and the settings are still in place; closeDevice then
    // saves once more and lets the port go.
    notifyListenersOfDeletion();
    closeDevice();
}

juce::String MidiOutputDevice::getDeviceID() const
{
    return makeDeviceID (getName(), "MIDI");
}

void MidiOutputDevice::setSendControllerOffMessages (bool b) noexcept
{
    // One flag serves every output, so constructing any output sets it again for all of them from
    // the device manager's value.
    sendControllerOffMessages = b;
}

juce::String MidiOutputDevice::getDefaultProgramSetName()
{
    if (auto* pm = MidiProgramManager::getInstance())
        return pm->getDefaultProgramSetName();

    return TRANS ("General MIDI");
}

//==============================================================================
void MidiOutputDevice::loadSettings()
{
    clockWantedByController = false;
    sendTimecode = false;
    sendMidiClock = false;

    // Only a fallback: a stored programNames attribute wins over it, for the named synth as well.
    auto defaultSet = getName() == softwareSynthName ? TRANS ("General MIDI") : getDefaultProgramSetName();

    if (auto xml = GlobalFunctions::getXmlSettingValue (getSettingsKey()))
    {
        enabled = xml->getBoolAttribute ("enabled", false);
        // A missing attribute reads as an empty string, which getIntValue turns into 0, so no
        // delay. Without any stored settings, preDelayMs and enabled keep the values they had.
        preDelayMs = xml->getStringAttribute ("preDelay").getIntValue();
        sendTimecode = xml->getBoolAttribute ("sendTimecode", false);
        sendMidiClock = xml->getBoolAttribute ("sendMidiClock", false);
        programSetName = xml->getStringAttribute ("programNames", defaultSet);
    }
    else
    {
        programSetName = defaultSet;
    }
}

void MidiOutputDevice::saveSettings()
{
    juce::XmlElement xml ("SETTINGS");
    xml.setAttribute ("enabled", enabled ? 1 : 0);
    xml.setAttribute ("preDelay", preDelayMs);
    xml.setAttribute ("sendTimecode", sendTimecode ? 1 : 0);
    xml.setAttribute ("sendMidiClock", sendMidiClock ? 1 : 0);
    xml.setAttribute ("programNames", programSetName);
    GlobalFunctions::setXmlSettingValue (getSettingsKey(), xml);
}

void MidiOutputDevice::setPreDelayMs (int ms)
{
    if (ms == preDelayMs)
        return;

    // The new value must be in place before the transports restart, so that they pick it up. The
    // early return above spares a playing transport a restart when nothing changed.
    preDelayMs = ms;
    TransportControl::restartAllTransports (false);
    markChanged();
    saveSettings();
}

void MidiOutputDevice::setSendingTimecode (bool b)
{
    if (b == sendTimecode)
        return;

    sendTimecode = b;
    markChanged();
    saveSettings();
}

void MidiOutputDevice::setSendingMidiClock (bool b)
{
    if (b == sendMidiClock)
        return;

    sendMidiClock = b;
    markChanged();
    saveSettings();
}

void MidiOutputDevice::setProgramNameSet (const juce::String& name)
{
    if (name == programSetName)
        return;

    programSetName = name;
    markChanged();
    saveSettings();

    // Panels that show program names read them again.
    SelectionManager::refreshAllSelectionManagers();
}

//==============================================================================
void MidiOutputDevice::setEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled == enabled && ! initialApply)
        return;

    enabled = shouldBeEnabled;

    if (shouldBeEnabled)
    {
        // Saved as disabled before the port is touched: if opening takes the process down, the
        // stored state keeps the next start from trying the same port again. The warning is set
        // before the attempt for the same reason and cleared once openDevice has returned.
        enabled = false;
        saveSettings();

        auto warning = TRANS ("The last time Fervaline was started, the MIDI output device \"XZZX\" failed to start properly, and has been disabled.")
                           .replace ("XZZX", getName())
                         + "\n\n" + TRANS ("Use the settings panel to re-enable it.");
        setDeadMansPedalMessage (warning);

        // openDevice returns at once with an empty error while enabled is false, so the flag has
        // to be true again before the call. Afterwards the result decides: an error leaves the
        // device disabled, an empty string leaves it enabled.
        enabled = true;
        auto error = openDevice();
        enabled = error.isEmpty();

        if (error.isNotEmpty())
            GlobalFunctions::showBubbleMessage (error);

        setDeadMansPedalMessage ({});
    }
    else
    {
        closeDevice();
    }

    initialApply = false;
    // Replaces the temporary disabled state with the real outcome. It comes before the two
    // managers are told, so they find both the member and the stored settings final.
    saveSettings();

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->checkDefaultDevicesAreValid();

    if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
        ecm->midiInOutDevicesChanged();
}

std::unique_ptr<MidiOutputDeviceInstance> MidiOutputDevice::createInstance (DevicePlaybackContext* context, Edit* edit,
                                                                            TransportControl* transport)
{
    return std::make_unique<MidiOutputDeviceInstance> (*this, context, edit, transport);
}

juce::String MidiOutputDevice::openDevice()
{
    // An empty result means no error, not that a port is open: a disabled device returns it too.
    if (! enabled || isPortOpen())
        return {};

    juce::Logger::writeToLog ("opening MIDI out device:" + getName());
    juce::String error;
    std::unique_ptr<MidiOutputPort> newPort;

    // Opening may be slow, so it runs without the lock and senders are not held up; only the move
    // into port below is locked.
    if (ports != nullptr)
        newPort = ports->openOutputPort (portIndex, error);

    if (newPort == nullptr)
    {
        // The port layer's own text goes to the log, while the caller gets a general translated
        // message to show.
        logError ("Failed to open MIDI output " + getName()
                    + (error.isNotEmpty() ? ": " + error : juce::String()));
        return TRANS ("Couldn't open device");
    }

    const juce::ScopedLock sl (lock);
    port = std::move (newPort);
    return {};
}

void MidiOutputDevice::closeDevice()
{
    saveSettings();
    std::unique_ptr<MidiOutputPort> oldPort;

    {
        const juce::ScopedLock sl (lock);
        // Moved out under the lock but destroyed when the function returns, after the lock is
        // released. A sender waits for the move only, then finds port null.
        oldPort = std::move (port);
    }

    if (oldPort != nullptr)
        juce::Logger::writeToLog ("closing MIDI output: " + getName());
}

bool MidiOutputDevice::isPortOpen() const
{
    const juce::ScopedLock sl (lock);
    return port != nullptr;
}

juce::String MidiOutputDevice::getPortError() const
{
    const juce::ScopedLock sl (lock);
    return port != nullptr ? port->getError() : juce::String();
}

//==============================================================================
void MidiOutputDevice::sendToPort (const juce::MidiMessage& m)
{
    // Callers hold the lock, so the port cannot be moved away between the test and the send.
    if (port != nullptr)
        port->sendMessageNow (m);
}

void MidiOutputDevice::track (const juce::MidiMessage& m)
{
    // Notes and channels are recorded separately, not as pairs. With note 60 on channel 1 and note
    // 64 on channel 2, a flush sends both note-offs on both channels, four in all.
    if (m.isNoteOnOrOff())
    {
        soundingNotes.setBit (m.getNoteNumber(), m.isNoteOn());     // isNoteOn is false for velocity 0
        usedChannels.setBit (m.getChannel());
    }
    else if (m.isControllerOfType (64))
    {
        lastSustain = m.getControllerValue();
    }
}

void MidiOutputDevice::sendMessageNow (const juce::MidiMessage& m)
{
    auto* data = m.getRawData();
    auto size = m.getRawDataSize();

    // Handled before the lock is taken here, since sendNoteOffMessages takes it itself. The size
    // test keeps longer messages that begin with the same byte out of this case.
    if (size == 1 && data[0] == 0xfd)
    {
        sendNoteOffMessages();
        return;
    }

    if (size > 0 && data[0] == 0xff)
        return;

    const juce::ScopedLock sl (lock);
    // Sending and tracking share one hold of the lock, so a flush on another thread cannot run
    // between them and miss a note that has just gone out.
    sendToPort (m);
    track (m);
}

template <typename SendFunction>
void MidiOutputDevice::emitNoteOffs (SendFunction&& send)
{
    // The caller must hold the lock. Example: notes 60 and 64 sounding on channel 1, sustain 0 and
    // the controller flag on give note-offs for 64 and 60, then controllers 123 and 121.
    for (int channel = 16; channel >= 1; --channel)
    {
        if (! usedChannels[channel])
            continue;

        for (int note = 127; note >= 0; --note)
            if (soundingNotes[note])
                send (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0));

        if (lastSustain > 0)
        {
            // Pedal up releases notes the receiver holds on sustain; the second message puts back
            // the last value, so a pedal still pressed keeps its effect on later notes.
            send (juce::MidiMessage::controllerEvent (channel, 64, 0));
            send (juce::MidiMessage::controllerEvent (channel, 64, lastSustain));
        }

        send (juce::MidiMessage::controllerEvent (channel, 123, 0));

        if (sendControllerOffMessages)
            send (juce::MidiMessage::controllerEvent (channel, 121, 0));
    }

    // With no used channels left, a second flush sends nothing until new notes are tracked.
    // lastSustain stays, as it mirrors the pedal and not a note.
    soundingNotes.clear();
    usedChannels.clear();
}

void MidiOutputDevice::sendNoteOffMessages()
{
    const juce::ScopedLock sl (lock);

    // Leaving before emitNoteOffs keeps the record of notes and channels, which would otherwise be
    // cleared with nothing sent.
    if (port == nullptr)
        return;

    port->dropScheduledMessages();
    emitNoteOffs ([this] (const juce::MidiMessage& m) { sendToPort (m); });
}

bool MidiOutputDevice::scheduleInAudioBlock (const juce::Array<juce::MidiMessage>& messages, double blockStart,
                                             double framesPerSecond)
{
    // Never waits: a device busy on another thread (closing, sending a stop's note-offs) leaves
    // this block to the timer.
    const juce::ScopedTryLock sl (lock);

    // All refusals happen before the first message is scheduled or tracked, so the caller can send
    // the whole block another way without doubling any of it.
    if (! sl.isLocked() || port == nullptr || ! port->isClockedByAudioBlocks())
        return false;

    for (auto& m : messages)
    {
        // Example: a stamp of 2.01 in a block starting at 2.0, at 48000 frames per second, gives
        // frame 480. A stamp of 1.999 gives -48, which is raised to 0, so a late message plays at
        // the block's start.
        const int frame = juce::jmax (0, juce::roundToInt ((m.getTimeStamp() - blockStart) * framesPerSecond));
        auto* data = m.getRawData();
        auto size = m.getRawDataSize();

        if (size == 1 && data[0] == 0xfd)
        {
            emitNoteOffs ([this, frame] (const juce::MidiMessage& off) { port->scheduleInAudioBlock (off, frame); });
            // Leaves the loop but still reaches the true result, so the caller counts the block as
            // taken.
            break;
        }

        if (size > 0 && data[0] == 0xff)
            continue;

        port->scheduleInAudioBlock (m, frame);
        track (m);
    }

    return true;
}

//==============================================================================
int MidiOutputDevice::getProgramSetIndex() const
{
    if (auto* pm = MidiProgramManager::getInstance())
        return pm->getProgramSetIndex (programSetName);

    return 0;
}

juce::String MidiOutputDevice::getProgramName (int program, int bank) const
{
    if (auto* pm = MidiProgramManager::getInstance())
        return pm->getProgramName (getProgramSetIndex(), bank, program);

    return MidiProgramManager::getGeneralMidiProgramName (program);
}

juce::String MidiOutputDevice::getBankName (int bank) const
{
    if (auto* pm = MidiProgramManager::getInstance())
        if (auto name = pm->getBankName (getProgramSetIndex(), bank); name.isNotEmpty())
            return name;

    // Also for banks beyond the sixteen a set holds: they have no name of their own.
    return TRANS ("Bank") + " " + juce::String (bank + 1);
}

juce::String MidiOutputDevice::getNameForMidiNote (int note, int channel) const
{
    if (channel == 10)
        if (auto name = MidiProgramManager::getGeneralMidiPercussionName (note); name.isNotEmpty())
            return name;

    return getNoteName (note);
}

juce::String MidiOutputDevice::getNoteName (int note)
{
    // Example for the call below: note 61 gives "C#3" when the user's middle C is in octave 3, and
    // "C#4" when it is in octave 4.
    if (! juce::isPositiveAndBelow (note, 128))
        return {};

    return juce::MidiMessage::getMidiNoteName (note, true, true, GlobalFunctions::getMiddleCOctave());
}

bool MidiOutputDevice::areProgramsZeroBased() const
{
    auto index = getProgramSetIndex();

    if (auto* pm = MidiProgramManager::getInstance())
        return index > 0 && pm->isZeroBased (index);

    return false;
}

} // namespace fervaline_engine
