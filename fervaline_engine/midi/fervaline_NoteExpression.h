#pragma once

#include "fervaline_MidiList.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The notes of a MIDI list paired with the MIDI channels they were played on: what a recording
    of per-note expression uses to find which sounding note an incoming message belongs to.

    Owned by the code that records; message thread (the list's thread).
*/
struct NoteChannelList
{
    explicit NoteChannelList (MidiList& l)  : list (l) {}

    /** Pairs a note of the list with its channel (a note keeps the channel first given). */
    void add (const MidiNote& note, int channel)    { pairs.add ({ &note, channel }); }

    /** The note's channel, or -1 when it was never paired. */
    int getChannelOf (const MidiNote&) const noexcept;

    MidiList& list;

private:
    struct Pair { const MidiNote* note; int channel; };
    juce::Array<Pair> pairs;
};

//==============================================================================
/** The controller type code of expression that belongs to one note number. */
constexpr int noteSpecificExpressionType = 4100;

/** Appends an expression event (with undo) to the own expression list of every note of the list
    that sounds at the time (start <= time < end, in the list's beats) and was played on the
    channel; for the note-specific type only notes of that number. The event lies at time - note
    start and carries the note number as its metadata. Notes on other channels are left alone. */
void addExpressionToSoundingNotes (NoteChannelList&, double time, int type, int value,
                                   int noteNumber, int channel, juce::UndoManager*);

/** True when the tree has an "EXP" child (asked of each element when MIDI lists are written). */
bool hasExpressionChild (const juce::ValueTree&);

} // namespace fervaline_engine
