#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

//==============================================================================
/*
    Small helpers shared by the interface and the content libraries: plug-in format icons, the
    text form of tag lists, state trees kept as XML files and a change-detecting text assignment.
    Any thread unless a function says otherwise.
*/

/** The plug-in formats that have an icon of their own. */
enum class PluginFormatIcon
{
    none,
    audioUnit,
    vst3,
    vst,
    internal
};

/** How a format's name is matched: by its beginning (plug-in lists and tree rows, where
    "VST3 Shell" is a VST3), or exactly (the menus built from the plug-in library). */
enum class FormatNameMatch
{
    byPrefix,
    exact
};

/** Which icon a plug-in format's name gets: names starting "AudioUnit", "VST3" (tested before
    "VST", so that VST3 plug-ins get their own), "VST" (or exactly these with exact matching),
    or exactly "FervalineInternal" (the built-in plug-ins); none for any other name. */
PluginFormatIcon getPluginFormatIconKind (const juce::String& formatName, FormatNameMatch = FormatNameMatch::byPrefix);

/** A copy of the format's icon from the application's predefined graphics; null for a format
    without one. Message thread. */
std::unique_ptr<juce::Drawable> getPluginFormatIcon (const juce::String& formatName, FormatNameMatch = FormatNameMatch::byPrefix);

//==============================================================================
/** The stored form of a tag list: the tags trimmed, empty ones left out, blanks turned into
    "_", joined by "|" (" drum loop ", "", "kick" gives "drum_loop|kick"). */
juce::String joinTagList (const juce::StringArray& tags);

/** The tags of a stored list: split at "|" with the double quote as quote character;
    underscores stay. */
juce::StringArray splitTagList (const juce::String& storedList);

/** splitTagList of the tree's "tags" property (empty when it has none). */
juce::StringArray getTagsFromTree (const juce::ValueTree&);

//==============================================================================
/** Writes the tree as UTF-8 XML with a header and no DTD to a temporary file beside the target,
    which then replaces the target; the old file stays as it was when anything fails. Nothing is
    written for an invalid tree. True only when the replacement succeeded. */
bool writeValueTreeToXmlFile (const juce::File&, const juce::ValueTree&);

/** The file's document element as a state tree (read as outside XML); an invalid tree when the
    file is missing or not XML. */
juce::ValueTree readValueTreeFromXmlFile (const juce::File&);

/** Assigns the new text only when it differs (exact comparison); true when it assigned. */
bool setIfDifferent (juce::String& variable, const juce::String& newText);
