#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace fervaline_engine
{

//==============================================================================
/**
    Notices that the open audio device has stopped by itself (its JACK server went away, a card
    was pulled out): the toolkit then only tells the audio callback that the device stopped, on
    the driver's thread, and keeps the dead device as the current one. A device closed or
    replaced on purpose is not reported, nor one dead device twice.

    Owned by the engine's DeviceManager beside the toolkit's manager it watches. deviceStopped:
    any thread; the report: message thread.
*/
class AudioDeviceLossWatcher  : private juce::AsyncUpdater
{
public:
    using LossCallback = std::function<void (const juce::String& deviceName)>;

    AudioDeviceLossWatcher (juce::AudioDeviceManager&, LossCallback onDeviceLost);
    ~AudioDeviceLossWatcher() override;

    /** The audio callback was told that the device stopped. Any thread. */
    void deviceStopped();

private:
    //==============================================================================
    juce::AudioDeviceManager& manager;
    LossCallback onLost;
    juce::AudioIODevice* lastReported = nullptr;

    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceLossWatcher)
};

} // namespace fervaline_engine
