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
    WaveInputDevice (const juce::String& deviceID, const juce::String& name, DeviceType);
    ~WaveInputDevice() override;

    bool isMidi() const override    { return false; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveInputDevice)
};

} // namespace fervaline_engine
