/*
 * Turns mouse events on one watched component into a hover and its end. Each change of position
 * restarts the timer, which fires once; if the pointer is still on the component, justHovered is
 * set and mouseHovered called. The next move, button, wheel, enter or exit event reports the end
 * once, through endHover.
 */
#include "MouseHoverDetector.h"

MouseHoverDetector::MouseHoverDetector (int hoverTimeMilliseconds)
    : hoverTimeMs (hoverTimeMilliseconds)
{
}

MouseHoverDetector::~MouseHoverDetector()
{
    internal.stopTimer();
    // Cleared directly, because endHover would call a virtual whose override is already destroyed.
    justHovered = false;

    if (auto* c = sourceHolder.getComponent())
        c->removeMouseListener (&internal);
}

void MouseHoverDetector::setHoverComponent (juce::Component* c, bool wantsEventsForAllNestedChildren)
{
    // The raw pointer alone could match a new component at a deleted one's address, which still
    // needs the listener added.
    if (c == source && c == sourceHolder.getComponent())
        return;

    internal.stopTimer();

    if (auto* old = sourceHolder.getComponent())
        old->removeMouseListener (&internal);

    source = c;
    sourceHolder = c;

    if (c != nullptr)
        c->addMouseListener (&internal, wantsEventsForAllNestedChildren);
}

void MouseHoverDetector::endHover()
{
    if (justHovered)
    {
        justHovered = false;
        mouseMovedAfterHover();
    }
}

void MouseHoverDetector::interrupt()
{
    internal.stopTimer();
    endHover();
}

void MouseHoverDetector::HoverDetectorInternal::mouseMove (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (owner.source != nullptr ? owner.source : e.eventComponent).getPosition();

    if (position == lastMousePosition)
        return;

    lastMousePosition = position;

    if (owner.sourceHolder != nullptr)
        startTimer (owner.hoverTimeMs);

    owner.endHover();
}

void MouseHoverDetector::HoverDetectorInternal::timerCallback()
{
    stopTimer();
    auto* c = owner.sourceHolder.getComponent();

    if (c == nullptr)
        return;

    const auto position = c->getMouseXYRelative();

    // Covered by another component, the point is not really the watched one's.
    if (c->reallyContains (position, false))
    {
        owner.justHovered = true;
        owner.mouseHovered (position.x, position.y);
    }
}
