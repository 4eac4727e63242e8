#include "fervaline_ExternalControllerManager.h"

namespace fervaline_engine
{

JUCE_IMPLEMENT_SINGLETON (ExternalControllerManager)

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

} // namespace fervaline_engine
