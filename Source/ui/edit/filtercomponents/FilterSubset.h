#pragma once

#include "FilterType.h"

//==============================================================================
/**
    A folder of the plug-in chooser's tree; the root of a chooser is one too. The root holds, in
    order: the built-in types ("Fervaline Plugins"), for kind 0 the racks ("Plugin Racks"), then
    the folders and loose plug-ins of the known list's tree.

    Owns its sub-items; message thread only.
*/
class FilterSubset  : public juce::TreeViewItem
{
public:
    /** What a root is built from besides the known list's tree: read from the program by
        fromProgram, filled by hand in tests. */
    struct Sources
    {
        juce::StringArray rackPresetNames;        // the preset library's rack presets, in library order
        juce::StringArray rackTypeNames;          // the Edit's rack types, in list order
        juce::StringArray disabledKeys;           // library keys of the disabled plug-ins
        bool showAllPlugins = false;              // the user setting: disabled ones are offered too
        juce::Array<juce::PluginDescription> melodynePlugins;   // known plug-ins named with "Melodyne"

        static Sources fromProgram (fervaline_engine::Edit&);
    };

    /** A plain folder. */
    explicit FilterSubset (const juce::String& name);

    /** The root "Plugins" of a chooser of that kind (0 every type, 2 effects only). */
    FilterSubset (fervaline_engine::Edit&, const juce::KnownPluginList::PluginTree&, int kind);
    FilterSubset (const Sources&, const juce::KnownPluginList::PluginTree&, int kind);

    const juce::String name;

    /** Appends the built-in types in table order, numbered from 1 ("n_fvlnbuiltin"); without
        the Sampler when effectsOnly (the numbers close up behind it). */
    void addBuiltInTypes (bool effectsOnly);

    /** Appends the known list's tree: its folders as sub-folders (recursively), then its
        plug-ins, leaving out the hidden ones; a folder left with nothing is not added. */
    void addPluginTree (const juce::KnownPluginList::PluginTree&, const juce::StringArray& hiddenKeys);

    /** Depth first, each folder's sub-folders before its own types (the menus' order). */
    void collectTypes (juce::Array<FilterType*>&) const;

    /** The first type (in collectTypes order) whose unique name, or whose type string, is that
        text; null when none is. */
    FilterType* findTypeForUniqueName (const juce::String&) const;
    FilterType* findTypeForTypeString (const juce::String&) const;

    /** One line per item, folders as "name >" with their items indented by two spaces, types
        as "name [type, identifier]". For logs and tests. */
    juce::String describe() const;

    //==============================================================================
    bool mightContainSubItems() override                    { return true; }
    juce::String getUniqueName() const override             { return name; }
    int getItemWidth() const override                       { return -1; }
    int getItemHeight() const override                      { return 18; }
    bool canBeSelected() const override                     { return true; }
    std::unique_ptr<juce::Component> createItemComponent() override;

    //==============================================================================
    /** The known plug-ins the chooser hides: of two or more Melodyne plug-ins, those that are
        not VST3 when at least one is; none otherwise. */
    static juce::StringArray getHiddenMelodyneKeys (const juce::Array<juce::PluginDescription>&);

private:
    void describeInto (juce::String&, const juce::String& indent) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterSubset)
};

//==============================================================================
/** The number of items below an item, through every level. */
int countAllSubItems (juce::TreeViewItem&);

/** Removes the instruments from a known list's tree: sub-folders from the last to the first
    are pruned first and dropped when they hold no plug-ins of their own, then the instruments
    of the folder itself go. */
void removeInstrumentsFromTree (juce::KnownPluginList::PluginTree&);
