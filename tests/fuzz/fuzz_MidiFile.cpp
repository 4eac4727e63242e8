// Standard MIDI files through the import: one list per track and channel, tempo and metre.

#include "fervaline_FuzzTarget.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>

#include <juce_audio_basics/juce_audio_basics.h>

using namespace fervaline_engine;

namespace
{
    // Type 1 is the MIDI file layout for several simultaneous tracks, which the rich seed with its
    // three tracks needs.
    juce::MemoryBlock toBytes (const juce::MidiFile& file)
    {
        juce::MemoryOutputStream out;
        file.writeTo (out, 1);
        return out.getMemoryBlock();
    }

    std::vector<juce::MemoryBlock> makeSeeds()
    {
        juce::MidiFile plain, rich;
        plain.setTicksPerQuarterNote (96);
        rich.setTicksPerQuarterNote (480);

        juce::MidiMessageSequence notes, tempo, mixed;

        for (int i = 0; i < 8; ++i)
        {
            // Times are in ticks, so the same sequence differs between the seeds. At 96 ticks per
            // quarter note i starts on beat i and lasts half a beat; at 480 the notes are 0.2
            // beats apart and last 0.1.
            notes.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), i * 96.0);
            notes.addEvent (juce::MidiMessage::noteOff (1, 60 + i), i * 96.0 + 48.0);
        }

        // Pairs each note-on with its note-off, so it has to follow the last addEvent.
        notes.updateMatchedPairs();
        plain.addTrack (notes);

        tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0.0);
        // Tempo is in microseconds per quarter note: 500000 is 120 bpm and 400000 is 150 bpm. Tick
        // 960 is beat 2 at 480 ticks per quarter.
        tempo.addEvent (juce::MidiMessage::tempoMetaEvent (400000), 960.0);
        // Added last but timed at 0: addEvent inserts by time, so it still lands before the tempo
        // change.
        tempo.addEvent (juce::MidiMessage::textMetaEvent (3, juce::String::fromUTF8 ("Piano \xc3\xa9")), 0.0);

        mixed.addEvent (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90), 0.0);
        mixed.addEvent (juce::MidiMessage::controllerEvent (2, 7, 100), 10.0);
        mixed.addEvent (juce::MidiMessage::pitchWheel (2, 9000), 20.0);
        mixed.addEvent (juce::MidiMessage::channelPressureChange (2, 30), 25.0);
        const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
        // createSysExMessage adds the start and end bytes itself, so the array holds only what
        // lies between them.
        mixed.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 30.0);
        mixed.addEvent (juce::MidiMessage::noteOff (2, 40), 480.0);
        mixed.updateMatchedPairs();

        rich.addTrack (tempo);
        rich.addTrack (mixed);
        rich.addTrack (notes);
        return { toBytes (plain), toBytes (rich) };
    }

    void runOne (const std::uint8_t* data, size_t size)
    {
        auto f = fervaline_fuzz::writeInput ("input.mid", data, size);
        juce::OwnedArray<MidiList> lists;
        juce::Array<double> beats, bpms;
        juce::Array<int> numerators, denominators;
        double length = 0;

        // A refusal is a valid outcome with nothing to check, but the tempo question after this
        // block is put to refused files too.
        if (MidiList::readMidiFileIntoLists (f, lists, beats, bpms, numerators, denominators, length))
        {
            // The finite test is needed because infinity would pass the comparison with 0.
            fervaline_fuzz::require (std::isfinite (length) && length >= 0, "length " + juce::String (length));

            for (auto bpm : bpms)
                fervaline_fuzz::require (std::isfinite (bpm) && bpm > 0, "a tempo of " + juce::String (bpm));

            // The names are read and dropped, just to touch every list's string.
            for (auto* list : lists)
                (void) list->getImportedName().length();
        }

        (void) MidiList::midiFileHasTempoChanges (f);
    }
}

FERVALINE_FUZZ_TARGET ("MidiFile", makeSeeds, runOne)
