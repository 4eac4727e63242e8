#pragma once

#include "fervaline_InputDevice.h"
#include "../audionodes/fervaline_SingleInputAudioNode.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

namespace fervaline_engine
{

class Edit;
class AudioTrack;
class MidiClip;
class Clip;
class EditPlaybackContext;
class InputDeviceInstance;
class MidiInputDeviceInstanceBase;
class RetrospectiveMidiBuffer;
class QuantisationType;
class SelectionManager;

//==============================================================================
/**
    A MIDI input: a port of the system (device type 2, PhysicalMidiInputDevice), or, as
    VirtualMidiInputDevice, a virtual input (3) or the MIDI an audio track plays (4).

    Every message runs through handleIncomingMidiMessage: active sensing and the disallowed
    channels are dropped, the message is stamped in stream seconds (the clock plus the offset
    that masterTimeUpdate keeps), the played keys are noted for step entry, the retrospective
    buffer keeps it, and the device's instances (one per playback context) record it and play
    it live. The user's settings for the input live in the settings file under
    getSettingsKey() and are written whenever one changes.

    Owned by the device manager or by its audio track. Settings, enabling and recording's
    results on the message thread; messages on the MIDI driver's thread (or the thread of the
    source that injects them); masterTimeUpdate on the audio thread. No MIDI or audio thread
    waits for the message thread here: the values they read are atomics, the key tables are
    atomics, the instance list is walked under a lock the message thread holds only to add or
    remove an entry, and the audio thread only tries it.
*/
class MidiInputDevice  : public InputDevice,
                         private juce::MidiKeyboardState::Listener,
                         private juce::Timer,
                         private juce::AsyncUpdater
{
public:
    MidiInputDevice (const juce::String& deviceID, const juce::String& name, DeviceType);
    ~MidiInputDevice() override;

    bool isMidi() const override    { return true; }

    //==============================================================================
    /** One incoming message: the pipeline of the kind of device. The base runs the common steps
        (filter, stamp, keys, retrospective buffer, instances), which is all a virtual input does. */
    virtual void handleIncomingMidiMessage (const juce::MidiMessage&);

    /** Audio thread, every block while enabled: the stream time at which the block is heard.
        Keeps the clock offset and each instance's time since the play head stopped. */
    virtual void masterTimeUpdate (double streamTime) noexcept;

    /** Stream time minus the hi-res clock in seconds, as of the last masterTimeUpdate. */
    double getClockOffset() const noexcept          { return clockOffset.load (std::memory_order_relaxed); }

    /** Sets the retrospective buffer's length when there is one. */
    virtual void updateRetrospectiveBufferLength (double seconds);

    /** The instance for a playback context (physical or virtual kind); null in the base. Makes
        the retrospective buffer when the device has none (never for track devices). */
    std::unique_ptr<InputDeviceInstance> createInstance (EditPlaybackContext&) override;

    /** Opens the port; an error text when it can't. Virtual inputs open with nothing to do. */
    virtual juce::String openDevice()               { return {}; }
    virtual void closeDevice()                      {}

    /** Switches the device on (opening it behind the crash guard) or off; nothing happens unless
        the state changes or it is the first call. An error is shown as a bubble message and
        leaves the device disabled. */
    void setEnabled (bool) override;

    void flipEndToEnd();

    //==============================================================================
    /** Reads the saved settings (defaults for those not saved) and injects the configured
        program change. */
    virtual void loadProps();
    virtual void saveProps();

    /** "midiin_" + name for physical inputs, "virtualmidiin_" + name for virtual ones,
        "virtualmidiin_FERVALINE_TRACK_DEVICE" for every track device. */
    EngineSetting getSettingsKey() const;

    //==============================================================================
    double getAdjustmentValue() const noexcept      { return adjustmentMs.load(); }
    bool isUsingFullVelocity() const noexcept       { return useFullVelocity.load(); }
    int getChannelToUse() const noexcept            { return channelToUse.load(); }
    bool isChannelEnabled (int channel1to16) const noexcept;
    int getProgramToSelect() const noexcept         { return programToSelect.load(); }
    int getBankToSelect() const noexcept            { return bankToSelect.load(); }
    bool isRecordingEnabled() const noexcept        { return recEnabled.load(); }
    bool isMergingRecordings() const noexcept       { return mergeRecordings.load(); }
    bool isReplacingExistingClips() const noexcept  { return replaceExisting.load(); }
    bool isRecordingToNoteAutomation() const noexcept   { return recordToNoteAutomation.load(); }
    const QuantisationType& getQuantisation() const noexcept    { return *quantisation; }

    // Each setter stores and saves a changed value.
    void setAdjustmentValue (double ms);
    void setUseFullVelocity (bool);
    void setChannelToUse (int);
    void setEndToEnd (bool);
    void setChannelEnabled (int channel1to16, bool enabled);
    void setRecordingEnabled (bool);
    void setMergingRecordings (bool);
    void setReplacingExistingClips (bool);
    void setRecordingToNoteAutomation (bool);
    void setQuantisationType (const juce::String& typeName);

    /** Within 0..128. */
    void setProgramToSelect (int);
    void setBankToSelect (int);

    //==============================================================================
    /** The track this device's instance in the Edit's playback context records to, or null.
        The caller passes the Edit the user is working on. */
    AudioTrack* getTargetTrack (const Edit* activeEdit) const;

    /** Called by the instances as they are made and deleted (message thread). */
    void addInstance (MidiInputDeviceInstanceBase*);
    void removeInstance (MidiInputDeviceInstanceBase*);
    int getNumInstances() const;

    /** Gives the message to every instance; a note-on nobody takes goes to the device manager's
        unclaimed-note callback on the message thread. */
    void sendMessageToInstances (const juce::MidiMessage&);

    /** Runs the configured bank select and program change through the device's own input. */
    void sendConfiguredProgramChange();

    /** Writes recorded MIDI (times relative to startTime) onto the track as one undo step:
        mode 0 merges, 1 makes a new clip, 2 makes one unless the device merges; with a clip
        given the sequence becomes a new take of it. The new clip, or null. Message thread. */
    Clip* addMidiToTrackAsTransaction (MidiClip* clipToAddTo, AudioTrack&, const juce::MidiMessageSequence&,
                                       double startTime, double endTime, int mode, int channel,
                                       SelectionManager*);

    //==============================================================================
    /** Null for track devices and until the first instance is made. */
    RetrospectiveMidiBuffer* getRetrospectiveMidiBuffer() const noexcept  { return retrospectiveBuffer.load(); }

    /** While paused, incoming messages do not reach the retrospective buffer (the playback
        context pauses every input around a retrospective record). */
    void setRetrospectiveCapturePaused (bool b) noexcept    { retrospectivePaused = b; }

    //==============================================================================
    /** Mirrors incoming notes (for an on-screen keyboard); keys pressed on it play into the
        device like the port. */
    juce::MidiKeyboardState& getKeyboardState() noexcept    { return keyboardState; }

    /**
        The one list, for the whole process, of those told of the notes played on any MIDI input
        (step entry): each device reports its notes 50 ms after the last one, and on-screen
        keyboards report theirs, so a listener hears every source without knowing the devices.
        Message thread only.
    */
    class MidiKeyChangeDispatcher
    {
    public:
        struct Listener
        {
            virtual ~Listener() = default;
            virtual void keysPressed (AudioTrack&, const juce::Array<int>& notes, const juce::Array<int>& velocities) = 0;
        };

        static MidiKeyChangeDispatcher& getInstance();

        /** Newest first; a listener is held once. */
        void addListener (Listener*);
        void removeListener (Listener*);
        bool contains (Listener* l) const           { return listeners.contains (l); }

        /** Tells every listener; one may leave meanwhile. */
        void keysPressed (AudioTrack&, const juce::Array<int>& notes, const juce::Array<int>& velocities);

    private:
        juce::Array<Listener*> listeners;
    };

    /** The same as the process-wide list's add and remove. */
    void addKeyChangeListener (MidiKeyChangeDispatcher::Listener*);
    void removeKeyChangeListener (MidiKeyChangeDispatcher::Listener*);

    /** The key dispatch now rather than after its 50 ms (tests). */
    void dispatchPressedKeysNow()                   { timerCallback(); }

    //==============================================================================
    /**
        A track's MIDI played into a track MIDI device, one block ahead so that it is heard in
        time: each block delivers the messages the wrapped node made in the previous block and
        renders the next. Owned by the graph; audio thread.
    */
    class MidiInputDeviceAudioNode  : public SingleInputAudioNode
    {
    public:
        MidiInputDeviceAudioNode (MidiInputDevice&, AudioNode* input);
        ~MidiInputDeviceAudioNode() override;

        void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
        void releaseResources() override;
        void renderOver (const NodeRenderContext& rc) override  { renderOverUsingRenderAdding (rc); }
        void renderAdding (const NodeRenderContext&) override;

    private:
        MidiInputDevice& device;
        juce::Array<juce::MidiMessage> held, rendered;
        double blockLength = 0.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputDeviceAudioNode)
    };

    /** A new MidiInputDeviceAudioNode playing the given node (owned by it) into this device. */
    AudioNode* createMidiInputDeviceNode (AudioNode* input);

protected:
    /** Steps shared by every kind: drops active sensing and disallowed channels and stamps a
        copy in stream seconds. False when the message is dropped. */
    bool filterAndStamp (const juce::MidiMessage& in, juce::MidiMessage& stamped) const;

    /** Notes a played key (velocity to full when asked) for the level meter and step entry. */
    void handleNoteOn (juce::MidiMessage&);

    /** To the retrospective buffer unless its capture is paused. */
    void addToRetrospectiveBuffer (const juce::MidiMessage&);

    /** Calls fn with each instance under the device lock until it answers true; true then. */
    template <typename Fn>
    bool forEachInstance (Fn&& fn)
    {
        const juce::ScopedLock sl (instanceLock);

        for (auto* i : instances)
            if (fn (*i))
                return true;

        return false;
    }

    /** Forgets every instance (a closed port feeds none). */
    void removeAllInstances();

    void clearKeyTables() noexcept;

    /** Extra settings of a kind of device. */
    virtual void readExtraProps (const juce::XmlElement&)   {}
    virtual void writeExtraProps (juce::XmlElement&) const  {}

    /** True while the calling thread delivers a port's (or a track node's) message. */
    static bool isDeliveringFromPort() noexcept;

    struct ScopedPortDelivery
    {
        ScopedPortDelivery();
        ~ScopedPortDelivery();
        const bool previous;
    };

    // The settings: written by the message thread (loading, setters), read by the MIDI thread.
    std::atomic<double> adjustmentMs { 0.0 };
    std::atomic<bool> useFullVelocity { false }, recEnabled { true }, mergeRecordings { true },
                      replaceExisting { false }, recordToNoteAutomation { false };
    std::atomic<int> channelToUse { 0 }, programToSelect { 0 }, bankToSelect { 0 };
    std::atomic<juce::uint32> disallowedChannels { 0 };
    std::atomic<bool> alternateTiming { false };

    bool firstSetEnabled = true;

private:
    //==============================================================================
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void timerCallback() override;
    void handleAsyncUpdate() override;

    // Written by the audio thread (masterTimeUpdate), read by the MIDI thread.
    std::atomic<double> clockOffset { 0.0 }, lastMasterTime { -1.0 }, lastBlockLength { 16.0 / 44100.0 };
    std::unique_ptr<QuantisationType> quantisation;
    std::unique_ptr<RetrospectiveMidiBuffer> retrospectiveBufferOwner;
    std::atomic<RetrospectiveMidiBuffer*> retrospectiveBuffer { nullptr };     // set once by the message thread, read on the MIDI thread

    juce::CriticalSection instanceLock;
    juce::Array<MidiInputDeviceInstanceBase*> instances;

    std::array<std::atomic<float>, 128> keyVelocities {};   // written by the MIDI thread, taken by the message thread's timer
    juce::MidiKeyboardState keyboardState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputDevice)
};

} // namespace fervaline_engine
