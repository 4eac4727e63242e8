/*
 * Builds the keys that name property rows and turns them into the text shown on screen. A key
 * takes its hash and its menu flag from the text once, at construction, so comparing keys costs
 * one integer comparison and display only has to look at the flag. The fixed key texts live in a
 * plain constant table that becomes a string array on first request. In debug builds that first
 * request also runs the table through the clash search, because two texts with one hash would
 * count as the same key.
 */
#include "PropertyId.h"

#include <unordered_map>

namespace
{
    // A literal, not a juce::String: panels make PropertyIds of their own at static
    // initialisation, which may come before this file's.
    constexpr const char* menuMark = "<p>";
}

// Hands over to the string constructor, so a literal and a juce::String of the same text give
// equal keys. JUCE expects a string made from a plain char pointer to be ASCII and asserts
// otherwise in debug builds, so key texts passed this way must stay ASCII.
PropertyId::PropertyId (const char* t)
    : PropertyId (juce::String (t))
{
}

// The hash covers the whole text, menu mark included, so "Delete" and "Delete<p>" are two
// different keys. It is case-sensitive too: changing a letter in one place makes a different key.
// The cast only reinterprets the signed 64-bit result as unsigned, and no bits are lost.
PropertyId::PropertyId (const juce::String& t)
    : text (t),
      hash ((juce::uint64) t.hashCode64()),
      endsWithP (t.endsWith (menuMark))
{
}

juce::String PropertyId::getDisplayText() const
{
    // The mark is taken off before the lookup, so the translation table needs "Delete Template",
    // not "Delete Template<p>". That key gives the translation of "Delete Template" with "<p>" put
    // back at the end. The replace removes every "<p>" in the text, not just the last, so the mark
    // belongs only at the end of a key.
    if (endsWithP)
        return juce::translate (text.replace (menuMark, {})) + menuMark;

    // A text without an entry in the current translations comes back unchanged, so untranslated
    // keys show their English text.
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
        "addlibraryproj",
        "addproj",
        "addSubFolder",
        "Adjust Level Based on RMS",
        "Adjust Markers<p>",
        "Album",
        "Apply Edge Fade",
        "Apply X-Fade",
        "Artist",
        "Auto-Pitch",
        "Auto-Tempo",
        "Beat Points<p>",
        "Beats",
        "Change Pitch<p>",
        "Change Speed<p>",
        "Close Project",
        "Colour",
        "Comment",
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
        "Delete Marked Region<p>",
        "Delete Project...",
        "Delete Template<p>",
        "Delete",
        "deletefolder",
        "Dithering Enabled",
        "Drag X-Fade",
        "Edit",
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
        "Format",
        "fos",
        "fov",
        "Freeze Track",
        "Gain",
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
        "Move Project...",
        "Mute",
        "Mute/Unmute All Plugins",
        "Mute/Unmute",
        "Name",
        "newproj",
        "No Time-Stretching",
        "Normalise",
        "Offset",
        "Only Render Marked Region",
        "Only Render Selected Clips",
        "Only Render Selected Tracks",
        "Only Show Enabled Devices",
        "Open/Close",
        "Pan",
        "Pass Through Plugins",
        "Peak Level",
        "Pitch Info",
        "Pitch Offset",
        "Pitch",
        "Preparing Render",
        "PW",
        "Quality",
        "Remap on Tempo Change",
        "Remove Silence at Start/End",
        "Rename",
        "Render at 1x Play-Speed",
        "Render Automatically",
        "Render Clip",
        "Render Each Track to a Separate File",
        "Render Errors",
        "Render Thumbnail",
        "Render Track<p>",
        "Reset Audio Settings",
        "Reverse",
        "RMS Level",
        "Root Note",
        "Root Tempo",
        "Sample Rate",
        "Sample Size",
        "Select All Clips in Track",
        "Select Clips",
        "Set Edit Tempo",
        "Set Source File...",
        "Show Melodyne UI",
        "Shrink",
        "Sidechain Routing",
        "Solo Isolate",
        "Solo",
        "Speed Info",
        "Speed",
        "Split Clips",
        "Start",
        "Stereo",
        "Stretch Options",
        "Stretch",
        "submixLabel",
        "Tags",
        "Template",
        "Time Signature",
        "Title",
        "Track Destination",
        "Track number",
        "Tracks to Render",
        "Unfolder",
        "Use 64-bit Maths When Mixing Tracks (Uses More CPU)",
        "Use Realtime Priority Mode",
        "View Source Info",
        "Warp Info",
        "Warp Time",
        "WarpEditor",
        "Year",

        // Automation curves and LFOs.
        "Curve",
        "Displace Curve",
        "Scale Curve",
        "Only Displace/Scale the Marked Region",
        "Ramp from the start of the Marked Region",
        "Ramp from the end of the Marked Region",
        "Create Pattern Between the Marked Region<p>",
        "Simplify<p>",
        "Delete Points from Curve<p>",
        "Copy Marked Region to Clipboard",
        "Paste from Clipboard<p>",
        "Wave",
        "Sync",
        "Frequency",
        "Beat",
        "Intensity",
        "Phase",
        "Enabled",
        "Highlight Controlled Plugins",
        "Select Plugins",
        "Learn",

        // The insert panel.
        "Auto-Detect...",
        "inputProps",
        "outputProps",
        "Refresh Devices",
        "Return Device",
        "Send Device",
        "Time Adjust",
        "warning",

        // The tempo change panel.
        "BPM",
        "Copy Points to Clipboard",
        "Curvature",
        "Insert Tempo Change at Cursor",
        "Tap Tempo",
        "Time",

        // The time signature panel (and the key change panel's menu button).
        "Delete<p>",
        "Insert Time Signature at Cursor",
        "Triplets",

        // The key change panel.
        "Insert Key Change at Cursor",
        "Key",

        // The tempo curve panel shares the curve panel's keys.

        // The automation point panel (with the curve tools' keys above).
        "Label",
        "Parent curve",
        "Value",
    };
}

const juce::StringArray& PropertyId::getFixedKeyTexts()
{
    // Built on the first call and kept until the program ends. C++ makes initialisation of a local
    // static thread-safe, and callers at static initialisation can use it because the table it
    // reads holds only constant pointers to literals.
    static const juce::StringArray texts = []
    {
        juce::StringArray t (fixedKeyTexts, (int) std::size (fixedKeyTexts));
        // Runs once, inside the initialiser. The search gets the array as an argument and must not
        // call getFixedKeyTexts itself, as that would enter this initialisation again before it
        // has finished.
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
        // emplace leaves an existing entry alone, so the map keeps the first text seen for each
        // hash and later ones are compared with that one. Three different texts A, B and C sharing
        // a hash are reported as "A | B" and "A | C".
        auto [it, isNew] = byHash.emplace (PropertyId (t).getHash(), t);

        // A text listed twice finds itself in the map and is no clash, so duplicates in the list
        // do no harm.
        if (! isNew && it->second != t)
            clashes.add (it->second + " | " + t);
    }

    return clashes;
}
