#include "fervaline_DeviceManager.h"

namespace fervaline_engine
{

namespace
{
    std::atomic<DeviceManager*> deviceManagerInstance { nullptr };
    juce::CriticalSection deviceManagerCreationLock;
    bool deviceManagerBeingCreated = false, deviceManagerCreatedOnce = false;
}

DeviceManager* DeviceManager::getInstance()
{
    if (auto* d = deviceManagerInstance.load (std::memory_order_acquire))
        return d;

    const juce::ScopedLock sl (deviceManagerCreationLock);

    if (auto* d = deviceManagerInstance.load (std::memory_order_acquire))
        return d;

    if (deviceManagerBeingCreated || deviceManagerCreatedOnce)
        return nullptr;

    deviceManagerCreatedOnce = true;
    deviceManagerBeingCreated = true;
    auto* d = new DeviceManager();
    deviceManagerBeingCreated = false;
    deviceManagerInstance.store (d, std::memory_order_release);
    return d;
}

DeviceManager* DeviceManager::getInstanceWithoutCreating() noexcept
{
    return deviceManagerInstance.load (std::memory_order_acquire);
}

void DeviceManager::deleteInstance()
{
    const juce::ScopedLock sl (deviceManagerCreationLock);
    delete deviceManagerInstance.exchange (nullptr);
}

DeviceManager::DeviceManager() = default;

DeviceManager::~DeviceManager()
{
    clearAllDevices();

    auto* self = this;
    deviceManagerInstance.compare_exchange_strong (self, nullptr);
}

//==============================================================================
juce::String DeviceManager::getDefaultAudioOutputName (bool withBrackets)
{
    juce::String name ("Default audio output");
    return withBrackets ? "(" + name + ")" : name;
}

juce::String DeviceManager::getDefaultMidiOutputName (bool withBrackets)
{
    juce::String name ("Default MIDI output");
    return withBrackets ? "(" + name + ")" : name;
}

OutputDevice* DeviceManager::findOutputDeviceWithName (const juce::String& name) const
{
    if (name == getDefaultAudioOutputName (false))
        return getDefaultWaveOutputDevice();

    if (name == getDefaultMidiOutputName (false))
        return getDefaultMidiOutputDevice();

    for (auto* d : waveOutputs)
        if (d->getName() == name)
            return d;

    for (auto* d : midiOutputs)
        if (d->getName() == name)
            return d;

    return nullptr;
}

OutputDevice* DeviceManager::findOutputDeviceForID (const juce::String& id) const
{
    for (auto* d : waveOutputs)
        if (d->getDeviceID() == id)
            return d;

    for (auto* d : midiOutputs)
        if (d->getDeviceID() == id)
            return d;

    return nullptr;
}

WaveOutputDevice* DeviceManager::addWaveOutputDevice (std::unique_ptr<WaveOutputDevice> d)  { return waveOutputs.add (d.release()); }
MidiOutputDevice* DeviceManager::addMidiOutputDevice (std::unique_ptr<MidiOutputDevice> d)  { return midiOutputs.add (d.release()); }
WaveInputDevice* DeviceManager::addWaveInputDevice (std::unique_ptr<WaveInputDevice> d)     { return waveInputs.add (d.release()); }
MidiInputDevice* DeviceManager::addMidiInputDevice (std::unique_ptr<MidiInputDevice> d)     { return midiInputs.add (d.release()); }

void DeviceManager::clearAllDevices()
{
    waveOutputs.clear();
    midiOutputs.clear();
    waveInputs.clear();
    midiInputs.clear();
    defaultWaveOutputIndex = 0;
    defaultMidiOutputIndex = 0;
}

} // namespace fervaline_engine
