#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A decoration (a badge, an overlay, a warning sign) that must not swallow the clicks and drags
    meant for the component beneath it: every mouse callback is handed to the parent, with the
    event in the parent's coordinates. Wheel events reach the parent by the toolkit's default.
    Without a parent the mouse is ignored.

    Owned by the component it decorates. Message thread only.
*/
class PassToParentComponent  : public juce::Component
{
public:
    PassToParentComponent() = default;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassToParentComponent)
};
