#include "MuteSoloFlashTimer.h"
#include "MuteSoloFlasher.h"

MuteSoloFlashTimer::MuteSoloFlashTimer()
{
    instance = this;
    startTimer (periodMs);
}

MuteSoloFlashTimer::~MuteSoloFlashTimer()
{
    instance = nullptr;
}

MuteSoloFlashTimer& MuteSoloFlashTimer::getOrCreate()
{
    if (instance == nullptr)
        new MuteSoloFlashTimer();

    return *instance;
}

void MuteSoloFlashTimer::flip()
{
    phase = ! phase;

    // A flasher may go away while another one repaints: walk by index over the live list.
    for (int i = 0; i < flashers.size(); ++i)
        flashers.getUnchecked (i)->setFlashState (phase);
}
