#pragma once

#include "fervaline_Edit.h"
#include "../tempo/fervaline_TimeText.h"
#include <juce_audio_devices/juce_audio_devices.h>

namespace fervaline_engine
{

class InputDevice;
class MidiInputDevice;
class OutputDevice;
class MidiOutputDevice;
class InputDeviceInstance;
class EditPlaybackContext;

//==============================================================================
/**
    The settings of an Edit that the transport and the devices read when it plays or records:
    count-in, the click's level and output, the time display format, the MIDI timecode and
    machine-control devices, which inputs feed which tracks (DEVICESEX), low-latency
    monitoring and the video file. The values live in the Edit's tree (bound by the Edit);
    this class holds the operations on them and the little run-time state low latency needs.

    Owned by its Edit, which forwards its public calls here. Message thread.
*/
class Edit::PlaySettings
{
public:
    explicit PlaySettings (Edit&);
    ~PlaySettings();

    //==============================================================================
    /** From the user setting "countInMode": 1 one bar of the first time signature, 2 two bars,
        3 two beats, anything else none. */
    int getNumCountInBeats() const;

    /** Stores the level limited to 0.2..1; the setting "lastClickTrackLevel" keeps the level
        as given, for new Edits (which limit it to 0..1 themselves). */
    void setClickTrackVolume (float level);

    void setClickTrackOutput (const juce::String& deviceName);

    /** The stored name when it is a default output's plain name or names an output device;
        otherwise "Default audio output". */
    juce::String getClickTrackOutputName() const;

    /** True for the output the click plays through: the device of the stored name, else the
        default MIDI output for "Default MIDI output", else the default audio output. */
    bool isClickTrackDevice (const OutputDevice&) const;

    //==============================================================================
    TimeDisplayFormat getTimecodeFormat() const;

    /** Writes fps (for frames) and then timecodeFormat with undo; nothing when unchanged. */
    void setTimecodeFormat (TimeDisplayFormat);

    //==============================================================================
    void setMidiTimecodeEnabled (bool);
    void setMidiTimecodeSourceDevice (const InputDevice*);
    void setMidiMachineControlSourceDevice (const InputDevice*);
    void setMidiMachineControlDestDevice (const OutputDevice*);
    void setMidiTimecodeIgnoringHours (bool);
    void setMidiTimecodeOffset (double seconds);

    /** The MIDI input of the stored name (the last of that name), else the first MIDI input;
        null without MIDI inputs. */
    MidiInputDevice* getMidiTimecodeSourceDevice() const;

    /** The device of the stored name (the last of that name), or null. */
    MidiInputDevice* getMidiMachineControlSourceDevice() const;
    MidiOutputDevice* getMidiMachineControlDestDevice() const;

    /** Sets the sync flags of every physical MIDI input and every MIDI output from the Edit. */
    void updateMidiSyncDevices();

    //==============================================================================
    EditPlaybackContext* getCurrentPlaybackContext() const;
    juce::Array<InputDeviceInstance*> getAllInputDevices() const;
    InputDeviceInstance* getCurrentInstanceForInputDevice (const InputDevice*) const;

    /** Rebuilds DEVICESEX from the live instances, keeping the entries of devices that have none
        now (off or unplugged); an unchanged state writes nothing, and neither does a call while
        the instances are being given their stored tracks. */
    void writeInputDevicesToState();

    /** Gives the live instances the tracks, slots and armed flags of DEVICESEX; an Edit that
        never stored one gives each input to the first audio track with an empty first slot. */
    void updateInputDevicesFromEdit();

    /** Loading: whether the file held a DEVICESEX node. */
    void setInputDeviceStateWasStored (bool b) noexcept     { inputDeviceStateStored = b; }

    //==============================================================================
    /** Switches the low-latency mode: the plug-ins of the list are disabled meanwhile, and the
        device's buffer becomes "lowLatencyBuffer" ms long (the next size it offers), the
        normal length coming back when switched off. The second form works on the given
        toolkit device manager (the first uses the engine's); without an open device only the
        plug-ins change. */
    void setLowLatencyMonitoring (bool enabled, const juce::Array<ProjectItemID>& pluginsToDisable);
    void setLowLatencyMonitoring (bool enabled, const juce::Array<ProjectItemID>& pluginsToDisable,
                                  juce::AudioDeviceManager*);
    bool isLowLatencyMonitoring() const noexcept            { return lowLatencyMonitoring; }

    /** Disables the listed plug-ins and enables again those of the previous list. */
    void applyLowLatencyDisabledFilters (const juce::Array<ProjectItemID>&);

    /** The buffer size low latency asks of a device now at currentSize: the wanted size, or the
        first size offered that is not smaller; the current size when that is small enough. */
    static int chooseLowLatencyBufferSize (int wantedSize, int currentSize, const juce::Array<int>& availableSizes);

    //==============================================================================
    /** The source file of the item videoFileId names; empty when none. */
    juce::File getVideoFile() const;

    /** Points videoFileId at the project item of the file, made as a "video" item when the
        project has none; 0 when the project cannot hold it. */
    void setVideoFile (const juce::File&, const juce::String& description);

private:
    //==============================================================================
    Edit& edit;
    bool lowLatencyMonitoring = false;
    bool inputDeviceStateStored = false;
    bool applyingInputDeviceState = false;
    double normalBufferSeconds = 0.0;
    juce::Array<ProjectItemID> lowLatencyDisabledPlugins;

    void midiSyncSettingChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaySettings)
};

} // namespace fervaline_engine
