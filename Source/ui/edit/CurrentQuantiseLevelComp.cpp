#include "CurrentQuantiseLevelComp.h"

CurrentQuantiseLevelComp::CurrentQuantiseLevelComp()
{
    setInterceptsMouseClicks (false, false);
}

CurrentQuantiseLevelComp::~CurrentQuantiseLevelComp() = default;

void CurrentQuantiseLevelComp::showForAMoment()
{
    setVisible (true);
    startTimer (showTimeMs);
}

void CurrentQuantiseLevelComp::timerCallback()
{
    stopTimer();
    setVisible (false);
}
