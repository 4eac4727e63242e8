/*
 * Finds the notes that an incoming expression message applies to and adds the event to their own
 * automation, testing each note of the list by time, channel and, for one type, note number.
 */
#include "fervaline_NoteExpression.h"
#include "fervaline_MidiNote.h"
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace fervaline_engine
{

int NoteChannelList::getChannelOf (const MidiNote& note) const noexcept
{
    for (auto& p : pairs)
        if (p.note == &note)
            return p.channel;

    return -1;
}

void addExpressionToSoundingNotes (NoteChannelList& notes, double time, int type, int value,
                                   int noteNumber, int channel, juce::UndoManager* um)
{
    // Copied first: adding expression changes the notes' trees, which may re-sort the list.
    auto sorted = notes.list.getNotes();

    for (auto* note : sorted)
    {
        const auto start = note->getStartBeat();
        // A negative length counts as zero, which leaves an empty window. A note from beat 4 to 5
        // takes an event at 4 but not at 5, so back-to-back notes don't share one.
        const auto end = juce::jmax (start, start + note->getLengthBeats());

        if (! (start <= time && time < end))
            continue;

        if (type == noteSpecificExpressionType && note->getNoteNumber() != noteNumber)
            continue;

        // A note that was never paired gives -1 here, which matches no real MIDI channel.
        if (notes.getChannelOf (*note) != channel)
            continue;

        if (auto* expression = note->getNoteAutomation (true, um))
            expression->addControllerEvent (type, value, noteNumber, um, time - start);
    }
}

bool hasExpressionChild (const juce::ValueTree& tree)
{
    return tree.getChildWithName (IDs::EXP).isValid();
}

} // namespace fervaline_engine
