#pragma once

#include "PresetLibrary.h"

namespace fervaline_engine
{
    class AudioFilter;
    class AudioTrack;
    class Edit;
    class Track;
}

//==============================================================================
/**
    Saving a track's inputs, outputs, plug-ins or the whole track as a preset (the "Save
    Preset" menu of a track), and what kind of content a preset holds.

    Static functions; message thread.
*/
class TrackPresets
{
public:
    /** The save menu's items. */
    enum MenuItem
    {
        trackInputsID = 500,
        trackOutputsID = 501,
        trackPluginsID = 502,
        wholeTrackID = 503
    };

    /** Adds "Track inputs", "Track outputs", "Track plugins", a separator and "Whole track". */
    static void addTrackPresetItems (juce::PopupMenu&);

    /** Saves the chosen part of the track through the library's details dialog; false when the
        id is none of the menu's or nothing was saved (an empty preset is reported). */
    static bool saveTrackPreset (PresetLibrary&, fervaline_engine::Track&, int menuItemID);

    /** The PRESET that saveTrackPreset offers, with its name prefix and tag; invalid (with a
        reason: "copy" or "empty") when there is nothing to save. */
    struct TrackPreset
    {
        juce::ValueTree preset;
        juce::String name, tag, failure;
    };

    static TrackPreset createTrackPreset (fervaline_engine::Track&, int menuItemID);

    /** A PRESET of copies of the plug-ins' states, in the list's order, named after them. */
    static TrackPreset createPluginsPreset (const juce::Array<fervaline_engine::AudioFilter*>&);

    /** Saves createPluginsPreset's preset through the library's details dialog. */
    static bool savePluginsAsPreset (PresetLibrary&, const juce::Array<fervaline_engine::AudioFilter*>&);

    /** A rack plug-in (type "rack") gets a copy of its rack type's graph from the Edit, and so
        do the rack plug-ins among its FILTER children. */
    static void embedRackTypes (fervaline_engine::Edit&, juce::ValueTree node);

    /** Applies a preset to the track. Mode 1 (replace items) with a TRACK preset takes its
        name, image, plug-ins (the preset's first, the track's volume and level meter kept at the
        end) and output; with a FILTER preset (modes 1 to 4) its children become plug-ins, the
        old ones cleared for mode 1 and the new ones put first for mode 3. Anything else changes
        nothing; an unreadable preset is reported in a bubble. */
    static void applyPreset (const juce::ValueTree& preset, fervaline_engine::AudioTrack&, int mode);

    //==============================================================================
    /** The tag a preset of that content gets: "Track", "Inputs", "Plugin", "Rack", "Outputs",
        or the type with blanks for "_". */
    static juce::String getPresetKindName (const juce::Identifier& type);

    /** What a preset holds, by the type of its first child. */
    enum ContentKind
    {
        track = 0, inputs, plugins, pluginState, outputs, input, device, clip, other
    };

    static ContentKind getPresetContentKind (const juce::ValueTree& preset);

private:
    TrackPresets() = delete;
};
