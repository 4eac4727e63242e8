#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class Edit;
class InputDevice;
class AudioTrack;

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
