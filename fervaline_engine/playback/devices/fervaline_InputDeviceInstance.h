#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class InputDevice;
class EditPlaybackContext;
class Edit;
class AudioTrack;
class SelectionManager;
class AudioNode;

//==============================================================================
/**
    One input device as one Edit's playback context uses it: the link between the device and
    the audio tracks that name it in an input slot, and its armed (record-enabled) flag. The
    recording itself (prepare, start, stop, apply the take) belongs to the wave and MIDI
    instance classes, which override the virtual calls; the base records nothing.

    Owned by its EditPlaybackContext; message thread, except the recording and muting queries,
    which the playback graph's muting nodes make on the audio thread.
*/
class InputDeviceInstance
{
public:
    InputDeviceInstance (InputDevice&, EditPlaybackContext&);
    virtual ~InputDeviceInstance();

    InputDevice& getInputDevice() const noexcept        { return owner; }
    EditPlaybackContext& getContext() const noexcept    { return context; }
    Edit& getEdit() const noexcept                      { return edit; }

    //==============================================================================
    // Recording, as the playback context drives it; the wave and MIDI instances that record
    // fill these in. The defaults are an instance that never records.

    virtual void abortRecording()                   {}

    /** Ends any take and the instance's live play. */
    virtual void stop()                             {}

    /** Puts the take just recorded over the range onto the target track (or drops it). */
    virtual void applyLastRecordingToEdit (juce::Range<double> /*recorded*/, bool /*isLooping*/,
                                           juce::Range<double> /*markRange*/, bool /*discard*/,
                                           SelectionManager*) {}

    /** Puts what the input heard recently onto the target track; false when it heard nothing. */
    virtual bool applyRetrospectiveRecord (SelectionManager*)   { return false; }

    /** The first audio track (Edit order) with the device in a slot; null while the device is
        disabled. */
    AudioTrack* findTargetTrack() const;

    /** The slot at which that track holds the device; -1 when none or disabled. */
    int getTargetIndex() const;

    bool isAssignedToTrack() const                      { return findTargetTrack() != nullptr; }

    /** Puts the device into the track's slot (a track's own device is switched on); null takes
        it out of every track. Refused, with a bubble message, while recording. */
    void setTargetTrack (AudioTrack*, int slotIndex);

    /** Empties every slot of every audio track that holds the device; a track's own device is
        switched off. */
    void removeFromAllTracks();

    //==============================================================================
    /** The armed flag: the instance records when the transport does. */
    bool isRecordingEnabled() const noexcept            { return recordEnabled; }

    /** Stops a running take first (and then changes nothing else); with updateEdit the Edit
        writes its input-device state and rebuilds its graph when live play changed. Armed,
        the instance joins a recording that is already running. */
    void setRecordingEnabled (bool enabled, bool updateEdit);

    /** True with a target track that takes live input. */
    virtual bool isLivePlayEnabled() const;

    virtual bool isRecording() const                    { return false; }

    /** True while the target track's own contents must be silent, as during a punch-in that
        replaces them. The muting nodes ask it on the audio thread: no lock held long, no
        allocation. */
    virtual bool shouldTrackContentsBeMuted() const     { return false; }

    /** Ends a running take at once; true when one was running. */
    virtual bool stopRecording()                        { return false; }

    /** Armed and playing live: the instance's input reaches its target track, and it records
        when the transport does. */
    virtual bool isRecordingActive() const              { return recordEnabled && isLivePlayEnabled(); }

    /** Readies a take starting at recordStart (the punch-in at punchIn); an empty answer means
        ready, any other text is shown to the user. The base records nothing and is ready. */
    virtual juce::String prepareToRecord (double recordStart, double punchIn, double sampleRate,
                                          int blockSizeSamples, bool isLivePunch);

    /** Starts the take readied by prepareToRecord. */
    virtual void startRecording()                       {}

    /** The node that plays the input live through its target track (owned by the caller), or
        null: the base plays nothing. */
    virtual AudioNode* createInputAudioNode()           { return nullptr; }

    /** Joins a recording that the transport is already making: armed and recording, readies a
        take at the play position (the device's rate and block size; 44100 Hz and 16 without a
        device) and starts it, or shows why it cannot. */
    virtual void prepareAndPunchRecord();

protected:
    /** Where a punched-in take starts: the transport's position (the play head's, once the
        playback context has one). */
    virtual double getPunchInPosition() const;

private:
    InputDevice& owner;
    EditPlaybackContext& context;
    Edit& edit;
    bool recordEnabled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputDeviceInstance)
};

} // namespace fervaline_engine
