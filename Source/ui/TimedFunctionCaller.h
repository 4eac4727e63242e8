#pragma once

#include <fervaline_engine/utilities/fervaline_CountdownTimer.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    Calls a function once, no sooner than two seconds after it was made, and deletes itself. When
    it watches a component that is deleted first, or the application shuts down first, it goes
    without calling. Callers make it with new and forget it; an empty function is never called.

    Message thread only.
*/
class TimedFunctionCaller  : private juce::DeletedAtShutdown,
                             private fervaline_engine::CountdownTimer,
                             private juce::ComponentListener
{
public:
    explicit TimedFunctionCaller (std::function<void()> function, juce::Component* watched = nullptr);
    ~TimedFunctionCaller() override;

    static constexpr int delayMilliseconds = 2000;

private:
    std::function<void()> function;
    juce::Component::SafePointer<juce::Component> watchedComponent;

    void countdownEnded() override;
    void componentBeingDeleted (juce::Component&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimedFunctionCaller)
};
