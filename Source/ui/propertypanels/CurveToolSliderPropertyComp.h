#pragma once

#include "CurveToolGesture.h"
#include "EndlessSliderPropertyComp.h"

//==============================================================================
/**
    An endless-slider row of the curve tools. Besides the values its slider sends, it ends the
    panel's gesture when a mouse button comes up over it or its slider, and when the keyboard
    focus leaves it, so that a drag whose "release" value never arrived still writes its values
    (CurveToolGesture).

    The gesture belongs to the panel class and outlives the row. Message thread only.
*/
class CurveToolSliderPropertyComp  : public EndlessSliderPropertyComp
{
public:
    CurveToolSliderPropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection,
                                 double minimum, double maximum, double unitsPerPixel, CurveToolGesture& gesture);
    ~CurveToolSliderPropertyComp() override;

    //==============================================================================
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void focusOfChildComponentChanged (FocusChangeType) override;

private:
    CurveToolGesture& gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveToolSliderPropertyComp)
};
