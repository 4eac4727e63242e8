#pragma once

#include "fervaline_InputDevice.h"

namespace fervaline_engine
{

//==============================================================================
/**
    An audio input: a channel pair of the open audio device, or the wave input an audio track
    offers (its output, for another track to record). The device work adds the channels, the
    gain and the recording.

    Owned by the device manager or by its audio track; message thread.
*/
class WaveInputDevice  : public InputDevice
{
public:
    /** A sound-card input on one channel (right -1) or a pair, or (channels -1) a track's input. */
    WaveInputDevice (const juce::String& deviceID, const juce::String& name, DeviceType,
                     int leftChannel = -1, int rightChannel = -1);
    ~WaveInputDevice() override;

    bool isMidi() const override    { return false; }

    int getLeftChannel() const noexcept     { return leftChannel; }
    int getRightChannel() const noexcept    { return rightChannel; }

    /** Audio thread, from the device manager's callback: the block of the sound card's inputs
        that starts at the stream time. Its recording instances take it from here. */
    virtual void consumeNextAudioBlock (const float* const* inputs, int numInputChannels, int numSamples,
                                        double streamTime) noexcept;

private:
    const int leftChannel, rightChannel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveInputDevice)
};

} // namespace fervaline_engine
