#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

/** A note's name without octave, as the transpose and root-note menus show it: the sharp and the
    flat spelling joined by " / " when they differ ("C#/Db" as "C# / Db"), else the one name.
    Any note number, negative ones included, names its pitch class. */
juce::String getNoteNameSharpAndFlat (int midiNote);

/** The ways a note's name without octave is written: the sharp name and, when the flat one
    differs, the flat name and both joined by " / " ("C#", "Db", "C# / Db"). */
juce::StringArray getNoteNameSpellings (int midiNote);

/** The twelve key names from C, as getNoteNameSharpAndFlat writes them. */
juce::StringArray getKeyNames();

/** The note 60 + i of the first key i (C = 0) that the text spells exactly, in any of
    getNoteNameSpellings' forms ("F#", "Bb", "C# / Db"); 60 when it spells none. */
int getKeyIndexFromNoteName (const juce::String& noteName);

} // namespace fervaline_engine
