#pragma once

#include "fervaline_WaveOutputDevice.h"
#include "fervaline_MidiOutputDevice.h"
#include "fervaline_WaveInputDevice.h"
#include "fervaline_MidiInputDevice.h"
#include <juce_events/juce_events.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Opens the audio and MIDI devices and runs the audio callback, which renders every Edit's
    playback graph while holding the processing lock. It keeps the lists of wave and MIDI
    outputs and inputs in a fixed order, with the index of the default wave and MIDI output;
    tracks find the device they feed by its name. The device work opens the devices, fills the
    lists and adds the callback; the model needs the lists and the lock under which the tempo
    map is swapped.

    Process-wide, never created again after deletion (getInstance then gives null); the model
    only looks for it (getInstanceWithoutCreating), the application makes it at start-up.
*/
class DeviceManager  : private juce::DeletedAtShutdown
{
public:
    ~DeviceManager() override;

    /** The manager, created on first use; null once it has been deleted. */
    static DeviceManager* getInstance();

    /** The manager when it exists; never creates it. */
    static DeviceManager* getInstanceWithoutCreating() noexcept;

    /** Deletes the instance (shut-down). */
    static void deleteInstance();

    /** Held by the audio callback while it renders; others hold it briefly to swap data. */
    juce::CriticalSection& getProcessingLock() noexcept     { return processingLock; }

    //==============================================================================
    /** "Default audio output" / "Default MIDI output", in brackets when asked. */
    static juce::String getDefaultAudioOutputName (bool withBrackets);
    static juce::String getDefaultMidiOutputName (bool withBrackets);

    int getNumWaveOutputDevices() const noexcept            { return waveOutputs.size(); }
    WaveOutputDevice* getWaveOutputDevice (int index) const { return waveOutputs[index]; }
    int getNumMidiOutputDevices() const noexcept            { return midiOutputs.size(); }
    MidiOutputDevice* getMidiOutputDevice (int index) const { return midiOutputs[index]; }

    int getNumWaveInputDevices() const noexcept             { return waveInputs.size(); }
    WaveInputDevice* getWaveInputDevice (int index) const   { return waveInputs[index]; }
    int getNumMidiInputDevices() const noexcept             { return midiInputs.size(); }
    MidiInputDevice* getMidiInputDevice (int index) const   { return midiInputs[index]; }

    int getDefaultWaveOutputIndex() const noexcept          { return defaultWaveOutputIndex; }
    int getDefaultMidiOutputIndex() const noexcept          { return defaultMidiOutputIndex; }
    void setDefaultWaveOutputIndex (int i) noexcept         { defaultWaveOutputIndex = i; }
    void setDefaultMidiOutputIndex (int i) noexcept         { defaultMidiOutputIndex = i; }

    /** The output at the default index; null when the index is outside the list. */
    WaveOutputDevice* getDefaultWaveOutputDevice() const    { return waveOutputs[defaultWaveOutputIndex]; }
    MidiOutputDevice* getDefaultMidiOutputDevice() const    { return midiOutputs[defaultMidiOutputIndex]; }

    /** The default names give the default outputs; any other name the first wave output of
        exactly that name, else the first MIDI output of that name, else null. */
    OutputDevice* findOutputDeviceWithName (const juce::String&) const;

    /** The wave or then MIDI output whose getDeviceID() is the text, or null. */
    OutputDevice* findOutputDeviceForID (const juce::String&) const;

    /** The name of the audio device type the wave outputs were made for. */
    const juce::String& getCurrentAudioDeviceTypeName() const noexcept  { return audioDeviceTypeName; }
    void setCurrentAudioDeviceTypeName (const juce::String& s)          { audioDeviceTypeName = s; }

    /** Appends to the lists (the device work, when it opens devices; tests). */
    WaveOutputDevice* addWaveOutputDevice (std::unique_ptr<WaveOutputDevice>);
    MidiOutputDevice* addMidiOutputDevice (std::unique_ptr<MidiOutputDevice>);
    WaveInputDevice* addWaveInputDevice (std::unique_ptr<WaveInputDevice>);
    MidiInputDevice* addMidiInputDevice (std::unique_ptr<MidiInputDevice>);

    /** Deletes every device and resets the default indices to 0. */
    void clearAllDevices();

private:
    DeviceManager();

    juce::CriticalSection processingLock;
    juce::OwnedArray<WaveOutputDevice> waveOutputs;
    juce::OwnedArray<MidiOutputDevice> midiOutputs;
    juce::OwnedArray<WaveInputDevice> waveInputs;
    juce::OwnedArray<MidiInputDevice> midiInputs;
    int defaultWaveOutputIndex = 0, defaultMidiOutputIndex = 0;
    juce::String audioDeviceTypeName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceManager)
};

} // namespace fervaline_engine
