#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The paths of a file drop (or of a command line handed over as one), sorted by what the
    window does with them. Relative paths are taken against the working folder; empty paths,
    directories and files that do not exist are left out.

    Message thread (reading an audio file's header to tell media apart).
*/
struct DroppedFiles
{
    explicit DroppedFiles (const juce::StringArray& paths);

    juce::Array<juce::File> archives;   // ".fvlnarch"
    juce::Array<juce::File> projects;   // ".fervaline"
    juce::Array<juce::File> edits;      // ".fervalineedit", ".fvlnedit"
    juce::Array<juce::File> presets;    // ".fvlnpreset"
    juce::Array<juce::File> racks;      // ".fvlnrack"
    juce::Array<juce::File> media;      // readable audio, or a MIDI file by its extension
    juce::Array<juce::File> scripts;    // ".fervalinescript"

    /** A file the program reads as audio (a sample rate above 0), or a MIDI file. */
    static bool isMedia (const juce::File&);

    /** The drop's path as a file, or none for an empty path. */
    static juce::File toFile (const juce::String& path);
};
