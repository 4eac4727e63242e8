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
        "Add to Library",
        "Adjust Markers<p>",
        "Apply Edge Fade",
        "Apply X-Fade",
        "Auto-Pitch",
        "Auto-Tempo",
        "Beat Points<p>",
        "Beats",
        "Change Pitch<p>",
        "Change Speed<p>",
        "Colour",
        "Comp Group",
        "Convert to MIDI clip",
        "Copy Fade to Automation",
        "copyWithinMarks",
        "CPU Cores to Use",
        "Create Comp",
        "Create Folder Containing",
        "Create Group Clip",
        "Create Preset<p>",
        "Create Submix Containing",
        "Delete",
        "Delete Marked Region<p>",
        "Delete Template<p>",
        "Drag X-Fade",
        "End",
        "Fade In",
        "Fade Out",
        "fic",
        "fil",
        "File",
        "fis",
        "fiv",
        "foc",
        "fol",
        "fos",
        "fov",
        "Freeze Track",
        "Gain",
        "Ghost Tracks<p>",
        "Grow",
        "Help",
        "Image",
        "info",
        "Insert into Tracks<p>",
        "Insert New Tracks<p>",
        "interBufferInfo",
        "Internal Buffer Multiplier",
        "Length",
        "Library Order",
        "Location",
        "Loop Directories",
        "Loop Start/End<p>",
        "Looping",
        "Low Latency Buffer Size",
        "lowLatencyInfo",
        "Max Monitoring Latency",
        "maxLatencyInfo",
        "Move Clip",
        "Mute",
        "Mute/Unmute",
        "Mute/Unmute All Plugins",
        "Name",
        "No Time-Stretching",
        "Offset",
        "Only Show Enabled Devices",
        "Open/Close",
        "Pan",
        "Pitch",
        "Pitch Info",
        "Pitch Offset",
        "PW",
        "Remap on Tempo Change",
        "Rename",
        "Render Clip",
        "Render Track<p>",
        "Reset Audio Settings",
        "Reverse",
        "Root Note",
        "Root Tempo",
        "Select All Clips in Track",
        "Select Clips",
        "Set Edit Tempo",
        "Set Source File...",
        "Show Melodyne UI",
        "Shrink",
        "Sidechain Routing",
        "Solo",
        "Solo Isolate",
        "Speed",
        "Speed Info",
        "Split Clips",
        "Start",
        "Stretch",
        "Stretch Options",
        "submixLabel",
        "Tags",
        "Template",
        "Time Signature",
        "Track Destination",
        "Unfolder",
        "Use 64-bit Maths When Mixing Tracks (Uses More CPU)",
        "Use Realtime Priority Mode",
        "View Source Info",
        "Warp Info",
        "Warp Time",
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
