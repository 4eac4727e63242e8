#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Tells a subclass when the pointer has rested on a component for a while, and when it moves
    again after that. The rest counts only where the component really is under the pointer, not
    where another component covers it.

    Message thread only.
*/
class MouseHoverDetector
{
public:
    explicit MouseHoverDetector (int hoverTimeMilliseconds);
    virtual ~MouseHoverDetector();

    /** Watches another component (null for none). */
    void setHoverComponent (juce::Component*, bool wantsEventsForAllNestedChildren = false);
    juce::Component* getHoverComponent() const noexcept     { return source; }

    /** The pointer rested at this point of the component. */
    virtual void mouseHovered (int x, int y) = 0;

    /** The pointer moved (or a button or the wheel was used) after a rest. */
    virtual void mouseMovedAfterHover() = 0;

    bool hasJustHovered() const noexcept                    { return justHovered; }

private:
    //==============================================================================
    class HoverDetectorInternal  : public juce::MouseListener,
                                   public juce::Timer
    {
    public:
        explicit HoverDetectorInternal (MouseHoverDetector& o) : owner (o) {}

        void mouseMove (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override          { owner.interrupt(); }
        void mouseExit (const juce::MouseEvent&) override           { owner.interrupt(); }
        void mouseDown (const juce::MouseEvent&) override           { owner.interrupt(); }
        void mouseUp (const juce::MouseEvent&) override             { owner.interrupt(); }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override  { owner.interrupt(); }
        void timerCallback() override;

    private:
        MouseHoverDetector& owner;
        juce::Point<int> lastMousePosition { -1, -1 };
    };

    HoverDetectorInternal internal { *this };
    const int hoverTimeMs;
    juce::Component::SafePointer<juce::Component> sourceHolder;
    juce::Component* source = nullptr;
    bool justHovered = false;

    void interrupt();
    void endHover();

    JUCE_DECLARE_NON_COPYABLE (MouseHoverDetector)
};
