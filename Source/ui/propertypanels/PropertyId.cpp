#include "PropertyId.h"

#include <unordered_map>

namespace
{
    // A literal, not a juce::String: panels make PropertyIds of their own at static
    // initialisation, which may come before this file's.
    constexpr const char* menuMark = "<p>";
}

PropertyId::PropertyId (const char* t)
    : PropertyId (juce::String (t))
{
}

PropertyId::PropertyId (const juce::String& t)
    : text (t),
      hash ((juce::uint64) t.hashCode64()),
      endsWithP (t.endsWith (menuMark))
{
}

juce::String PropertyId::getDisplayText() const
{
    if (endsWithP)
        return juce::translate (text.replace (menuMark, {})) + menuMark;

    return juce::translate (text);
}

//==============================================================================
namespace
{
    // One entry per fixed key text; the empty key is for rows that are never asked a value.
    const char* const fixedKeyTexts[] =
    {
        "",
        "addlibraryproj",
        "addproj",
        "addSubFolder",
        "Close Project",
        "Colour",
        "Comp Group",
        "CPU Cores to Use",
        "Create Folder Containing",
        "Create Preset<p>",
        "Create Submix Containing",
        "Delete",
        "Delete Marked Region<p>",
        "Delete Project...",
        "Delete Template<p>",
        "deletefolder",
        "File",
        "Freeze Track",
        "Ghost Tracks<p>",
        "Grow",
        "Help",
        "Image",
        "info",
        "Insert into Tracks<p>",
        "Insert New Tracks<p>",
        "interBufferInfo",
        "Internal Buffer Multiplier",
        "Library Order",
        "Location",
        "Loop Directories",
        "Low Latency Buffer Size",
        "lowLatencyInfo",
        "Max Monitoring Latency",
        "Move Project...",
        "maxLatencyInfo",
        "Mute/Unmute",
        "Mute/Unmute All Plugins",
        "Name",
        "newproj",
        "Only Show Enabled Devices",
        "Open/Close",
        "PW",
        "Render Track<p>",
        "Reset Audio Settings",
        "Select All Clips in Track",
        "Shrink",
        "Sidechain Routing",
        "Solo",
        "Solo Isolate",
        "submixLabel",
        "Tags",
        "Template",
        "Track Destination",
        "Unfolder",
        "Use 64-bit Maths When Mixing Tracks (Uses More CPU)",
        "Use Realtime Priority Mode",
    };
}

const juce::StringArray& PropertyId::getFixedKeyTexts()
{
    static const juce::StringArray texts = []
    {
        juce::StringArray t (fixedKeyTexts, (int) std::size (fixedKeyTexts));
        jassert (findHashClashes (t).isEmpty());   // equal hashes must mean equal texts
        return t;
    }();

    return texts;
}

juce::StringArray PropertyId::findHashClashes (const juce::StringArray& texts)
{
    std::unordered_map<juce::uint64, juce::String> byHash;
    juce::StringArray clashes;

    for (auto& t : texts)
    {
        auto [it, isNew] = byHash.emplace (PropertyId (t).getHash(), t);

        if (! isNew && it->second != t)
            clashes.add (it->second + " | " + t);
    }

    return clashes;
}
