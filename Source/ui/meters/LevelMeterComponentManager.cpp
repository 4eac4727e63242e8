/*
 * Keeps a list of registered meters and drives them all from one timer: the first addMeter starts
 * it, the last removeMeter stops it, and each tick calls updateLevels on the meters in list order.
 * The static operations look the manager up without creating it, so with no meters made they touch
 * just the process-wide state. That state, the playing flag and the replaceable clock, lives
 * outside the manager and therefore outlasts it.
 */
#include "LevelMeterComponentManager.h"
#include "LevelMeterComponent.h"

#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace
{
    // The process's play state lives apart from the manager, so that the transport can set it
    // before any meter (and so any manager) exists.
    bool globalPlaying = false;

    // Built on the first call and returned by reference, so setClockForTests can assign to it.
    // While it holds no function, now() falls back to the toolkit's counter.
    std::function<juce::uint32()>& getClock()
    {
        static std::function<juce::uint32()> clock;
        return clock;
    }
}

//==============================================================================
LevelMeterComponentManager::~LevelMeterComponentManager()
{
    stopTimer();
    clearSingletonInstance();
}

void LevelMeterComponentManager::refreshAllMeters()
{
    for (int i = 0; i < meters.size(); ++i)
        meters.getUnchecked (i)->updateLevels();
}

void LevelMeterComponentManager::setRefreshRate (int timesPerSecond)
{
    refreshRate = timesPerSecond;

    if (! meters.isEmpty())
        startRefreshing();
}

void LevelMeterComponentManager::startRefreshing()
{
    // Testing the rate first keeps zero out of the division. The interval is whole milliseconds,
    // rounded down: 30 per second gives 33 ms.
    if (refreshRate < 1)
        stopTimer();
    else
        startTimer (1000 / refreshRate);
}

void LevelMeterComponentManager::addMeter (LevelMeterComponent& meter)
{
    meters.add (&meter);

    // Started for the first meter alone, because starting a running timer again would restart its
    // countdown with each meter added.
    if (meters.size() == 1)
        startRefreshing();
}

void LevelMeterComponentManager::removeMeter (LevelMeterComponent& meter)
{
    meters.removeFirstMatchingValue (&meter);

    if (meters.isEmpty())
        stopTimer();
}

//==============================================================================
bool LevelMeterComponentManager::isPlaying() noexcept
{
    return globalPlaying;
}

void LevelMeterComponentManager::setPlaying (bool shouldBePlaying)
{
    if (globalPlaying == shouldBePlaying)
        return;

    globalPlaying = shouldBePlaying;

    // The flag is already stored here, so a meter that asks isPlaying() from its callback reads
    // the new state. Looping over a copy keeps the iteration steady if a callback adds or removes
    // meters.
    if (auto* manager = getInstanceWithoutCreating())
        for (auto* m : juce::Array<LevelMeterComponent*> (manager->meters))
            m->setIsPlaying (shouldBePlaying);
}

void LevelMeterComponentManager::setAllMeterModes (int mode)
{
    if (mode < 0 || mode > 2)
        return;

    if (auto* manager = getInstanceWithoutCreating())
    {
        for (auto* m : manager->meters)
        {
            if (auto* measurer = m->getMeasurer())
            {
                measurer->clear();
                measurer->setMode ((fervaline_engine::LevelMeasurer::Mode) mode);
            }

            m->updateLevels();
        }
    }

    fervaline_engine::SelectionManager::refreshAllSelectionManagers();
}

void LevelMeterComponentManager::resetAllOverloadIndicators()
{
    if (auto* manager = getInstanceWithoutCreating())
        for (auto* m : manager->meters)
            if (auto* measurer = m->getMeasurer())
                measurer->markClientsChanged();
}

//==============================================================================
juce::uint32 LevelMeterComponentManager::now()
{
    if (auto& clock = getClock())
        return clock();

    return juce::Time::getApproximateMillisecondCounter();
}

void LevelMeterComponentManager::setClockForTests (std::function<juce::uint32()> newClock)
{
    getClock() = std::move (newClock);
}
