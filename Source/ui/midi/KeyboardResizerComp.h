#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KeyboardComp;

//==============================================================================
/**
    One of the two buttons above and below the pop-out keyboard's keys: dragging it rescales
    the keys (the edge away from the press stays put), a right click shows the octave menu. A
    plain click does nothing but, on the 2nd click and every 16th after, says how it is used.

    Owned by the MidiPopoutKeyboard. Message thread only.
*/
class KeyboardResizerComp  : public juce::Component,
                             public juce::TooltipClient
{
public:
    KeyboardResizerComp (bool isTop, KeyboardComp*);

    /** Counts a plain click (process-wide) and tells whether this one shows the warning. */
    static bool countClickAndCheckWarning();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    const bool isTop;
    KeyboardComp* keyboard;

    int toKeyboardY (int y) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardResizerComp)
};
