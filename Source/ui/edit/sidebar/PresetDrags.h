#pragma once

#include <juce_data_structures/juce_data_structures.h>

//==============================================================================
/*
    What a preset drag carries: a PRESET tree in a ReferenceCountedValueTree. Its kind is the
    type of its first child (the numbers of TrackPresets::ContentKind).
*/

enum class PresetKind
{
    track = 0,
    inputs = 1,
    plugins = 2,
    pluginState = 3,
    outputs = 4,
    input = 5,
    device = 6,
    clip = 7,
    other = 8
};

/** The PRESET tree a drag description carries, or an invalid tree. */
juce::ValueTree getPresetFromDrag (const juce::var& description);

/** Whether the drag carries a preset of the kind: track (a TRACK or OUTPUTDEVICES), inputs (an
    INPUTS list, or a TRACK with an input assignment), plug-ins (a FILTER or RACKFILTER, or a
    TRACK with a FILTER), a plug-in state (VSTDATA), outputs (an OUTPUTDEVICES, or anything with a
    DEVICE child), an input (an INPUT, or a TRACK with an input assignment) or a clip (a CLIP).
    Devices and other content are never a drag of a kind. */
bool isPresetDragOfKind (const juce::var& description, PresetKind);
