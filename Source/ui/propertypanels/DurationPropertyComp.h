#pragma once

#include "DurationComp.h"
#include "LabeledPropertyComp.h"

//==============================================================================
/** A labelled row showing a time of an Edit (DurationComp): a position, or with isRelative a
    length; the format is the time display the fields follow. Without an Edit it has no editor. */
class DurationPropertyComp  : public LabeledPropertyComp
{
public:
    DurationPropertyComp (fervaline_engine::Edit* edit, const PropertyId& id, const juce::String& tooltip,
                          const fervaline_engine::SelectableList& selection, float labelWidth,
                          bool isRelative, fervaline_engine::TimeDisplayFormat timeFormat);

    /** The time entry, or null without an Edit. */
    DurationComp* getDurationComp() const noexcept      { return durationComp; }

private:
    DurationComp* durationComp = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DurationPropertyComp)
};
