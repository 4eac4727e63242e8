#include "fervaline_ExternalControllerManager.h"
#include "../model/edit/fervaline_EditViewState.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/tracks/fervaline_AudioTrack.h"
#include "../model/tracks/fervaline_FolderTrack.h"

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

//==============================================================================
int ExternalControllerManager::getChannelForTrackIndex (int trackIndex) const
{
    if (currentEdit == nullptr)
        return -1;

    int channel = 0, index = 0;
    int result = -1;

    currentEdit->forEachTrack ([&] (Track& t)
    {
        const bool onSurface = (dynamic_cast<AudioTrack*> (&t) != nullptr || dynamic_cast<FolderTrack*> (&t) != nullptr)
                                 && ! t.isHidden();

        if (index++ == trackIndex)
        {
            result = onSurface ? channel : -1;
            return false;
        }

        if (onSurface)
            ++channel;

        return true;
    });

    return result;
}

} // namespace fervaline_engine
