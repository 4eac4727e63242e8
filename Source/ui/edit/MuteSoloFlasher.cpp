/*
 * Enrols each flasher with the shared clock, creating it if needed, and removes it on destruction
 * unless the clock has already gone.
 */
#include "MuteSoloFlasher.h"
#include "MuteSoloFlashTimer.h"

MuteSoloFlasher::MuteSoloFlasher()
{
    MuteSoloFlashTimer::getOrCreate().flashers.add (this);
}

MuteSoloFlasher::~MuteSoloFlasher()
{
    if (auto* timer = MuteSoloFlashTimer::getInstanceWithoutCreating())
        timer->flashers.removeFirstMatchingValue (this);
}

bool MuteSoloFlasher::getCurrentFlashState() noexcept
{
    auto* timer = MuteSoloFlashTimer::getInstanceWithoutCreating();
    return timer != nullptr && timer->getPhase();
}
