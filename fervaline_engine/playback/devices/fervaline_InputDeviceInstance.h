#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class Edit;
class InputDevice;
class AudioTrack;
class SelectionManager;

//==============================================================================
/**
    One enabled input device in one playback context: what records a device into the track that
    names it as an input. The wave and MIDI instances that record fill in the recording
    operations; this base holds the device, the Edit and the queries the playback graph asks.

    Owned by its playback context. Made and deleted on the message thread; the muting nodes ask
    shouldTrackContentsBeMuted on the audio thread.
*/
class InputDeviceInstance
{
public:
    InputDeviceInstance (InputDevice&, Edit&);
    virtual ~InputDeviceInstance();

    InputDevice& getInputDevice() const noexcept    { return device; }
    Edit& getEdit() const noexcept                  { return edit; }

    //==============================================================================
    /** True while a take is being recorded. */
    virtual bool isRecording() = 0;

    /** True while the target track's own contents must be silent, as during a punch-in that
        replaces them. Audio thread: no lock held long, no allocation. */
    virtual bool shouldTrackContentsBeMuted()       { return false; }

    //==============================================================================
    // Recording, as the playback context drives it; the wave and MIDI instances that record
    // fill these in. The defaults are an instance that never records.

    /** True when the instance is armed to record when recording starts. */
    virtual bool isRecordingActive() const          { return false; }

    /** Gets ready for a take; an error text stops the recording on every input. */
    virtual juce::String prepareToRecord (double /*playStart*/, double /*punchIn*/,
                                          double /*sampleRate*/, int /*blockSizeSamples*/)  { return {}; }
    virtual void startRecording()                   {}
    virtual void abortRecording()                   {}

    /** Ends any take and the instance's live play. */
    virtual void stop()                             {}

    /** Puts the take just recorded over the range onto the target track (or drops it). */
    virtual void applyLastRecordingToEdit (juce::Range<double> /*recorded*/, bool /*isLooping*/,
                                           juce::Range<double> /*markRange*/, bool /*discard*/,
                                           SelectionManager*) {}

    /** Puts what the input heard recently onto the target track; false when it heard nothing. */
    virtual bool applyRetrospectiveRecord (SelectionManager*)   { return false; }

    //==============================================================================
    /** The first audio track of the Edit, in the Edit's order, that has the device in an input
        slot; null when the device is disabled or no track names it. Message thread. */
    AudioTrack* findTargetTrack() const;

private:
    //==============================================================================
    InputDevice& device;
    Edit& edit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputDeviceInstance)
};

} // namespace fervaline_engine
