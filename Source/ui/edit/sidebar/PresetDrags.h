#pragma once

#include <juce_data_structures/juce_data_structures.h>

//==============================================================================
/*
    What a preset drag carries: a PRESET tree in a ReferenceCountedValueTree. Its kind is the
    type of its first child. The least the drop targets need until the preset library exists.
*/

enum class PresetKind
{
    track = 0,
    inputs = 1,
    plugins = 2
};

/** The PRESET tree a drag description carries, or an invalid tree. */
juce::ValueTree getPresetFromDrag (const juce::var& description);

/** Whether the drag carries a preset of the kind: track (a TRACK or OUTPUTDEVICES), inputs (an
    INPUTS list, or a TRACK with an input assignment) or plug-ins (a FILTER or RACKFILTER, or a
    TRACK with a FILTER). */
bool isPresetDragOfKind (const juce::var& description, PresetKind);
