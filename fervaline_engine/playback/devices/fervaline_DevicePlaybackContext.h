#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A playback context as the device manager drives it: the Edit playback context implements
    this and registers itself with DeviceManager::addContext while it can play.

    The device manager calls fillNextAudioBlock on the audio thread while it holds its context
    lock (so a context is never added or removed mid-block); everything else comes on the
    message thread, most of it under the same lock. Not owned by the device manager.
*/
class DevicePlaybackContext
{
public:
    virtual ~DevicePlaybackContext() = default;

    /** Audio thread: adds this context's output for the stream-time range into the outputs,
        which the device manager has cleared. Allocates nothing. */
    virtual void fillNextAudioBlock (juce::Range<double> streamTime, float* const* outputs,
                                     int numOutputChannels, int numSamples) = 0;

    /** Deletes the context's device instances (their graphs with them). */
    virtual void releaseDeviceList() = 0;

    /** Makes instances for the device manager's current devices. */
    virtual void rebuildDeviceList() = 0;

    /** Forgets that graphs were built, so that the next rebuild makes them afresh. */
    virtual void clearNodesCreatedFlag() = 0;

    /** Takes every graph out of the context's output instances. */
    virtual void clearNodes() = 0;

    /** Asks the context's Edit to rebuild its playback graph. */
    virtual void requestGraphRebuild() = 0;

    /** Lets the context's Edit take up the device manager's input devices again. */
    virtual void updateInputDevicesFromEdit() = 0;

    /** The device has (re)started and its stream time begins at the given time: the play head
        takes that stream time, ends a roll-in to the loop once past the loop start and goes
        back to the Edit's cursor. */
    virtual void deviceAboutToStart (double streamTime) = 0;
};

} // namespace fervaline_engine
