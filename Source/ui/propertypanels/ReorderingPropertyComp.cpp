/*
 * Builds the labelled row and gives it a ReorderingComp as its editor, under a fixed key.
 */
#include "ReorderingPropertyComp.h"

ReorderingPropertyComp::ReorderingPropertyComp (const juce::String& newTooltip, const fervaline_engine::SelectableList& newSelection,
                                                float width)
    : LabeledPropertyComp ("Library Order", newTooltip, newSelection, width)
{
    showLabel = true;
    setEditor (list = new ReorderingComp());
}
