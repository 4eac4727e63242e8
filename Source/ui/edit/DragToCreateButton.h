#pragma once

#include "DragFocusKeeper.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A button of the item panel that makes something by being dragged onto a track: moved more
    than 2 pixels it starts a drag from the nearest drag container with the description its
    subclass gives (no picture follows the mouse: the targets draw what a drop would do);
    clicked without a drag it shows a bubble that says so.

    Made by the item panel. Message thread only.
*/
class DragToCreateButton  : public juce::Component,
                            public juce::TooltipClient
{
public:
    /** hint: the bubble's text for a click, translated by the caller. */
    DragToCreateButton (const juce::String& name, const juce::String& tooltip, const juce::String& hint);
    ~DragToCreateButton() override;

    /** How far the mouse must move before the drag starts (beyond this many pixels). */
    static constexpr int dragThreshold = 2;

    bool hasStartedDrag() const noexcept                { return dragStarted; }

    /** The plus sign the buttons draw over their icon: two bars of 3 x 20 crossing at the origin. */
    static juce::Path createPlusSign();

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override         { return juce::MouseCursor::DraggingHandCursor; }
    juce::String getTooltip() override                  { return tooltip; }

protected:
    /** What the drag carries; made afresh for each drag. */
    virtual juce::var createDragDescription() = 0;

    /** Whether a mouse this far from the press starts the drag (beyond dragThreshold by default). */
    virtual bool isFarEnoughToDrag (const juce::MouseEvent&) const;

    /** Called once a drag is about to start, before the container is asked. */
    virtual void dragStarting() {}

    /** The press ended: after a drag, or as a click (the default shows the hint bubble). */
    virtual void dragEnded() {}
    virtual void clickedWithoutDrag (const juce::MouseEvent&);

    const juce::String& getHint() const noexcept        { return hint; }

private:
    const juce::String tooltip, hint;
    bool dragStarted = false;
    DragFocusKeeper focusKeeper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragToCreateButton)
};
