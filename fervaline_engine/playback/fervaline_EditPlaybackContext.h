#pragma once

#include "devices/fervaline_InputDeviceInstance.h"
#include "devices/fervaline_DevicePlaybackContext.h"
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

    It registers with the device manager while it lives, so that the manager lets it drop its
    instances before it deletes or remakes devices.

    Owned by the Edit's TransportControl, which makes it on demand and deletes it to let go of
    the devices. Message thread (the device manager's audio callback finds nothing to render).
*/
class EditPlaybackContext  : public DevicePlaybackContext
{
public:
    explicit EditPlaybackContext (Edit&);
    ~EditPlaybackContext() override;

    /** Makes instances for the enabled inputs: the device manager's MIDI inputs, its wave
        inputs, then each audio track's own wave and MIDI inputs (Edit order). */
    void rebuildDeviceList() override;

    /** Deletes every input instance. */
    void releaseDeviceList() override;

    /** Wave input instances first, then MIDI input instances. */
    juce::Array<InputDeviceInstance*> getAllInputs() const;

    /** The instance of the device (wave inputs searched first), or null. */
    InputDeviceInstance* getInputFor (const InputDevice*) const;

    //==============================================================================
    void fillNextAudioBlock (juce::Range<double>, float* const*, int, int) override   {}
    void clearNodesCreatedFlag() override                                           {}
    void clearNodes() override                                                      {}
    void requestGraphRebuild() override;
    void updateInputDevicesFromEdit() override;
    void deviceAboutToStart (double) override                                       {}

    Edit& edit;

private:
    juce::OwnedArray<InputDeviceInstance> waveInputs, midiInputs;

    void makeInstance (InputDevice&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditPlaybackContext)
};

} // namespace fervaline_engine
