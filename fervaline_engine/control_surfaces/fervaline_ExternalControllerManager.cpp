#include "fervaline_ExternalControllerManager.h"
#include "../model/edit/fervaline_EditViewState.h"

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

    if (currentViewState != nullptr && &currentViewState->edit != e)
        currentViewState = nullptr;

    currentEdit = e;
}

void ExternalControllerManager::setCurrentViewState (EditViewState* v)
{
    JUCE_ASSERT_MESSAGE_THREAD
    currentViewState = v;
    currentEdit = v != nullptr ? &v->edit : nullptr;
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

void ExternalControllerManager::snapChanged (bool isSnapping)
{
    JUCE_ASSERT_MESSAGE_THREAD
    lastSnapState = isSnapping;
}

void ExternalControllerManager::loopChanged (bool isLooping)
{
    JUCE_ASSERT_MESSAGE_THREAD
    lastLoopState = isLooping;
}

void ExternalControllerManager::automationModeChanged (bool isReading, bool isWriting)
{
    JUCE_ASSERT_MESSAGE_THREAD
    lastAutomationRead = isReading;
    lastAutomationWrite = isWriting;
}

void ExternalControllerManager::editPositionChanged (Edit* e)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (e != nullptr)
        ++numEditPositionChanges;
}

void ExternalControllerManager::updateAllDevices()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++numDeviceUpdates;
}

void ExternalControllerManager::channelLevelChanged (int channel, float level)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // No surface shows levels yet.
    lastLevelChannel = channel;
    lastChannelLevel = level;
    ++numChannelLevelChanges;
}

void ExternalControllerManager::filterChanged (AudioFilter* f)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // No surface maps plug-ins yet.
    if (f != nullptr)
        ++numFilterChanges;
}

} // namespace fervaline_engine
