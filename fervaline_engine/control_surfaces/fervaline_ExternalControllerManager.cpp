#include "fervaline_ExternalControllerManager.h"

namespace fervaline_engine
{

ExternalControllerManager::ExternalControllerManager() = default;

ExternalControllerManager::~ExternalControllerManager()
{
    clearSingletonInstance();
}

void ExternalControllerManager::setCurrentEdit (Edit* e)
{
    JUCE_ASSERT_MESSAGE_THREAD
    currentEdit = e;
}

void ExternalControllerManager::sendSoloAndMuteStates()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++numRefreshes;
}

void ExternalControllerManager::punchOnOffChanged (bool isPunching)
{
    JUCE_ASSERT_MESSAGE_THREAD
    lastPunchState = isPunching;
}

void ExternalControllerManager::clickChanged (bool isClickOn)
{
    JUCE_ASSERT_MESSAGE_THREAD
    lastClickState = isClickOn;
}

void ExternalControllerManager::updateAllDevices()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++numDeviceUpdates;
}

void ExternalControllerManager::filterChanged (AudioFilter* f)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // No surface maps plug-ins yet.
    if (f != nullptr)
        ++numFilterChanges;
}

} // namespace fervaline_engine
