#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    A mouse listener that calls one function whenever the mouse enters or leaves the component it
    listens to; other mouse events are ignored. Message thread only.
*/
class HoverWatcher  : public juce::MouseListener
{
public:
    explicit HoverWatcher (std::function<void()> onEnterOrExit);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (HoverWatcher)
};
