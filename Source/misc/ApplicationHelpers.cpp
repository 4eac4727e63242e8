/*
 * Holds independent helpers that keep no state of their own: icon lookup for plug-in formats,
 * conversion between tag lists and their stored text, XML storage of state trees, and a text
 * assignment that reports a change. The icon functions work in two steps, first name to kind and
 * then kind to drawable, so the name rules can be used without loading any graphics. Writing and
 * reading trees both hand the actual work to the engine and report failure through the return
 * value.
 */
#include "ApplicationHelpers.h"

#include "../ui/PredefinedGraphics.h"

#include <fervaline_engine/model/edit/fervaline_EditFileWriter.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

PluginFormatIcon getPluginFormatIconKind (const juce::String& formatName, FormatNameMatch match)
{
    struct Format { const char* name; PluginFormatIcon kind; bool byPrefix; };

    // VST3 before VST: a prefix match would give VST3 plug-ins the VST icon.
    static constexpr Format formats[] =
    {
        { "AudioUnit",          PluginFormatIcon::audioUnit, true },
        { "VST3",               PluginFormatIcon::vst3,      true },
        { "VST",                PluginFormatIcon::vst,       true },
        { "FervalineInternal",  PluginFormatIcon::internal,  false },
    };

    // The first matching row wins. "VST3 Shell" matches "VST3" by prefix; with exact matching it
    // fits no row and gets none.
    for (auto& f : formats)
        if (formatName == f.name || (f.byPrefix && match == FormatNameMatch::byPrefix && formatName.startsWith (f.name)))
            return f.kind;

    return PluginFormatIcon::none;
}

std::unique_ptr<juce::Drawable> getPluginFormatIcon (const juce::String& formatName, FormatNameMatch match)
{
    auto& graphics = PredefinedGraphics::getInstance();
    const juce::Drawable* icon = nullptr;

    switch (getPluginFormatIconKind (formatName, match))
    {
        case PluginFormatIcon::audioUnit:   icon = graphics.audioUnitIcon.get(); break;
        case PluginFormatIcon::vst3:        icon = graphics.vst3Icon.get(); break;
        case PluginFormatIcon::vst:         icon = graphics.vstIcon.get(); break;
        case PluginFormatIcon::internal:    icon = graphics.pluginFormatIcon.get(); break;
        case PluginFormatIcon::none:        break;
    }

    // The graphics object keeps its own drawable; the caller owns the copy and may change or
    // delete it freely.
    return icon != nullptr ? icon->createCopy() : nullptr;
}

//==============================================================================
juce::String joinTagList (const juce::StringArray& tags)
{
    juce::StringArray stored;

    // Trimming comes before the replacement; the other way round, outer blanks would turn into
    // underscores and stay in the tag.
    for (auto& tag : tags)
        if (auto trimmed = tag.trim(); trimmed.isNotEmpty())
            stored.add (trimmed.replaceCharacter (' ', '_'));

    return stored.joinIntoString ("|");
}

juce::StringArray splitTagList (const juce::String& storedList)
{
    juce::StringArray tags;
    // A "|" between double quotes does not split.
    tags.addTokens (storedList, "|", "\"");
    return tags;
}

juce::StringArray getTagsFromTree (const juce::ValueTree& tree)
{
    static const juce::Identifier tagsProperty ("tags");

    if (! tree.hasProperty (tagsProperty))
        return {};

    return splitTagList (tree[tagsProperty].toString());
}

//==============================================================================
bool writeValueTreeToXmlFile (const juce::File& file, const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return false;

    auto xml = tree.createXml();

    if (xml == nullptr)
        return false;

    // sizeInBytes counts the terminating null, which must not reach the file, hence the - 1. It
    // counts bytes and not characters, so text outside ASCII is written whole.
    const auto text = xml->toString();     // owns the bytes that utf8 points into
    auto utf8 = text.toUTF8();
    return fervaline_engine::EditFileWriter::writeAtomically (file, utf8.getAddress(), utf8.sizeInBytes() - 1).wasOk();
}

juce::ValueTree readValueTreeFromXmlFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return {};

    juce::String error;
    // The parser's error text is dropped here, so callers can't tell a missing file from one that
    // fails to parse.
    return fervaline_engine::OutsideXml::parseTree (bytes.getData(), bytes.getSize(), error);
}

bool setIfDifferent (juce::String& variable, const juce::String& newText)
{
    if (variable == newText)
        return false;

    variable = newText;
    return true;
}
