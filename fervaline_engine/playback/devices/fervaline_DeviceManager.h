#pragma once

#include "fervaline_WaveOutputDevice.h"
#include "fervaline_MidiOutputDevice.h"
#include "fervaline_WaveInputDevice.h"
#include "fervaline_MidiInputDevice.h"
#include "fervaline_WaveChannelSets.h"
#include "fervaline_WaveDeviceLayout.h"
#include "fervaline_DevicePlaybackContext.h"
#include "fervaline_ProbingAudioDeviceManager.h"
#include "fervaline_AudioDeviceLossWatcher.h"
#include "ports/fervaline_MidiPortBackend.h"
#include "../../utilities/fervaline_SingletonHolder.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace fervaline_engine
{

//==============================================================================
/**
    The engine's one device manager: it owns the toolkit's juce::AudioDeviceManager that opens
    the sound card, is its audio callback and listens to its changes. It keeps the engine's
    device objects in a fixed order (wave outputs and inputs made from the card's channels and
    the user's channel choices, MIDI outputs and inputs from the port scan and the user's virtual
    inputs), the default wave and MIDI outputs, and the playback contexts that are able to play.

    Each audio block: the MIDI inputs get the stream time, the wave inputs get the input block,
    the outputs are cleared and every registered context adds into them under the context lock;
    then the stream time moves on by the block's length. A block above 95 % load is left silent
    (the inputs still get it and the stream time still moves, so recordings keep in step). At the
    end of every block the MIDI port layer hears that the block's MIDI is handed over
    (MidiPortBackend::audioBlockFinished), and it is told the type of each device that starts.

    The first block after a device starts asks for real-time scheduling for the thread it runs on
    (RealtimeScheduling, unless that is the message thread, as with a test's device driven by
    hand); the message thread then logs whether the system granted it.

    Process-wide and made once (createdOnce): the application makes it at start-up, calls
    initialise, and calls shutdown before its windows close; after deletion getInstance gives
    null. The model only looks for it (getInstanceWithoutCreating). Tests may make their own.
    Everything but the audio callback is message thread.
*/
class DeviceManager  : public juce::ChangeBroadcaster,
                       public juce::AudioIODeviceCallback,
                       private juce::ChangeListener,
                       private juce::AsyncUpdater,
                       private juce::DeletedAtShutdown
{
public:
    /** Opens no device: that happens in initialise. */
    DeviceManager();
    ~DeviceManager() override;

    FERVALINE_DECLARE_SINGLETON (DeviceManager, SingletonPolicy::createdOnce)

    //==============================================================================
    /** MIDI scan, settings (which open the sound card), the wave device list, the mixer threads. */
    void initialise();

    /** Lets go of every context's devices, stops the audio callback and deletes every device. */
    void shutdown();

    /** shutdown on the process instance, when there is one. */
    static void shutdownInstance();

    /** The sound-card manager. */
    juce::AudioDeviceManager& getAudioDeviceManager() noexcept      { return deviceManager; }

    /** Replaces what initialise asks of the machine when it chooses the audio system (tests). */
    void setAudioSystemProbes (ProbingAudioDeviceManager::Probes probes)  { deviceManager.setProbes (std::move (probes)); }

    //==============================================================================
    /** Registers a context for the audio callback and waits (up to 200 ms) for one block to
        have run, so that its play head has a stream time. */
    void addContext (DevicePlaybackContext*);
    void removeContext (DevicePlaybackContext*);

    /** Under the context lock, every context deletes its device instances. */
    void releaseAllContextDeviceLists();

    /** Under the context lock, every context makes its device instances (and graphs) afresh
        and gives them the input choices its Edit stored. */
    void rebuildAllContextDeviceLists();

    /** Guards the contexts: held by the audio callback while they render, and by anyone who
        swaps data that the contexts read (the tempo map). */
    juce::CriticalSection& getContextLock() noexcept        { return contextLock; }
    juce::CriticalSection& getProcessingLock() noexcept     { return contextLock; }

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputChannels,
                                           float* const* outputs, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;

    /** What the audio thread got when it asked for real-time scheduling since the device started:
        -1 not asked (yet), 0 granted, otherwise the system's error number. */
    int getRealtimeSchedulingResult() const noexcept    { return realtimeResult.load(); }

    //==============================================================================
    /** The literal "(default audio output)" that Edits store; with translated, the shown form. */
    static juce::String getDefaultAudioOutputName (bool translated);
    static juce::String getDefaultMidiOutputName (bool translated);

    int getNumWaveOutputDevices() const noexcept            { return waveOutputs.size(); }
    WaveOutputDevice* getWaveOutputDevice (int index) const { return waveOutputs[index]; }
    int getNumMidiOutputDevices() const noexcept            { return midiOutputs.size(); }
    MidiOutputDevice* getMidiOutputDevice (int index) const { return midiOutputs[index]; }

    int getNumWaveInputDevices() const noexcept             { return waveInputs.size(); }
    WaveInputDevice* getWaveInputDevice (int index) const   { return waveInputs[index]; }
    int getNumMidiInputDevices() const noexcept             { return midiInputs.size(); }
    MidiInputDevice* getMidiInputDevice (int index) const   { return midiInputs[index]; }

    /** Wave outputs first, then MIDI outputs. */
    int getNumOutputDevices() const noexcept                { return waveOutputs.size() + midiOutputs.size(); }
    OutputDevice* getOutputDeviceAt (int index) const;

    int getDefaultWaveOutputIndex() const noexcept          { return defaultWaveOutIndex; }
    int getDefaultMidiOutputIndex() const noexcept          { return defaultMidiOutIndex; }

    /** Plain index setters for lists that tests fill by hand (no setting, no rebuild). */
    void setDefaultWaveOutputIndex (int i) noexcept         { defaultWaveOutIndex = i; }
    void setDefaultMidiOutputIndex (int i) noexcept         { defaultMidiOutIndex = i; }

    /** Makes an enabled wave output the default and remembers it for the driver type. */
    void setDefaultWaveOutDevice (int index);
    void setDefaultMidiOutDevice (int index);

    /** The output at the default index; null when the index is outside the list. */
    WaveOutputDevice* getDefaultWaveOutputDevice() const    { return waveOutputs[defaultWaveOutIndex]; }
    MidiOutputDevice* getDefaultMidiOutputDevice() const    { return midiOutputs[defaultMidiOutIndex]; }

    /** The default names give the default outputs (the literal ones, and the plain "Default
        audio output" / "Default MIDI output" that older Edits hold); any other name the first
        wave output of exactly that name, else the first MIDI output of that name, else null. */
    OutputDevice* findOutputDeviceWithName (const juce::String&) const;

    /** The first wave output whose name is exactly the text (case counts), else the first such
        MIDI output, else null; no default names. Frozen-track files, which carry the output's
        name, are read back with it. */
    OutputDevice* findOutputDeviceByName (const juce::String&) const;

    /** The wave or then MIDI output whose getDeviceID() is the text, or null. */
    OutputDevice* findOutputDeviceForID (const juce::String&) const;

    /** The name of the open device's driver type ("JACK"); settings are kept per type. */
    const juce::String& getCurrentAudioDeviceTypeName() const noexcept  { return audioDeviceTypeName; }
    void setCurrentAudioDeviceTypeName (const juce::String& s)          { audioDeviceTypeName = s; }

    /** Appends to the lists (tests fill them by hand). */
    WaveOutputDevice* addWaveOutputDevice (std::unique_ptr<WaveOutputDevice>);
    MidiOutputDevice* addMidiOutputDevice (std::unique_ptr<MidiOutputDevice>);
    WaveInputDevice* addWaveInputDevice (std::unique_ptr<WaveInputDevice>);
    MidiInputDevice* addMidiInputDevice (std::unique_ptr<MidiInputDevice>);

    /** Deletes every device and resets the default indices to 0. */
    void clearAllDevices();

    //==============================================================================
    /** 44100 Hz, 16 samples and 16 bits when no device is open; latency 0 then. */
    double getSampleRate() const;
    int getBlockSize() const;
    double getBlockSizeMs() const;
    int getBitDepth() const;
    double getDeviceLatencyMs() const;

    /** The start of the next block on the device's clock; 0 when the device starts. */
    double getStreamTime() const noexcept               { return streamTime.load (std::memory_order_relaxed); }
    double getOutputLatencySeconds() const noexcept     { return outputLatencySeconds; }

    /** The audio callback's load, 0 to 1, after the last block. */
    double getCpuUsage() const noexcept                 { return cpuUsage.load (std::memory_order_relaxed); }

    /** The load figure the next block checks (tests inject one). */
    void setCpuUsage (double usage) noexcept            { cpuUsage.store (usage, std::memory_order_relaxed); }

    /** Positive: every block covers 1 % more stream time; negative 1 % less. */
    void setSpeedCompensation (int compensation) noexcept   { speedCompensation = compensation; }

    /** How many device blocks an audio track buffers ahead: 1 to 10. */
    int getInternalBufferMultiplier() const noexcept    { return internalBufferMultiplier; }
    void setInternalBufferMultiplier (int);

    /** Sets the mixer's thread count from the "cpu" setting, with no block rendering meanwhile. */
    void updateNumCPUs();

    //==============================================================================
    /** The port layer the MIDI scan reads; without one there are no MIDI ports. */
    void setMidiPortBackend (std::unique_ptr<MidiPortBackend>);
    MidiPortBackend* getMidiPortBackend() const noexcept    { return midiPortBackend.get(); }

    /** Called on the message thread for a note-on that no instance of a MIDI input took. */
    using MidiInputNoteCallback = std::function<void (MidiInputDevice&)>;
    void setMidiInputNoteCallback (MidiInputNoteCallback c)             { midiInputNoteCallback = std::move (c); }
    const MidiInputNoteCallback& getMidiInputNoteCallback() const noexcept  { return midiInputNoteCallback; }

    /** Makes the MIDI devices afresh from the ports and the virtual inputs, opens the enabled
        ones, and on the very first run enables the first input and output; then the control
        surfaces attach to the new devices. */
    void initialiseMidi();

    /** initialiseMidi when the ports differ from the last scan, or when forced. */
    void rescanMidiDeviceList (bool forceRescan);

    const juce::StringArray& getMidiInputNames() const noexcept     { return midiInputNames; }
    const juce::StringArray& getMidiOutputNames() const noexcept    { return midiOutputNames; }

    /** "Name is already in use!" when listed already, an error text too for a blank name or
        one with ";" (the saved list could not hold it), else makes, enables and lists the
        virtual input and returns an empty text. */
    juce::String createVirtualMidiDevice (const juce::String& name);
    void deleteVirtualMidiDevice (MidiInputDevice*);

    /** The entries of a "virtualmididevices" value that are not blank (untrimmed). */
    static juce::StringArray parseVirtualMidiDeviceNames (const juce::String& settingValue);

    bool isMicrosoftGSSynthEnabled() const;

    //==============================================================================
    /** Opens the device of the saved set-up, else a running JACK server, else the ALSA default
        device (ProbingAudioDeviceManager), and reads the channel sets saved for its driver type. */
    void loadSettings();
    void saveSettings();

    struct ResetOptions
    {
        bool inputDevices = false, outputDevices = false;
    };

    /** Forgets the device set-up and the channel sets and puts the audio settings back. */
    void resetToDefaults (ResetOptions);

    /** The default outputs move to the first enabled one when theirs is not enabled. */
    void checkDefaultDevicesAreValid();

    /** The user setting "sendControllerOffMessages" (true when absent). */
    static bool getSendControllerOffMessages();
    static void setSendControllerOffMessages (bool);

    /** The flag the MIDI outputs read (set from the user setting at initialise). */
    static bool isSendingControllerOffMessages() noexcept;

    /** Stores the "addAntiDenormalNoise" setting and drops the cached value, also while no
        device manager exists (the settings page can change it before one does). */
    static void setAddAntiDenormalNoise (bool);

    //==============================================================================
    /** Makes the wave inputs and outputs afresh from the open device and the channel sets, with
        the callback removed and the transports stopped. A rebuild asked for while one runs is
        run once more after it. */
    void rebuildWaveDeviceList();

    /** True when no layout is stored yet or the open device now gives another one. */
    bool hasChannelLayoutChanged();

    void sanityCheckEnabledChannels();

    /** Set the enabled bit of each channel that is not negative; rebuild when one changed.
        Both return an error text, always empty. */
    juce::String setWaveInChannelsEnabled (int channelA, int channelB, bool enabled);
    juce::String setWaveOutChannelsEnabled (int channelA, int channelB, bool enabled);

    void setStereoInputChannels (int channel, bool stereo);
    void setStereoOutputChannels (int channel, bool stereo);

    static juce::String mergeChannelNames (const juce::String& left, const juce::String& right)
    {
        return WaveDeviceLayout::mergeChannelNames (left, right);
    }

    const WaveChannelSets& getChannelSets() const noexcept      { return channels; }

    /** The layout the wave lists were last built from; null before the first build. */
    const WaveDeviceLayout* getLastChannelLayout() const noexcept   { return lastChannelLayout.get(); }

private:
    //==============================================================================
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;
    void requestRealtimeScheduling() noexcept;
    void finishAudioBlock() noexcept;

    void renderSilentBlock (const float* const* inputs, int numInputChannels, float* const* outputs,
                            int numOutputChannels, int numSamples);
    void passInputsToWaveDevices (const float* const* inputs, int numInputChannels, int numSamples);
    double getBlockLength (int numSamples) const noexcept;
    void rebuildWaveDeviceListOnce();
    void refreshAudioDeviceTypeName();
    void handleDeviceLost (const juce::String& deviceName);
    void releaseDeviceLists();
    void saveVirtualMidiDeviceList();

    //==============================================================================
    ProbingAudioDeviceManager deviceManager;
    AudioDeviceLossWatcher lossWatcher { deviceManager, [this] (const juce::String& name) { handleDeviceLost (name); } };
    std::unique_ptr<MidiPortBackend> midiPortBackend;
    MidiInputNoteCallback midiInputNoteCallback;
    juce::OwnedArray<MidiInputDevice> midiInputs;
    juce::OwnedArray<MidiOutputDevice> midiOutputs;
    juce::OwnedArray<WaveInputDevice> waveInputs;
    juce::OwnedArray<WaveOutputDevice> waveOutputs;
    bool finishedInitialising = false;
    std::atomic<double> cpuUsage { 0.0 }, streamTime { 0.0 };     // written by the audio callback (reset when the device starts)
    std::atomic<bool> realtimeRequested { false };                  // the audio callback's first block asked
    std::atomic<int> realtimeResult { -1 };                         // written by that block, read by the message thread
    std::atomic<bool> realtimeResultToLog { false }, deviceListsLeftToRelease { false };   // for handleAsyncUpdate
    double blockSizeMs = 0.0, outputLatencySeconds = 0.0, currentSampleRate = 44100.0;
    std::atomic<int> speedCompensation { 0 };      // written by the MIDI timecode reader (MIDI thread), read per block
    int internalBufferMultiplier = 1;
    juce::StringArray midiOutputNames, midiInputNames;
    WaveChannelSets channels;
    int defaultWaveOutIndex = 0, defaultMidiOutIndex = 0;
    std::unique_ptr<WaveDeviceLayout> lastChannelLayout;
    juce::CriticalSection contextLock;
    juce::Array<DevicePlaybackContext*> activeContexts;
    juce::String audioDeviceTypeName;
    bool rebuildingWaveDeviceList = false, rebuildRequestedDuringRebuild = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceManager)
};

//==============================================================================
/** The "addAntiDenormalNoise" engine setting, read once and cached until
    DeviceManager::setAddAntiDenormalNoise changes it. Any thread. */
bool shouldAddAntiDenormalNoise();

} // namespace fervaline_engine
