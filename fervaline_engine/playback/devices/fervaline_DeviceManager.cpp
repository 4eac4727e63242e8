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
    auto* self = this;
    deviceManagerInstance.compare_exchange_strong (self, nullptr);
}

} // namespace fervaline_engine
