#include "TimedFunctionCaller.h"

TimedFunctionCaller::TimedFunctionCaller (std::function<void()> f, juce::Component* watched)
    : function (std::move (f)), watchedComponent (watched)
{
    if (watched != nullptr)
        watched->addComponentListener (this);

    // A plain timer can fire early on a busy machine; the countdown waits the full time.
    startCountdown (delayMilliseconds);
}

TimedFunctionCaller::~TimedFunctionCaller()
{
    stopCountdown();

    if (auto* watched = watchedComponent.getComponent())
        watched->removeComponentListener (this);
}

void TimedFunctionCaller::countdownEnded()
{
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
