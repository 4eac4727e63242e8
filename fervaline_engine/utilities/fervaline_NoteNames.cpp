/*
 * Spells pitch classes with JUCE's sharp and flat note names, and finds the key for a spelling by
 * trying the twelve keys from C upwards.
 */
#include "fervaline_NoteNames.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

juce::String getNoteNameSharpAndFlat (int midiNote)
{
    // The menus step up to two octaves either side of a root, so notes outside 0..127 occur.
    auto pitchClass = ((midiNote % 12) + 12) % 12;
    // The remainder of a negative number is negative in C++, so -1 becomes -1, then 11, which
    // names B. The first flag picks sharps or flats and the second leaves the octave out.
    auto sharp = juce::MidiMessage::getMidiNoteName (60 + pitchClass, true, false, 3);
    auto flat = juce::MidiMessage::getMidiNoteName (60 + pitchClass, false, false, 3);

    return sharp == flat ? sharp : sharp + " / " + flat;
}

juce::StringArray getNoteNameSpellings (int midiNote)
{
    auto pitchClass = ((midiNote % 12) + 12) % 12;
    auto sharp = juce::MidiMessage::getMidiNoteName (60 + pitchClass, true, false, 3);
    auto flat = juce::MidiMessage::getMidiNoteName (60 + pitchClass, false, false, 3);

    if (sharp == flat)
        return { sharp };

    return { sharp, flat, sharp + " / " + flat };
}

juce::StringArray getKeyNames()
{
    juce::StringArray names;

    for (int note = 60; note < 72; ++note)
        names.add (getNoteNameSharpAndFlat (note));

    return names;
}

int getKeyIndexFromNoteName (const juce::String& noteName)
{
    // The comparison is of whole strings and respects case: "Db" gives 61, but "db" falls through
    // to 60, the same result as for C.
    for (int i = 0; i < 12; ++i)
        if (getNoteNameSpellings (60 + i).contains (noteName))
            return 60 + i;

    return 60;
}

} // namespace fervaline_engine
