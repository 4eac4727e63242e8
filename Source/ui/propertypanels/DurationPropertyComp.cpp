/*
 * Builds a labelled row whose editor is a DurationComp, with a typed pointer kept beside the one
 * given to setEditor.
 */
#include "DurationPropertyComp.h"

DurationPropertyComp::DurationPropertyComp (fervaline_engine::Edit* edit, const PropertyId& newId, const juce::String& newTooltip,
                                            const fervaline_engine::SelectableList& newSelection, float width,
                                            bool isRelative, fervaline_engine::TimeDisplayFormat timeFormat)
    : LabeledPropertyComp (newId, newTooltip, newSelection, width)
{
    showLabel = true;

    // DurationComp takes the Edit by reference, so null must not reach it.
    if (edit != nullptr)
        setEditor (durationComp = new DurationComp (*edit, isRelative, timeFormat));
}
