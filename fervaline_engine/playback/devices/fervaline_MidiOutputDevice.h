#pragma once

#include "fervaline_OutputDevice.h"
#include "ports/fervaline_MidiPortBackend.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace fervaline_engine
{

class DevicePlaybackContext;
class Edit;
class MidiOutputDeviceInstance;
class TransportControl;

//==============================================================================
/**
    A MIDI output port: its settings ("midiout_" + name: enabled, pre-delay, timecode and clock
    sending, program names), opening the port through the MIDI port layer, sending (with the
    notes and channels that sound, so that a flush can end them) and the program names of the
    set the user chose for it (MidiProgramManager; General MIDI without one).

    Owned by the device manager; message thread, except sendMessageNow and sendNoteOffMessages,
    which the MIDI note dispatcher calls on its timer thread (under the device's lock), and
    scheduleInAudioBlock, which it calls on the audio thread (trying that lock only).
*/
class MidiOutputDevice  : public OutputDevice
{
public:
    /** The output of the port at that index of the port layer's list (-1, or no layer: no port). */
    explicit MidiOutputDevice (const juce::String& name, int portIndex = -1, MidiPortBackend* ports = nullptr);
    ~MidiOutputDevice() override;

    bool isMidi() const override    { return true; }
    juce::String getDeviceID() const override;

    int getPortIndex() const noexcept   { return portIndex; }

    //==============================================================================
    void loadSettings();
    void saveSettings();

    /** Opens the port on enabling and closes it on disabling; while the port opens, the device is
        saved as disabled and the dead-man's pedal holds a warning for the next start. */
    void setEnabled (bool) override;

    /** A new instance for a playback context (the transport of its Edit, when there is one). */
    std::unique_ptr<MidiOutputDeviceInstance> createInstance (DevicePlaybackContext*, Edit*, TransportControl*);

    juce::String openDevice() override;
    void closeDevice() override;
    bool isPortOpen() const;

    /** The open port's error (it went away), or empty. */
    juce::String getPortError() const;

    //==============================================================================
    /** 0xFD (one byte) sends the note-offs instead; 0xFF is dropped; anything else goes out at
        once when the port is open. Notes, channels and sustain are tracked for sendNoteOffMessages. */
    void sendMessageNow (const juce::MidiMessage&);

    /** Note-offs for every sounding note on every used channel (highest first), sustain, all
        notes off and (when the user wants it) reset all controllers. Messages scheduled in audio
        blocks and not yet played go first (their note-offs excepted), so nothing sounds after. */
    void sendNoteOffMessages();

    /** Audio thread: when the port plays on the audio blocks' clock (JACK MIDI beside JACK audio),
        hands it a block's rendered messages, each at its frame: (time stamp - blockStart) x
        framesPerSecond after the block's start. 0xFD becomes the note-offs of the sounding notes
        at its frame and ends the block's messages; 0xFF is dropped. Notes are tracked as
        sendMessageNow tracks them. False, with nothing taken, when the port does not play that
        way or the device is busy on another thread: the caller sends them by time instead. */
    bool scheduleInAudioBlock (const juce::Array<juce::MidiMessage>&, double blockStart, double framesPerSecond);

    //==============================================================================
    int getPreDelayMs() const noexcept          { return preDelayMs; }
    /** Restarts the transports (the delay moves every message), then saves. */
    void setPreDelayMs (int ms);
    int getExtraDelayMs() const noexcept        { return extraDelayMs; }
    void setExtraDelayMs (int ms) noexcept      { extraDelayMs = ms; }

    /** The two delays, summed, in seconds. */
    double getDeviceDelay() const noexcept      { return (preDelayMs + extraDelayMs) * 0.001; }

    bool isSendingTimecode() const noexcept     { return sendTimecode; }
    void setSendingTimecode (bool);
    bool isSendingMidiClock() const noexcept    { return sendMidiClock; }
    void setSendingMidiClock (bool);

    /** Set by the external controller that uses this port and needs the clock. */
    bool isMidiClockWantedByController() const noexcept     { return clockWantedByController; }
    void setMidiClockWantedByController (bool b) noexcept   { clockWantedByController = b; }

    //==============================================================================
    const juce::String& getProgramSetName() const noexcept  { return programSetName; }

    /** Chooses the program-name set by name; panels that show program names refresh. */
    void setProgramNameSet (const juce::String&);

    /** The 1-based index of the program set in the program manager; 0 when it has none. */
    int getProgramSetIndex() const;

    /** The program's name in the device's program-name set; General MIDI without a set. */
    juce::String getProgramName (int program, int bank) const;

    /** The set's name for the bank, else "Bank" and bank + 1. */
    juce::String getBankName (int bank) const;

    /** On channel 10 the General MIDI percussion name of notes 35 to 81; otherwise (and for
        other notes) the note's name from the user's middle-C octave. */
    juce::String getNameForMidiNote (int note, int channel) const;

    /** The note's name with sharps and octave, counted from the user's middle-C octave; empty
        outside 0 .. 127. */
    static juce::String getNoteName (int note);

    /** True when the program manager knows the set and it counts programs from 0. */
    bool areProgramsZeroBased() const;

    /** Set from the Edit's MIDI sync settings: the transport sends its machine control here. */
    void setSendingMachineControl (bool b) noexcept     { sendingMachineControl = b; }
    bool isSendingMachineControl() const noexcept       { return sendingMachineControl; }

    /** The Edit whose frame rate and timecode offset the timecode this output sends follows;
        the MIDI timecode output takes them from here (null: 24 frames, no offset). */
    void setTimecodeSourceEdit (Edit* e) noexcept       { timecodeSourceEdit = e; }
    Edit* getTimecodeSourceEdit() const noexcept        { return timecodeSourceEdit; }

    /** The program manager's default set: "Custom" when it has one, else "General MIDI". */
    static juce::String getDefaultProgramSetName();

    /** The process-wide flag that adds reset-all-controllers to the note-offs (any thread). */
    static void setSendControllerOffMessages (bool) noexcept;

private:
    const int portIndex;
    MidiPortBackend* const ports;
    int preDelayMs = 0, extraDelayMs = 0;
    bool sendTimecode = false, sendMidiClock = false;
    bool initialApply = true;
    std::atomic<bool> clockWantedByController { false };    // written by the surfaces' message thread, read by the audio thread
    juce::String programSetName;
    bool sendingMachineControl = false;
    Edit* timecodeSourceEdit = nullptr;
    std::unique_ptr<MidiOutputPort> port;
    juce::BigInteger soundingNotes, usedChannels;
    int lastSustain = 0;
    juce::CriticalSection lock;

    EngineSetting getSettingsKey() const    { return SettingKeys::midiOutputDevice (getName()); }

    void track (const juce::MidiMessage&);

    template <typename SendFunction>
    void emitNoteOffs (SendFunction&&);
    void sendToPort (const juce::MidiMessage&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputDevice)
};

} // namespace fervaline_engine
