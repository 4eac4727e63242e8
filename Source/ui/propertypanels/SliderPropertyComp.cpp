/*
 * Puts a SliderComp into a labelled row as its editor and adds the drop highlight of the
 * automation target.
 */
#include "SliderPropertyComp.h"

SliderPropertyComp::SliderPropertyComp (fervaline_engine::Edit* edit, const PropertyId& newId, const juce::String& newTooltip,
                                        const fervaline_engine::SelectableList& newSelection, double minimum, double maximum,
                                        fervaline_engine::AutomatableParameter::Ptr parameter, double skew, float width)
    : LabeledPropertyComp (newId, newTooltip, newSelection, width),
      AutomationParameterDropTargetComp (std::move (parameter))
{
    // Keeps a typed pointer for getSlider() beside the one handed to the row.
    setEditor (slider = new SliderComp (minimum, maximum, edit, skew));
}

void SliderPropertyComp::paintOverChildren (juce::Graphics& g)
{
    LabeledPropertyComp::paintOverChildren (g);
    // Comes after the base class's painting so that the highlight lies on top.
    paintDropHighlight (g, *this);
}
