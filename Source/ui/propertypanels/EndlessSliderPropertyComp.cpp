/*
 * Builds a labelled row around an EndlessSlider, passing range, interval, rest value and units per
 * pixel on unchanged. The pointer is kept in slider as well as handed to setEditor, which gives
 * typed access later.
 */
#include "EndlessSliderPropertyComp.h"

EndlessSliderPropertyComp::EndlessSliderPropertyComp (const PropertyId& newId, const juce::String& newTooltip,
                                                      const fervaline_engine::SelectableList& newSelection,
                                                      double minimum, double maximum, double interval, double restValue,
                                                      double unitsPerPixel, bool incDecButtons)
    : LabeledPropertyComp (newId, newTooltip, newSelection, 4.0f)
{
    showLabel = true;
    setEditor (slider = new EndlessSlider (incDecButtons, minimum, maximum, interval, restValue, unitsPerPixel));
}
