#pragma once

#include "NumberComp.h"

//==============================================================================
/**
    The spring-loaded "drag" control of an endless-slider row: the value is the horizontal
    distance dragged, in pixels times the units per pixel, limited to the range and sent while
    dragging; the release sends it once more in the release form, and the control springs back
    to its rest value, which it shows between drags and never sends. The wheel does nothing.

    Lives in its row (the parent). Message thread only.
*/
class EndlessSlider  : public NumberComp
{
public:
    EndlessSlider (bool incDecButtons, double minimum, double maximum, double interval,
                   double restValue, double unitsPerPixel);

    double getRestValue() const noexcept                    { return restValue; }

    void refresh() override;

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;

private:
    const double restValue, unitsPerPixel;

    // What the drag has reached: a row whose value reads empty resets the box after each send,
    // and the release must still carry the drag's distance.
    double draggedValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EndlessSlider)
};
