/*
 * Builds the row around a new PathBoxComp, kept in pathBox and handed to setEditor() as the row's
 * editor.
 */
#include "PathBoxPropertyComp.h"

PathBoxPropertyComp::PathBoxPropertyComp (const juce::String& newTooltip, const fervaline_engine::SelectableList& newSelection,
                                          float width)
    : LabeledPropertyComp ("Loop Directories", newTooltip, newSelection, width)
{
    showLabel = true;
    setEditor (pathBox = new PathBoxComp());
}
