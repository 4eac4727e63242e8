/*
 * Fades a value between interaction states and repaints the registered components while it moves.
 * setState freezes the value reached so far, restarts the clock and enrols the object with the
 * shared ticker. The ticker refreshes the components of each enrolled timer and drops a timer once
 * its fade time has passed. The value is computed from the clock on demand, so late ticks make a
 * fade coarser but not longer.
 */
#include "fervaline_InteractionTimer.h"

#include <effects/framework/fervaline_SuiteServices.h>

namespace fervaline
{

namespace
{
    juce::uint32 now()     { return SuiteServices::get().getMillisecondCounter(); }
}

InteractionTimer::InteractionTimer() = default;

InteractionTimer::~InteractionTimer()
{
    // The ticker holds raw pointers, so this object must leave its list before it goes.
    updateCaller->remove (this);
}

void InteractionTimer::addComponent (juce::Component* c, bool repaint, bool resize)
{
    components.add ({ c, repaint, resize });
}

void InteractionTimer::removeComponent (juce::Component* c)
{
    components.removeIf ([c] (const Entry& e) { return e.component.getComponent() == c; });
}

float InteractionTimer::getValue() const
{
    const auto target = targetValue();

    if (target == startValue)
        return target;

    // The unsigned difference stays right when the millisecond counter wraps. Halfway from normal
    // to hover, t is 0.5 and the value 0.25.
    const auto t = juce::jlimit (0.0f, 1.0f, (float) (now() - startTime) * 0.001f / duration);
    return startValue + t * (target - startValue);
}

void InteractionTimer::setState (int newState)
{
    if (newState == state)
        return;

    // Must come first: getValue still needs the old state and start time. Pressing at 0.25 then
    // fades from 0.25 to 1 without a jump.
    startValue = getValue();
    previousState = state;
    state = newState;
    startTime = now();
    updateCaller->add (this);
}

bool InteractionTimer::isAnimating() const
{
    return duration >= (float) (now() - startTime) * 0.001f;
}

void InteractionTimer::updateComponents()
{
    for (auto& e : components)
    {
        // A component deleted meanwhile reads as null here and is skipped.
        if (auto* c = e.component.getComponent())
        {
            if (e.resize)
                c->resized();

            if (e.repaint)
                c->repaint();
        }
    }
}

//==============================================================================
void InteractionTimer::UpdateCaller::add (InteractionTimer* t)
{
    timers.addIfNotAlreadyThere (t);
    startTimer (tickMilliseconds);
}

void InteractionTimer::UpdateCaller::remove (InteractionTimer* t)
{
    timers.removeFirstMatchingValue (t);

    if (timers.isEmpty())
        stopTimer();
}

void InteractionTimer::UpdateCaller::tick()
{
    // Runs backwards so that a removal does not shift the entries still to visit. Each timer
    // refreshes before its end is tested, so the last refresh shows the final value.
    for (int i = timers.size(); --i >= 0;)
    {
        auto* t = timers.getUnchecked (i);
        t->updateComponents();

        if (! t->isAnimating())
            timers.remove (i);
    }

    if (timers.isEmpty())
        stopTimer();
}

} // namespace fervaline
