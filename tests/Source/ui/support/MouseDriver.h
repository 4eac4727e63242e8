#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class HeadlessApplicationServices; }

namespace fervaline_test
{

//==============================================================================
/**
    Plays a mouse gesture on one component through its own handlers (mouseDown, mouseDrag,
    mouseUp, mouseWheelMove, ...), with events made as the toolkit makes them: positions in the
    component's coordinates, the button held in the modifiers from down to up, the mouse-down
    position and time carried by every drag, and the click count. No window or display is needed.

    Given the headless services, the driver also holds their mouse button down between down and
    up, as the engine's drags and undo timer ask there.

    @code
    MouseDriver mouse (lane, &services);
    mouse.down ({ 100, 10 });
    mouse.drag ({ 160, 10 });
    mouse.up ({ 160, 10 });
    @endcode

    Message thread.
*/
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& target, fervaline_engine::HeadlessApplicationServices* services = nullptr);
    ~MouseDriver();

    /** Presses a button (left unless the modifiers name another) at the point. */
    void down (juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void drag (juce::Point<float> position);
    void up (juce::Point<float> position);

    /** down and up at one point; numberOfClicks 2 makes it the second click of a double-click. */
    void click (juce::Point<float> position, juce::ModifierKeys modifiers = {}, int numberOfClicks = 1);

    /** A drag from one point to another in the given number of equal steps, then up. */
    void dragFromTo (juce::Point<float> from, juce::Point<float> to, int steps = 4, juce::ModifierKeys modifiers = {});

    /** Makes the next press the n-th click of a multiple click (for a double-click that drags). */
    void setNumberOfClicks (int n)              { clicks = juce::jmax (1, n); }

    void move (juce::Point<float> position);
    void enter (juce::Point<float> position);
    void exit (juce::Point<float> position);

    /** One wheel step (deltas as the toolkit gives them, about 0.1 per notch). */
    void wheel (juce::Point<float> position, float deltaX, float deltaY, juce::ModifierKeys modifiers = {});

    /** The event the next handler call would get, for calls the driver does not make itself. */
    juce::MouseEvent makeEvent (juce::Point<float> position) const;

private:
    //==============================================================================
    juce::Component& component;
    fervaline_engine::HeadlessApplicationServices* services;
    juce::ModifierKeys heldModifiers;
    juce::Point<float> mouseDownPosition;
    juce::Time mouseDownTime;
    int clicks = 1;
    bool wasDragged = false;

    JUCE_DECLARE_NON_COPYABLE (MouseDriver)
};

} // namespace fervaline_test
