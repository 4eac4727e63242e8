#include "fervaline_NoteNames.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

juce::String getNoteNameSharpAndFlat (int midiNote)
{
    // The menus step up to two octaves either side of a root, so notes outside 0..127 occur.
    auto pitchClass = ((midiNote % 12) + 12) % 12;
    auto sharp = juce::MidiMessage::getMidiNoteName (60 + pitchClass, true, false, 3);
    auto flat = juce::MidiMessage::getMidiNoteName (60 + pitchClass, false, false, 3);

    return sharp == flat ? sharp : sharp + " / " + flat;
}

int getKeyIndexFromNoteName (const juce::String& noteName)
{
    for (int i = 0; i < 12; ++i)
        if (noteName == juce::MidiMessage::getMidiNoteName (60 + i, true, false, 3)
             || noteName == juce::MidiMessage::getMidiNoteName (60 + i, false, false, 3))
            return i;

    return -1;
}

} // namespace fervaline_engine
