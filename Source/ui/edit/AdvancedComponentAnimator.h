#pragma once

#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    Slides and fades components (side panels, track rows, the main window's panels), and drives
    layouts that are not one component's bounds through a progress callback (the side-panel area,
    the mixer area, the Edit tab's controls area).

    The easing is the toolkit's component animator's (a start, a middle and an end speed, each
    edge moving by the eased share of its remaining distance); the toolkit's class has no callback
    tasks, hence this one. Each animated component has one task, found by the component: a second
    request retargets the task from where the component is now.

    Change listeners hear (asynchronously) when a task is added and when one ends. A component
    deleted while it moves drops its task without any further call; a callback task otherwise
    always ends with one call at 1.0.

    One per process (getInstance), deleted by the toolkit's final clean-up; tests make their own
    with a clock they move. Message thread only.
*/
class AdvancedComponentAnimator  : public juce::ChangeBroadcaster,
                                   public juce::Timer,
                                   public juce::DeletedAtShutdown
{
public:
    /** The millisecond counter the ticks read (the toolkit's by default). */
    using Clock = std::function<juce::uint32()>;

    explicit AdvancedComponentAnimator (Clock clock = {});
    ~AdvancedComponentAnimator() override;

    FERVALINE_DECLARE_SINGLETON (AdvancedComponentAnimator, fervaline_engine::SingletonPolicy::recreatable)

    /** Called with the component and the eased progress; false ends the task. */
    using ProgressCallback = std::function<bool (juce::Component*, float)>;

    static constexpr int tickIntervalMs = 20;

    //==============================================================================
    /** Moves the component to the bounds and the alpha over the time. With useProxy an image of
        the component moves in its place while the component itself is hidden. Speeds are the
        relative speeds at the start and the end (1 and 1: constant speed). */
    void animateComponent (juce::Component* component, juce::Rectangle<int> finalBounds, float finalAlpha,
                           int milliseconds, bool useProxy, double startSpeed, double endSpeed);

    /** Calls the callback with the eased progress on each tick instead of moving the component;
        the component only identifies the task (and keeps its bounds and alpha). */
    void animateWithCallback (juce::Component* component, ProgressCallback callback,
                              int milliseconds, double startSpeed, double endSpeed);

    /** Whether a task exists for the component. */
    bool isAnimating (juce::Component* component) const;

    /** When the component is showing: an image of it fades out over the time; either way the
        component is hidden at once. Nothing without a component. */
    void fadeOut (juce::Component* component, int milliseconds);

    /** Unless the component is already visible and opaque: it becomes visible at alpha 0 and
        fades in over the time. Nothing without a component. */
    void fadeIn (juce::Component* component, int milliseconds);

    //==============================================================================
    /** One step of every task, from the last to the first, with the time since the last step;
        the timer calls it every 20 ms, tests after moving their clock. */
    void timerCallback() override;

private:
    //==============================================================================
    class Task;

    juce::OwnedArray<Task> tasks;
    Clock clock;
    juce::uint32 lastTime = 0;

    Task* findTaskFor (juce::Component*) const;
    Task& getOrAddTaskFor (juce::Component&);
    void startTicksIfNeeded();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedComponentAnimator)
};
