#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace RackEditorClasses
{

//==============================================================================
/**
    A pin's name shown beside it at once, on the window's top-level component: left of the point
    for an input pin, right of it for an output. It deletes itself (after a 100 ms fade) once
    the mouse is over another component than when it was made, checked every 50 ms.

    Made with new; owns itself. Message thread only.
*/
class RackTooltip  : public juce::Component,
                     private juce::Timer
{
public:
    /** (x, y) is in the owner's coordinates. */
    RackTooltip (juce::Component& owner, const juce::String& text, bool leftOfPoint, int x, int y);
    ~RackTooltip() override;

    /** Deletes the newest label of that owner, if any. */
    static void dismissTooltipFor (juce::Component*);

    /** The newest label of that owner, or null. */
    static RackTooltip* findTooltipFor (juce::Component*);

    static juce::Array<juce::WeakReference<RackTooltip>>& getAllTooltips();

    void paint (juce::Graphics&) override;

    static constexpr int checkIntervalMs = 50, fadeMs = 100, gap = 6;

    juce::Component::SafePointer<juce::Component> owner, componentUnderMouseAtStart;

private:
    void timerCallback() override;

    juce::Font font;
    juce::GlowEffect glow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RackTooltip)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackTooltip)
};

} // namespace RackEditorClasses
