#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A larger control that opens under the pointer when a small one is pressed, follows the rest of
    that press and goes when the button is released.

    The pressed control creates it with new on mouse-down and calls showAt; from then on the
    floating control hears the origin's mouse events as a listener. It deletes itself on the
    press's mouse-up, or within 100 ms once the origin is gone; the creator keeps only a weak
    reference (a SafePointer) to it.

    A drag starts once the pointer is more than 8 pixels from where drags are measured from, or
    the button has been held for more than 300 ms; every later drag hands the screen offset to
    dragBy. When placing the control moved its anchor more than 20 pixels from the press, the
    pointer is moved onto the anchor; after a plain click it is put back.

    Message thread only.
*/
class FloatingComponent  : public juce::Component,
                           private juce::Timer
{
public:
    FloatingComponent();
    ~FloatingComponent() override;

    /** Places the control inside the parent (normally the pressed control's top-level
        component) with its anchor under the press, shows it and starts following the press. */
    void showAt (const juce::MouseEvent& press, juce::Component& parent);

    //==============================================================================
    /** The drag has started: take the value the drag moves from. */
    virtual void startDrag() = 0;

    /** The pointer is this far (screen pixels) from where the drag is measured from. */
    virtual void dragBy (float dx, float dy) = 0;

    /** The point of the control that belongs under the pointer, in its own coordinates. */
    virtual juce::Point<float> getAnchorPoint() = 0;

    //==============================================================================
    bool hasDragStarted() const noexcept                        { return dragStarted; }
    juce::Component* getOriginComponent() const noexcept        { return originComponent.getComponent(); }
    juce::Point<float> getPressScreenPosition() const noexcept  { return pressScreenPosition; }
    juce::Point<float> getPointerAnchorPosition() const noexcept { return pointerAnchorPosition; }

    static constexpr float dragStartDistance = 8.0f;
    static constexpr int dragStartMilliseconds = 300;
    static constexpr float pointerWarpDistance = 20.0f;
    static constexpr float pointerReturnDistance = 10.0f;

    //==============================================================================
    /** Where the pointer is and how it is moved: the press's mouse source by default. */
    struct Pointer
    {
        virtual ~Pointer() = default;
        virtual juce::Point<float> getScreenPosition (const juce::MouseInputSource&) = 0;
        virtual void moveTo (juce::MouseInputSource&, juce::Point<float> screenPosition) = 0;
    };

    /** Replaces the pointer for every floating control while it lives (tests without a desktop). */
    struct ScopedPointerOverride
    {
        explicit ScopedPointerOverride (Pointer&);
        ~ScopedPointerOverride();

        Pointer* const previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedPointerOverride)
    };

    //==============================================================================
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;

protected:
    /** For paint: a control painted after every button was let go hides itself, so that a
        missed release never leaves it on screen. True when it did. */
    bool hideIfNoButtonIsHeld();

private:
    //==============================================================================
    juce::Component::SafePointer<juce::Component> originComponent;
    std::optional<juce::MouseInputSource> source;
    juce::Point<float> pressScreenPosition, pointerAnchorPosition;
    bool dragStarted = false;

    static Pointer& getPointer();
    static juce::Point<float> getScreenPositionOf (const juce::MouseEvent&);
    void timerCallback() override;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FloatingComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingComponent)
};
