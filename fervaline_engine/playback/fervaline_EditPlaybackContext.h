#pragma once

#include "devices/fervaline_InputDeviceInstance.h"
#include <juce_core/juce_core.h>
#include <memory>

namespace fervaline_engine
{

class Edit;
class InputDevice;

//==============================================================================
/**
    The playable form of one Edit: so far its input device instances, one for every enabled
    input of the device manager and every enabled input that an audio track of the Edit offers.
    The playback work adds the play head, the output instances and their graphs.

    Owned by the Edit's TransportControl, which makes it on demand and deletes it to let go of
    the devices. Message thread.
*/
class EditPlaybackContext
{
public:
    explicit EditPlaybackContext (Edit&);
    ~EditPlaybackContext();

    /** Makes instances for the enabled inputs: the device manager's MIDI inputs, its wave
        inputs, then each audio track's own wave and MIDI inputs (Edit order). */
    void rebuildDeviceList();

    /** Deletes every input instance. */
    void releaseDeviceList();

    /** Wave input instances first, then MIDI input instances. */
    juce::Array<InputDeviceInstance*> getAllInputs() const;

    /** The instance of the device (wave inputs searched first), or null. */
    InputDeviceInstance* getInputFor (const InputDevice*) const;

    Edit& edit;

private:
    juce::OwnedArray<InputDeviceInstance> waveInputs, midiInputs;

    void makeInstance (InputDevice&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditPlaybackContext)
};

} // namespace fervaline_engine
