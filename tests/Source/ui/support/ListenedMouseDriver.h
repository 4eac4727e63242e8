#pragma once

#include "MouseDriver.h"

#include <functional>

namespace fervaline_test
{

//==============================================================================
/**
    A MouseDriver that also plays the toolkit's listener list: down, drag and up go, after the
    component, to the listener the function names at that moment (null for none), as a mouse
    listener that a handler added to the component (a floating control) hears them in a window.

    Message thread.
*/
class ListenedMouseDriver
{
public:
    ListenedMouseDriver (juce::Component& target, std::function<juce::MouseListener*()> findListener,
                         fervaline_engine::HeadlessApplicationServices* services = nullptr)
        : mouse (target, services), listener (std::move (findListener))
    {
    }

    void down (juce::Point<float> position, juce::ModifierKeys modifiers = {})
    {
        mouse.down (position, modifiers);

        if (auto* l = listener())
            l->mouseDown (mouse.makeEvent (position));
    }

    void drag (juce::Point<float> position)
    {
        mouse.drag (position);

        if (auto* l = listener())
            l->mouseDrag (mouse.makeEvent (position));
    }

    void up (juce::Point<float> position)
    {
        const auto event = mouse.makeEvent (position);
        mouse.up (position);

        if (auto* l = listener())
            l->mouseUp (event);
    }

    void click (juce::Point<float> position, juce::ModifierKeys modifiers = {})
    {
        down (position, modifiers);
        up (position);
    }

    /** For the gestures that reach no listener (the wheel). */
    MouseDriver& getDriver() noexcept       { return mouse; }

private:
    MouseDriver mouse;
    std::function<juce::MouseListener*()> listener;
};

} // namespace fervaline_test
