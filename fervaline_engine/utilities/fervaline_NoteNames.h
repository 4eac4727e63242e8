#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

/** A note's name without octave, as the transpose and root-note menus show it: the sharp and the
    flat spelling joined by " / " when they differ ("C#/Db" as "C# / Db"), else the one name.
    Any note number, negative ones included, names its pitch class. */
juce::String getNoteNameSharpAndFlat (int midiNote);

/** The pitch class (0 for C .. 11 for B) whose name without octave, in sharp or flat spelling,
    is the text ("F#", "Bb"); -1 when none is. */
int getKeyIndexFromNoteName (const juce::String& noteName);

} // namespace fervaline_engine
