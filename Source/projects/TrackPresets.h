#pragma once

#include "PresetLibrary.h"

namespace fervaline_engine
{
    class AudioFilter;
    class AudioTrack;
    class Edit;
    class RackFilterType;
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

    /** A PRESET of copies of the plug-ins' states, in the array's order, named after them. */
    static TrackPreset createPluginsPreset (const juce::Array<fervaline_engine::AudioFilter*>&);

    /** The PRESET of createPluginsPreset: the plug-ins sorted by their place in their chain,
        each state flushed and copied without automation curves, racks embedded. Invalid when
        the array is empty or starts with a null entry. */
    static juce::ValueTree createPluginsPresetTree (juce::Array<fervaline_engine::AudioFilter*>);

    /** A PRESET holding a copy of the rack type (createStateCopy); invalid for none. */
    static juce::ValueTree createPresetTreeForRack (fervaline_engine::RackFilterType*);

    /** Saves the rack type as a "Rack" preset of that name through the details dialog. */
    static bool saveRackAsPreset (PresetLibrary&, fervaline_engine::RackFilterType*, const juce::String& name);

    /** Saves createPluginsPreset's preset through the library's details dialog. */
    static bool savePluginsAsPreset (PresetLibrary&, const juce::Array<fervaline_engine::AudioFilter*>&);

    /** A rack plug-in (type "rack") gets a copy of its rack type's graph from the Edit, and so
        do the rack plug-ins among its FILTER children. */
    static void embedRackTypes (fervaline_engine::Edit&, juce::ValueTree node);

    /** Hands every RACKFILTER found in the tree (depth first) to the first Edit's rack list and
        then to the second's when given (a rack id already there is reused), and takes it out of
        the tree. */
    static void registerRackTypes (juce::ValueTree tree, fervaline_engine::Edit& first, fervaline_engine::Edit* second = nullptr);

    /** A TRACK holding one rack plug-in that plays a copy of the rack (embedded). */
    static juce::ValueTree wrapRackInTrack (const juce::ValueTree& rack);

    /** Tells PresetLibrary::createPresetTree which rack ids the Edit already uses. */
    static PresetLibrary::RackIDInUse rackIDsUsedBy (fervaline_engine::Edit&);

    /** A new rack type of the Edit made from the index-th rack preset of the library, with a
        fresh id; null when there is no such preset. */
    static juce::ReferenceCountedObjectPtr<fervaline_engine::RackFilterType> createRackTypeFromPreset (PresetLibrary&, int index,
                                                                                                       fervaline_engine::Edit&);

    /** Applies a preset to the track, whose frozen render is dropped first. Mode 1 (replace
        items) with a TRACK preset takes its name, image, input devices (by exact name),
        plug-ins (the preset's first, a volume and a level meter kept at the end; its racks
        become rack types of the Edit) and output; with a FILTER preset (modes 1 to 4) its
        children become plug-ins, the old ones cleared for mode 1 and the new ones put first
        for mode 3. Anything else changes nothing; an unreadable preset is reported in a bubble. */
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
    static void applyInputDevices (const juce::ValueTree& trackPreset, fervaline_engine::AudioTrack&);
    static void removeAutomationCurves (juce::ValueTree&);
    static juce::ValueTree copyPluginsIntoPreset (const juce::Array<fervaline_engine::AudioFilter*>&);

    TrackPresets() = delete;
};
