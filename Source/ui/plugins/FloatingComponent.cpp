/*
 * Shows a control under the pointer for the length of one mouse press. showAt places it and
 * listens to the pressed component, whose drag and release events then drive it. The object
 * deletes itself, on release or from the timer once the pressed component is gone, so it must be
 * made with new and not be used after that.
 */
#include "FloatingComponent.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

namespace
{
    struct MouseSourcePointer  : public FloatingComponent::Pointer
    {
        juce::Point<float> getScreenPosition (const juce::MouseInputSource& s) override    { return s.getScreenPosition(); }
        void moveTo (juce::MouseInputSource& s, juce::Point<float> p) override              { s.setScreenPosition (p); }
    };

    FloatingComponent::Pointer* pointerOverride = nullptr;
}

// Overrides nest: each restores the one before it, so they must end in reverse order. The pointer
// object must outlive its override.
FloatingComponent::ScopedPointerOverride::ScopedPointerOverride (Pointer& p)
    : previous (pointerOverride)
{
    pointerOverride = &p;
}

FloatingComponent::ScopedPointerOverride::~ScopedPointerOverride()
{
    pointerOverride = previous;
}

FloatingComponent::Pointer& FloatingComponent::getPointer()
{
    static MouseSourcePointer mouseSource;
    return pointerOverride != nullptr ? *pointerOverride : mouseSource;
}

juce::Point<float> FloatingComponent::getScreenPositionOf (const juce::MouseEvent& e)
{
    // The event's own position, not the source's: the source may already be further on.
    return e.eventComponent != nullptr ? e.eventComponent->localPointToGlobal (e.position) : e.position;
}

//==============================================================================
FloatingComponent::FloatingComponent()
{
    // The timer deletes an object without an origin, so showAt has to follow before the message
    // loop can deliver a tick.
    startTimer (100);
}

FloatingComponent::~FloatingComponent()
{
    if (auto* origin = originComponent.getComponent())
        origin->removeMouseListener (this);

    // Without a drag the pointer goes back to the press, undoing the warp in showAt, unless it is
    // already close enough.
    if (! dragStarted && source.has_value())
    {
        auto& pointer = getPointer();

        if (pointer.getScreenPosition (*source).getDistanceFrom (pressScreenPosition) > pointerReturnDistance)
            pointer.moveTo (*source, pressScreenPosition);
    }
}

void FloatingComponent::showAt (const juce::MouseEvent& press, juce::Component& parent)
{
    originComponent = press.eventComponent;
    source = press.source;
    pressScreenPosition = pointerAnchorPosition = getScreenPositionOf (press);

    const auto anchor = getAnchorPoint();
    parent.addChildComponent (this);

    const auto inParent = parent.getLocalPoint (nullptr, pressScreenPosition);
    // Clamping can pull the anchor off the press: in a parent 400 wide, a control 100 wide with
    // its anchor at 50, pressed at 390, wants x 340 but gets 300, which leaves the anchor at 350.
    setBounds (getLocalBounds().withPosition ((inParent - anchor).roundToInt())
                               .constrainedWithin (parent.getLocalBounds()));
    setVisible (true);

    const auto anchorOnScreen = localPointToGlobal (getAnchorPoint());

    if (anchorOnScreen.getDistanceFrom (pressScreenPosition) > pointerWarpDistance)
    {
        getPointer().moveTo (*source, anchorOnScreen);
        // Drags are measured from here, so the warp itself does not count as movement.
        pointerAnchorPosition = anchorOnScreen;
    }

    if (auto* origin = originComponent.getComponent())
        origin->addMouseListener (this, false);
}

//==============================================================================
void FloatingComponent::mouseDrag (const juce::MouseEvent& e)
{
    juce::Thread::yield();
    const auto offset = getScreenPositionOf (e) - pointerAnchorPosition;

    if (! dragStarted
         && (offset.getDistanceFromOrigin() > dragStartDistance
              || e.getLengthOfMousePress() > dragStartMilliseconds))
    {
        dragStarted = true;
        startDrag();
    }

    // Passes the whole offset since the anchor, not the step since the last event.
    if (dragStarted)
        dragBy (offset.x, offset.y);
}

void FloatingComponent::mouseUp (const juce::MouseEvent&)
{
    delete this;
}

void FloatingComponent::timerCallback()
{
    if (originComponent == nullptr)
        delete this;
}

bool FloatingComponent::hideIfNoButtonIsHeld()
{
    if (fervaline_engine::ApplicationServices::get().isMouseButtonDown())
        return false;

    // Not from inside paint: hiding repaints the parent.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->setVisible (false);
                                     });
    return true;
}
