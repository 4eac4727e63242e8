#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The item panel's new-clip button: dragged more than 2 pixels it starts a new-clip drag (an
    empty NewClipDrag) from the nearest drag container, which a track's drop target turns into
    a clip or a marker; clicked without a drag it says so in a bubble.

    Made by the item panel. Message thread only.
*/
class NewClipGenerator  : public juce::Component,
                          public juce::TooltipClient
{
public:
    NewClipGenerator();
    ~NewClipGenerator() override;

    /** How far the mouse must move before the drag starts (beyond this many pixels). */
    static constexpr int dragThreshold = 2;

    bool hasStartedDrag() const noexcept                { return dragStarted; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override         { return juce::MouseCursor::DraggingHandCursor; }
    juce::String getTooltip() override;

private:
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewClipGenerator)
};
