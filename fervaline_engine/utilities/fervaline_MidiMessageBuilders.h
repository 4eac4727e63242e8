#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

/*  Builders for the MIDI messages that a MIDI list with per-note expression turns into, and the
    engine's all-notes-off marker. Free functions, any thread; they never allocate (a marker is
    a one-byte message). Rounding is to the nearest integer, halves to even.
*/

/** A note-on; a velocity below 1/127 is raised to it, so a note-on never means a note-off. */
juce::MidiMessage makeNoteOn (int channel, int noteNumber, float velocity);

/** A note-off with that release velocity (0 … 1). */
juce::MidiMessage makeNoteOff (int channel, int noteNumber, float velocity);

/** A pitch wheel for a bend of value over a bend range in the same unit: -range gives 0, 0 gives
    8192, +range gives 16383. */
juce::MidiMessage makePitchWheel (int channel, float value, float range);

/** Channel pressure of round (value x 127), within 0 … 127. */
juce::MidiMessage makeChannelPressure (int channel, float value);

/** Controller 74 (timbre) of round (value x 127), within 0 … 127. */
juce::MidiMessage makeTimbre (int channel, float value);

/** The one-byte message 0xFD at a time: the playback graph's all-notes-off marker, which MIDI
    outputs turn into note-offs for the notes they have sounding. */
juce::MidiMessage makeMarkerMessage (double timeStamp);

/** True for the all-notes-off marker. */
bool isMarkerMessage (const juce::MidiMessage&) noexcept;

} // namespace fervaline_engine
