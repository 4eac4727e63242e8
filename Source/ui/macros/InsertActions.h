#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The named actions with which a script builds up an Edit: a new track of a named kind, new
    clips of a named type on the selected tracks (or a marker), a plug-in by name into a track,
    and a preset's plug-ins into a track or into one plug-in. They take and give edit element
    objects; each failure leaves the Edit as it was and says so at most once, as a bubble.

    Message thread only.
*/
namespace InsertActions
{
    /** "audio", "folder" or "submix" after the active tab's selection, as one undo step. */
    juce::var insertTrack (const juce::String& kind);

    /** A clip of the type on each selected clip track (a marker for the marker types); the last
        one made. */
    juce::var insertClip (const juce::String& type);

    /** [track element, plug-in name, position, format name]: the built-in types come before the
        known external plug-ins, and the name must match exactly. */
    juce::var insertPlugin (const juce::var& arguments);

    /** [track element, preset element]: a copy of each of the preset's plug-ins appended to the
        track's chain (a lone plug-in tree counts as a preset of one). */
    void insertPluginPreset (const juce::var& arguments);

    /** [plug-in element, preset element]: the plug-in takes the state of the preset's tree. */
    void setPluginPreset (const juce::var& arguments);

    /** Plug-in elements (one or an array) of the current Edit saved as one preset, through the
        preset library's details dialog: "New preset added", or "No items to save". */
    void saveObjectsAsPreset (const juce::var& plugins);

    /** The shared preset library's preset of that name, as an element ("Unable to find preset"
        and an element of no tree when there is none). */
    juce::var getPresetFromLibrary (const juce::var& name);
}
