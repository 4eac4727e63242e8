#pragma once

#include "TaggedLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The user's presets: saved track set-ups, plug-in chains, racks and step-clip patterns, each a
    "PRESET" item (name, tags, description, builtIn) whose children are copies of model trees,
    plus the fifteen factory racks built into the program. Kept in "Presets.fvlnpresets" (the
    binary state-tree form) in the application-data folder and saved after every change.

    Loaded by a background job that adds the factory racks, imports once the presets older
    versions kept in the user settings, and drops duplicates. Every preset handed out for use is
    a copy with fresh IDs (createPresetTree).

    Shared through juce::SharedResourcePointer<PresetLibrary>; the application holds one for its
    whole run. Message thread only, except the static tree functions.
*/
class PresetLibrary  : public TaggedLibrary
{
public:
    /** The shared instance's library, in the application-data folder. */
    PresetLibrary();

    /** A library kept in another file, with the user-settings document given (tests). */
    PresetLibrary (const juce::File& libraryFile, std::unique_ptr<juce::XmlElement> userSettings);

    ~PresetLibrary() override;

    static constexpr const char* libraryFileName = "Presets.fvlnpresets";
    static constexpr const char* presetFileExtension = ".fvlnpreset";

    /** Larger library or preset files are refused (and kept) rather than read. */
    static constexpr juce::int64 maxFileBytes = (juce::int64) 64 * 1024 * 1024;

    //==============================================================================
    juce::File getLibraryFile() override        { return libraryFile; }
    bool isTagProperty (const juce::ValueTree&, const juce::Identifier&) override;
    bool isTaggedItem (const juce::ValueTree& parent, const juce::ValueTree& child) override;

    bool isLoaded() const noexcept              { return state.isValid(); }

    //==============================================================================
    /** Appends a "PRESET" (anything else is ignored), merges its tags and saves; false when it
        was not added or the save failed. */
    bool addPreset (juce::ValueTree preset);

    /** Removes the presets (by identity) and saves. */
    void removeItems (const juce::Array<juce::ValueTree>& presets);

    /** Names and tags the preset ("," between tags), lets the user edit the details and, on
        OK, strips and adds it when it has content. True when it was added. */
    bool saveNewPreset (const juce::String& name, const juce::String& tagsText, juce::ValueTree preset);

    /** The "Preset Details" dialog over the preset; on OK the details are written (applyDetails),
        the tags merged and the library saved. */
    bool editPresetDetails (juce::ValueTree preset);

    /** What the details dialog asks, and what the user typed; a replaceable question so that
        tests need no window. */
    struct Details
    {
        juce::String name, description, tags;
    };

    using DetailsQuestion = std::function<bool (Details&)>;
    void setDetailsQuestion (DetailsQuestion question)      { askForDetails = std::move (question); }

    /** Writes confirmed details: an empty name becomes "unamed", an empty description keeps the
        old one, the tags are split at ",". */
    static void applyDetails (juce::ValueTree& preset, const Details&);

    /** Replaces the preset's children by the source's (moved, in order). No save. */
    static void replacePresetContent (juce::ValueTree preset, juce::ValueTree source);

    //==============================================================================
    /** The preset's first "FILTER", else its first "RACKFILTER", else an invalid tree. */
    static juce::ValueTree getPresetContent (const juce::ValueTree& preset);

    /** The tree to build a plug-in from (a rack itself when rackAware, else the first plug-in
        found one or two levels down, else the content). */
    static juce::ValueTree findPluginTree (const juce::ValueTree& content, bool rackAware);

    /** Queries by plug-in kind (a plug-in type, a plug-in uid, or "rack") over the one-plug-in
        presets, from the last to the first. Menu item IDs are firstMenuItemID + the preset's
        index: above the preset menus' fixed commands and their preset-file range, however
        many presets there are. */
    int addPresetsToMenu (juce::PopupMenu&, const juce::String& kind, bool includeBuiltIn);

    static constexpr int firstMenuItemID = 1000000;
    static int getMenuItemIDFor (int index) noexcept            { return firstMenuItemID + index; }
    static bool isPresetMenuItem (int itemId) noexcept          { return itemId >= firstMenuItemID; }

    /** The preset's index for a menu item ID (-1 for an ID of no preset). */
    static int getIndexForMenuItem (int itemId) noexcept        { return isPresetMenuItem (itemId) ? itemId - firstMenuItemID : -1; }

    juce::ValueTree getPresetForMenuItem (const juce::String& kind, int itemId);
    int getNumPresets (const juce::String& kind);
    juce::String getPresetNameAt (const juce::String& kind, int index);
    juce::ValueTree getPresetAt (const juce::String& kind, int index);
    juce::ValueTree getPresetNamed (const juce::String& name);

    //==============================================================================
    /** Tells createPresetTree which rack IDs the target already uses, so that a new rack never
        takes one of them. */
    using RackIDInUse = std::function<bool (int rackID)>;

    /** A copy ready for use: fresh plug-in IDs ("project/item" text) with every connection
        following its plug-ins, racks renumbered (hexadecimal text, re-drawn while in use) with
        their rack plug-ins following, and "DATA" back to "__TEXT". Invalid for an invalid source. */
    static juce::ValueTree createPresetTree (const juce::ValueTree& source, const RackIDInUse& rackIDInUse = {});

    static void moveDataPropertiesToText (juce::ValueTree&);

    /** Keeps only what a preset may hold (tracks, plug-ins and their states, racks whole, output
        devices, sampler sounds, a clip right under the preset). */
    static void stripPreset (juce::ValueTree&);

    /** The binary state-tree form, written atomically; false (with an error line) on failure. */
    static bool writeTreeToFile (const juce::File&, const juce::ValueTree&);

    /** A tree in the binary form, read within bounds; invalid, with the reason, when the file is
        missing, too large or not such a tree. */
    static juce::ValueTree readTreeFromFile (const juce::File&, juce::String& error);

    //==============================================================================
    /** The load's steps on a tree read from the file (or an empty one): factory racks again,
        the user-settings presets once, duplicates and nested presets out. The names of presets
        that were dropped though the user may have had them (nested ones, edited factory racks)
        go to droppedNames. Any thread. */
    static juce::ValueTree prepareLoadedTree (juce::ValueTree fromFile, const juce::XmlElement* userSettings,
                                              juce::StringArray& droppedNames);

    /** The factory racks: resources whose names end with "fvlnrack", in name order. */
    static juce::StringArray getBuiltInRackNames();

    /** Removes every preset equivalent to an earlier one (the first stays). */
    static void removeDuplicatePresets (juce::ValueTree& presets);

private:
    //==============================================================================
    class LoadTask;

    void startLoading (std::unique_ptr<juce::XmlElement> userSettings);
    bool askWithAlertWindow (Details&);

    juce::File libraryFile;
    DetailsQuestion askForDetails;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibrary)
};
