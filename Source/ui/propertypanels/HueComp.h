#pragma once

#include "Refreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PropertyComp;

//==============================================================================
/**
    The editor of a colour row: a strip of hue swatches (9, or 10 when the first stands for no
    colour). Pressing or dragging over it sends the swatch's ARGB value as lower-case hex text
    to the row; the press and the release restart the undo timer, so one gesture is one step.

    Message thread only.
*/
class HueComp  : public juce::Component,
                 public Refreshable
{
public:
    HueComp (PropertyComp& row, bool withNoneSwatch);

    /** The colour of swatch i: transparent for the none swatch, else an opaque hue at 0.7 saturation. */
    juce::Colour getSwatchColour (int index) const;

    int getSelectedIndex() const noexcept           { return selectedIndex; }
    int getNumSwatches() const noexcept             { return numSwatches; }

    void refresh() override;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;

private:
    PropertyComp& row;
    int selectedIndex = 0;
    const int numSwatches;
    const bool hasNoneSwatch;

    void sendSwatchAt (int x);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HueComp)
};
