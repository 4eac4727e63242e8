#include "fervaline_AudioDeviceLossWatcher.h"

namespace fervaline_engine
{

AudioDeviceLossWatcher::AudioDeviceLossWatcher (juce::AudioDeviceManager& m, LossCallback callback)
    : manager (m), onLost (std::move (callback))
{
}

AudioDeviceLossWatcher::~AudioDeviceLossWatcher()
{
    cancelPendingUpdate();
}

void AudioDeviceLossWatcher::deviceStopped()
{
    triggerAsyncUpdate();
}

void AudioDeviceLossWatcher::handleAsyncUpdate()
{
    // Closed on purpose, there is no current device; replaced, the current one is open.
    auto* device = manager.getCurrentAudioDevice();

    if (device == nullptr || device->isOpen())
    {
        lastReported = nullptr;
        return;
    }

    if (device == lastReported)
        return;

    lastReported = device;

    if (onLost != nullptr)
        onLost (juce::String (device->getName()));   // a copy: the callback closes the device
}

} // namespace fervaline_engine
