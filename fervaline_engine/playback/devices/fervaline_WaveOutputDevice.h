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
    WaveOutputDevice (const juce::String& name, const juce::String& audioDeviceTypeName);
    ~WaveOutputDevice() override;

    bool isMidi() const override    { return false; }
    juce::String getDeviceID() const override;

private:
    const juce::String deviceTypeName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveOutputDevice)
};

} // namespace fervaline_engine
