#include "PropertyId.h"

#include <unordered_map>

namespace
{
    const juce::String menuMark ("<p>");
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
        "Add ID3/Vorbis Info",
        "Add Render Options",
        "Add to Library",
        "Adjust Level Based on RMS",
        "Album",
        "Artist",
        "Colour",
        "Comment",
        "Comp Group",
        "CPU Cores to Use",
        "Create Folder Containing",
        "Create Preset<p>",
        "Create Submix Containing",
        "Delete",
        "Delete Marked Region<p>",
        "Delete Template<p>",
        "Dithering Enabled",
        "Edit",
        "File",
        "Format",
        "Freeze Track",
        "Genre",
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
        "maxLatencyInfo",
        "Mute/Unmute",
        "Mute/Unmute All Plugins",
        "Name",
        "Normalise",
        "Only Render Marked Region",
        "Only Render Selected Clips",
        "Only Render Selected Tracks",
        "Only Show Enabled Devices",
        "Open/Close",
        "Pass Through Plugins",
        "Peak Level",
        "Preparing Render",
        "PW",
        "Quality",
        "Remove Silence at Start/End",
        "Render at 1x Play-Speed",
        "Render Automatically",
        "Render Each Track to a Separate File",
        "Render Errors",
        "Render Thumbnail",
        "Render Track<p>",
        "Reset Audio Settings",
        "Reverse",
        "RMS Level",
        "Sample Rate",
        "Sample Size",
        "Select All Clips in Track",
        "Shrink",
        "Sidechain Routing",
        "Solo",
        "Solo Isolate",
        "Stereo",
        "submixLabel",
        "Tags",
        "Template",
        "Title",
        "Track Destination",
        "Track number",
        "Tracks to Render",
        "Unfolder",
        "Use 64-bit Maths When Mixing Tracks (Uses More CPU)",
        "Use Realtime Priority Mode",
        "Year",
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
