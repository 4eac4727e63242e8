#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    Calls a function once, two seconds after it was made, and deletes itself. When it watches a
    component that is deleted first, or the application shuts down first, it goes without calling.
    Callers make it with new and forget it; an empty function is never called.

    Message thread only.
*/
class TimedFunctionCaller  : private juce::DeletedAtShutdown,
                             private juce::Timer,
                             private juce::ComponentListener
{
public:
    explicit TimedFunctionCaller (std::function<void()> function, juce::Component* watched = nullptr);
    ~TimedFunctionCaller() override;

    static constexpr int delayMilliseconds = 2000;

private:
    std::function<void()> function;
    juce::Component::SafePointer<juce::Component> watchedComponent;

    void timerCallback() override;
    void componentBeingDeleted (juce::Component&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimedFunctionCaller)
};
