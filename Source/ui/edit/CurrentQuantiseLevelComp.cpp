#include "CurrentQuantiseLevelComp.h"

CurrentQuantiseLevelComp::CurrentQuantiseLevelComp()
{
    setInterceptsMouseClicks (false, false);
}

CurrentQuantiseLevelComp::~CurrentQuantiseLevelComp() = default;

void CurrentQuantiseLevelComp::showForAMoment()
{
    showFor (showTimeMs);
}

void CurrentQuantiseLevelComp::showFor (int milliseconds)
{
    setVisible (true);
    startTimer (milliseconds);
}

void CurrentQuantiseLevelComp::hide()
{
    stopTimer();
    setVisible (false);
}

void CurrentQuantiseLevelComp::timerCallback()
{
    hide();
}
