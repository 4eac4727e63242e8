/*
 * Gives an endless slider row two further ways to end the panel's gesture: a mouse-up and the loss
 * of keyboard focus.
 */
#include "CurveToolSliderPropertyComp.h"

CurveToolSliderPropertyComp::CurveToolSliderPropertyComp (const PropertyId& id, const juce::String& tooltip,
                                                          const fervaline_engine::SelectableList& selection,
                                                          double minimum, double maximum, double unitsPerPixel,
                                                          CurveToolGesture& g)
    : EndlessSliderPropertyComp (id, tooltip, selection, minimum, maximum, 0.001, 0.0, unitsPerPixel, true),
      gesture (g)
{
    // Listeners hear of a mouse-up after the slider itself, which sends the release first.
    getSlider().addMouseListener (this, false);
}

CurveToolSliderPropertyComp::~CurveToolSliderPropertyComp()
{
    getSlider().removeMouseListener (this);
}

void CurveToolSliderPropertyComp::mouseUp (const juce::MouseEvent&)
{
    // Does nothing if the gesture has already ended, since end() then finds no editor.
    gesture.end();
}

void CurveToolSliderPropertyComp::focusOfChildComponentChanged (FocusChangeType)
{
    // Passing true counts child components as well, so focus moving between the row and its slider
    // leaves the gesture running.
    if (! hasKeyboardFocus (true))
        gesture.end();
}
