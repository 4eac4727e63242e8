/*
 * Checks which notes receive an expression event sent to a channel: those assigned to that channel
 * and sounding at the event's time. The first test spreads four notes over three channels, applies
 * a table of events one after another and reads the event counts of every note after each step.
 * Nothing is reset between the steps, so the rows depend on their order. The second test checks
 * that an EXP child in a note's state is detected.
 */
#include <fervaline_engine/midi/fervaline_NoteExpression.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/midi/fervaline_MidiControllerEvent.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    int numExpressionEvents (MidiNote& n)
    {
        // A note can have no automation list yet, and null then counts as zero events.
        auto* list = n.getNoteAutomation (false, nullptr);
        return list == nullptr ? 0 : list->getNumControllerEvents();
    }
}

TEST (NoteExpression, GoesToTheSoundingNotesOfTheChannel)
{
    juce::UndoManager um;
    auto state = MidiList::createDefaultState();
    MidiList list (state, nullptr);

    auto* early   = list.addNote (60, 100, 0, nullptr, 0.0, 1.0);   // 0 .. 1
    auto* held    = list.addNote (62, 100, 0, nullptr, 0.5, 2.0);   // 0.5 .. 2.5
    auto* other   = list.addNote (64, 100, 0, nullptr, 0.5, 2.0);   // same time, other channel
    auto* endsNow = list.addNote (65, 100, 0, nullptr, 0.0, 1.5);   // ends at the event's time

    NoteChannelList channels (list);
    channels.add (*early, 2);
    channels.add (*held, 3);
    channels.add (*other, 4);
    // Shares channel 3 with held but ends at 0.0 + 1.5 = 1.5, so the first case shows that a
    // note's end is exclusive.
    channels.add (*endsNow, 3);

    // The four last fields are running totals, not what a single event adds: held stays at 2 in
    // the rows that give it nothing.
    struct Case { const char* name; double time; int type; int note; int channel; int early, held, other, endsNow; };
    const Case cases[] =
    {
        { "channel 3 at 1.5",           1.5, 4096, 0,  3,  0, 1, 0, 0 },
        { "note-specific, wrong note",  1.0, noteSpecificExpressionType, 60, 3,  0, 1, 0, 0 },
        { "note-specific, right note",  1.0, noteSpecificExpressionType, 62, 3,  0, 2, 0, 0 },
        { "nothing sounds there",       3.0, 4096, 0,  3,  0, 2, 0, 0 },
        { "channel 2 at 0",             0.0, 4096, 0,  2,  1, 2, 0, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        um.beginNewTransaction();
        addExpressionToSoundingNotes (channels, c.time, c.type, 7, c.note, c.channel, &um);
        EXPECT_EQ (numExpressionEvents (*early), c.early);
        EXPECT_EQ (numExpressionEvents (*held), c.held);
        EXPECT_EQ (numExpressionEvents (*other), c.other);
        EXPECT_EQ (numExpressionEvents (*endsNow), c.endsNow);
    }

    // The event lies relative to the note's start and names the note.
    auto* e = held->getNoteAutomation (false, nullptr)->getControllerEvents().getFirst();
    ASSERT_NE (e, nullptr);
    // The event sent second comes first in the list, as it lies earlier: 1.0 - 0.5 = 0.5, against
    // 1.5 - 0.5 = 1.0 for the first one.
    EXPECT_DOUBLE_EQ (e->getBeatPosition(), 0.5);
    EXPECT_EQ (e->getType(), noteSpecificExpressionType);
    EXPECT_EQ (e->getControllerValue(), 7);
    EXPECT_EQ (e->getMetadata(), 62);

    EXPECT_TRUE (um.canUndo());
}

TEST (NoteExpression, HasExpressionChild)
{
    juce::ValueTree note (IDs::NOTE);
    EXPECT_FALSE (hasExpressionChild (note));
    note.appendChild (juce::ValueTree (IDs::EXP), nullptr);
    EXPECT_TRUE (hasExpressionChild (note));
}
