#pragma once

#include "fervaline_OutputDevice.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A wave output of the open audio device. Its id joins its name with the name of the audio
    device type it was made for.

    Owned by the device manager; message thread.
*/
class WaveOutputDevice  : public OutputDevice
{
public:
    /** A mono output (right -1) or a pair of the sound card's channels. */
    WaveOutputDevice (const juce::String& name, const juce::String& audioDeviceTypeName,
                      int leftChannel = -1, int rightChannel = -1);
    ~WaveOutputDevice() override;

    bool isMidi() const override    { return false; }
    juce::String getDeviceID() const override;

    int getLeftChannel() const noexcept     { return leftChannel; }
    int getRightChannel() const noexcept    { return rightChannel; }

private:
    const juce::String deviceTypeName;
    const int leftChannel, rightChannel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveOutputDevice)
};

} // namespace fervaline_engine
