#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline
{

//==============================================================================
/**
    An animated interaction state: 0 normal, 1 hover, 2 pressed, worth 0, 0.5 and 1, each change
    fading from the value at that moment over 0.33 s. While a fade runs, one 40 ms timer shared
    by every InteractionTimer of the process repaints the registered components (made with the
    first one, gone with the last). Time comes from SuiteServices. Message thread only.
*/
class InteractionTimer
{
public:
    InteractionTimer();
    ~InteractionTimer();

    /** Repaints (or lays out again) the component on every tick of a fade. */
    void addComponent (juce::Component*, bool repaint = true, bool resize = false);
    void removeComponent (juce::Component*);

    float getValue() const;
    int getState() const noexcept       { return state; }
    void setState (int newState);
    bool isAnimating() const;

    static constexpr float fadeSeconds = 0.33f;
    static constexpr int tickMilliseconds = 40;

    /** The shared ticker. */
    class UpdateCaller  : private juce::Timer
    {
    public:
        UpdateCaller() = default;
        ~UpdateCaller() override        { stopTimer(); }

        void add (InteractionTimer*);
        void remove (InteractionTimer*);
        int getNumAnimating() const noexcept    { return timers.size(); }
        bool isTicking() const noexcept         { return isTimerRunning(); }
        /** One tick (the timer's). */
        void tick();

    private:
        juce::Array<InteractionTimer*> timers;
        void timerCallback() override   { tick(); }
    };

    UpdateCaller& getUpdateCaller() noexcept    { return *updateCaller; }

private:
    struct Entry { juce::Component::SafePointer<juce::Component> component; bool repaint, resize; };

    juce::uint32 startTime = 0;
    int previousState = 0, state = 0;
    float values[3] = { 0.0f, 0.5f, 1.0f };
    float startValue = 0.0f;
    float duration = fadeSeconds;
    juce::SharedResourcePointer<UpdateCaller> updateCaller;
    juce::Array<Entry> components;

    void updateComponents();
    float targetValue() const noexcept  { return values[juce::jlimit (0, 2, state)]; }

    JUCE_DECLARE_NON_COPYABLE (InteractionTimer)
};

} // namespace fervaline
