/*
 * Turns calls in component coordinates into direct calls on one component's mouse handlers,
 * bypassing any event queue. The press records modifiers, position and time, and later events read
 * that shared state, so a down must come before its drags and up. The click count is set ahead of
 * a press and falls back to 1 at the release.
 */
#include "MouseDriver.h"

#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

namespace fervaline_test
{

MouseDriver::MouseDriver (juce::Component& target, fervaline_engine::HeadlessApplicationServices* s)
    : component (target), services (s)
{
}

MouseDriver::~MouseDriver() = default;

juce::MouseEvent MouseDriver::makeEvent (juce::Point<float> position) const
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, heldModifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, juce::Time::getCurrentTime(),
                             mouseDownPosition, mouseDownTime, clicks, wasDragged);
}

void MouseDriver::down (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    // Keyboard modifiers alone still mean a left press: shift becomes shift plus left button,
    // while a right-button press stays as given.
    if (! modifiers.isAnyMouseButtonDown())
        modifiers = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);

    // The state must be complete before makeEvent reads it, and the services must report the
    // button before the handler runs.
    heldModifiers = modifiers;
    mouseDownPosition = position;
    mouseDownTime = juce::Time::getCurrentTime();
    wasDragged = false;

    if (services != nullptr)
        services->setMouseButtonDown (true);

    component.mouseDown (makeEvent (position));
}

void MouseDriver::drag (juce::Point<float> position)
{
    // Once true this stays true until the next down: from a press at (100, 10), a drag to (160,
    // 10) and back still counts as dragged.
    wasDragged = wasDragged || position != mouseDownPosition;
    component.mouseDrag (makeEvent (position));
}

void MouseDriver::up (juce::Point<float> position)
{
    // The toolkit's mouse-up carries the buttons that were held.
    const auto event = makeEvent (position);
    heldModifiers = heldModifiers.withoutMouseButtons();

    // The button is already up in the services when the handler runs, though its event still
    // carries it.
    if (services != nullptr)
        services->setMouseButtonDown (false);

    component.mouseUp (event);

    // A double click follows its mouseUp, and a press that was dragged gives none.
    if (! wasDragged && clicks > 1)
        component.mouseDoubleClick (event);

    clicks = 1;
}

void MouseDriver::click (juce::Point<float> position, juce::ModifierKeys modifiers, int numberOfClicks)
{
    // Replaces a count set through setNumberOfClicks; zero or less counts as one click.
    clicks = juce::jmax (1, numberOfClicks);
    down (position, modifiers);
    up (position);
}

void MouseDriver::dragFromTo (juce::Point<float> from, juce::Point<float> to, int steps, juce::ModifierKeys modifiers)
{
    down (from, modifiers);

    // Four steps from x = 0 to x = 100 drag to 25, 50, 75 and 100, so the last drag is already at
    // the target before up. Zero steps still make one drag.
    for (int i = 1; i <= juce::jmax (1, steps); ++i)
        drag (from + (to - from) * ((float) i / (float) juce::jmax (1, steps)));

    up (to);
}

void MouseDriver::move (juce::Point<float> position)     { component.mouseMove (makeEvent (position)); }
void MouseDriver::enter (juce::Point<float> position)    { component.mouseEnter (makeEvent (position)); }
void MouseDriver::exit (juce::Point<float> position)     { component.mouseExit (makeEvent (position)); }

void MouseDriver::wheel (juce::Point<float> position, float deltaX, float deltaY, juce::ModifierKeys modifiers)
{
    // The wheel's modifiers replace the held ones for this event alone, so a wheel step in
    // mid-drag doesn't lose the pressed button.
    const auto before = heldModifiers;
    heldModifiers = modifiers;

    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;

    component.mouseWheelMove (makeEvent (position), details);
    heldModifiers = before;
}

} // namespace fervaline_test
