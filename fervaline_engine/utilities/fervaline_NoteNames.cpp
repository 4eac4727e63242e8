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

} // namespace fervaline_engine
