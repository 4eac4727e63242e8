#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <cstdint>

namespace fervaline_engine
{

//==============================================================================
/**
    Moves the notes of a block's MIDI by whole semitones, as the plug-ins that transpose MIDI do.
    Each sounding note keeps the shift it started with, so that its note-off and aftertouch
    follow it however the shift moved meanwhile; a note pushed out of 0..127 is dropped with its
    note-off and aftertouch instead of wrapping onto another key. The all-notes-off marker
    forgets every sounding note. Other messages pass unchanged and in order.

    Owned by its plug-in. transpose and reset run on the audio thread and never allocate: the
    room for a block's kept messages is made at construction.
*/
class MidiNoteTransposer
{
public:
    MidiNoteTransposer();

    /** Forgets every sounding note. */
    void reset() noexcept;

    /** Transposes the block in place; new notes move by the shift. */
    void transpose (juce::Array<juce::MidiMessage>& midi, int shiftForNewNotes) noexcept;

    /** Messages one block may hold before dropping a note costs an allocation. */
    static constexpr int reservedMessages = 2048;

private:
    /** Changes or drops (false) one message. */
    bool apply (juce::MidiMessage&, int shiftForNewNotes) noexcept;

    static constexpr std::int8_t notSounding = -128, dropped = 127;
    std::array<std::array<std::int8_t, 128>, 16> shifts;
    juce::Array<juce::MidiMessage> keptMessages;    // where a block's MIDI goes when notes drop

    JUCE_DECLARE_NON_COPYABLE (MidiNoteTransposer)
};

} // namespace fervaline_engine
