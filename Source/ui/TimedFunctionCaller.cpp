#include "TimedFunctionCaller.h"

TimedFunctionCaller::TimedFunctionCaller (std::function<void()> f, juce::Component* watched)
    : function (std::move (f)), watchedComponent (watched)
{
    if (watched != nullptr)
        watched->addComponentListener (this);

    startTimer (delayMilliseconds);
}

TimedFunctionCaller::~TimedFunctionCaller()
{
    stopTimer();

    if (auto* watched = watchedComponent.getComponent())
        watched->removeComponentListener (this);
}

void TimedFunctionCaller::timerCallback()
{
    stopTimer();
    auto f = std::move (function);
    delete this;

    if (f != nullptr)
        f();
}

void TimedFunctionCaller::componentBeingDeleted (juce::Component& c)
{
    c.removeComponentListener (this);
    delete this;
}
