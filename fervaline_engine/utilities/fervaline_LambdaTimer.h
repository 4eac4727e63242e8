#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace fervaline_engine
{

//==============================================================================
/**
    A timer that calls a stored function: set onTimer, then start and stop it like any timer.

    Owned by whoever needs the ticks. Message thread only.
*/
class LambdaTimer  : public juce::Timer
{
public:
    LambdaTimer() = default;
    explicit LambdaTimer (std::function<void()> f)  : onTimer (std::move (f)) {}
    ~LambdaTimer() override;

    /** Called on each tick when set. */
    std::function<void()> onTimer;

    void timerCallback() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaTimer)
};

} // namespace fervaline_engine
