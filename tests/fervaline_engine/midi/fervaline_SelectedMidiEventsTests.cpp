/*
 * Checks the rules of a MIDI event selection and the edits made through it, with a test clip and a
 * test host in place of a real manager. The host records which selection is held and how often it
 * was told of a change, and the clip supplies tempo conversion, an undo manager and a count of
 * undo timer restarts. A selection holds either notes or sysex events, and its notes count as
 * selected only while a manager holds it. The clip's tempo is two beats per second, which the time
 * checks rely on.
 */
#include "fervaline_MidiTestClip.h"

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    struct SelectedMidiEventsTest  : public ::testing::Test
    {
        SelectedMidiEventsTest()
        {
            // Notes 60 to 63 start at beats 0 to 3 and last one beat each, so they follow one
            // another without gaps.
            for (int i = 0; i < 4; ++i)
                notes.add (list.addNote (60 + i, 100, 0, nullptr, i * 1.0, 1.0));

            sysex1 = list.addSysExEvent (juce::MidiMessage(), 1.0, nullptr);
            sysex2 = list.addSysExEvent (juce::MidiMessage(), 2.0, nullptr);
        }

        fervaline_test::MidiTestClip clip;
        fervaline_test::MidiTestSelectionHost host;
        MidiList list;
        juce::Array<MidiNote*> notes;
        MidiSysexEvent* sysex1 = nullptr;
        MidiSysexEvent* sysex2 = nullptr;
        SelectedMidiEvents selection { clip, host };
    };

    struct GridOfHalfSeconds  : public SelectedMidiEvents::GridRounder
    {
        // The bias decides the direction: 0 rounds down, 0.5 goes to the nearest line and values
        // just under 1 round up. For t = 0.7, a bias of 0 gives floor (1.4) * 0.5 = 0.5, and 0.9
        // gives floor (2.3) * 0.5 = 1.0.
        double roundTimeToGrid (double t, double bias) const override   { return std::floor (t / 0.5 + bias) * 0.5; }
    };
}

TEST_F (SelectedMidiEventsTest, SelectingOneKindClearsTheOther)
{
    selection.addSelectedSysex (sysex1, false);
    selection.addSelectedSysex (sysex2, true);
    EXPECT_EQ (selection.getSelectedSysexes().size(), 2);

    selection.addSelectedEvent (notes[0], false);
    EXPECT_EQ (selection.getSelectedNotes(), juce::Array<MidiNote*> ({ notes[0] }));
    EXPECT_TRUE (selection.getSelectedSysexes().isEmpty());
    // The two sysex calls and the switch to notes add up to one notice, so adding to the same kind
    // is not reported here.
    EXPECT_EQ (host.managerChanges, 1);

    // True asks to add to the selection, but the notes go all the same, as the two kinds cannot be
    // mixed.
    selection.addSelectedSysex (sysex1, true);
    EXPECT_TRUE (selection.getSelectedNotes().isEmpty());
    EXPECT_EQ (host.managerChanges, 2);
}

TEST_F (SelectedMidiEventsTest, SelectionNeedsAManagerToCount)
{
    selection.addSelectedEvent (notes[0], false);
    // The note is in the selection's own list, but no manager holds the selection yet, so it does
    // not count as selected.
    EXPECT_TRUE (selection.containsNote (notes[0]));
    EXPECT_FALSE (selection.isNoteSelected (notes[0]));

    // False replaces the earlier contents, so notes[0] drops out as the host takes hold of the
    // selection.
    selection.setSelectedNotes (host, { notes[1], notes[2] }, false);
    EXPECT_EQ (host.held, &selection);
    EXPECT_TRUE (selection.isNoteSelected (notes[1]));
    EXPECT_FALSE (selection.isNoteSelected (notes[0]));
    EXPECT_FALSE (selection.isNoteSelected (nullptr));

    // Deselecting the last note deselects the selection everywhere, which empties it.
    selection.deselectNote (notes[1]);
    EXPECT_EQ (host.held, &selection);
    selection.deselectNote (notes[2]);
    EXPECT_EQ (host.held, nullptr);
}

TEST_F (SelectedMidiEventsTest, CopiesCountAsSelectedThroughTheirSource)
{
    MidiList looped;
    looped.copyFrom (list, nullptr);
    auto* copy = looped.getNotes()[0];
    // Links the copied note to its original by state, which is how the selection recognises it
    // although it is another object in another list.
    copy->sourceState = notes[0]->state;

    selection.setSelectedNotes (host, { notes[0] }, false);
    EXPECT_TRUE (selection.isNoteSelected (copy));

    // Adding the copy adds nothing: its source is already there.
    selection.addSelectedEvent (copy, true);
    EXPECT_EQ (selection.getSelectedNotes().size(), 1);
}

TEST_F (SelectedMidiEventsTest, DeletedEventsLeaveTheSelection)
{
    selection.setSelectedNotes (host, { notes[0], notes[1] }, false);
    // The first removal leaves one note, so the host keeps the selection. Only the removal of the
    // second empties it and makes the host let go.
    list.removeNote (*notes[0], nullptr);
    EXPECT_EQ (selection.getSelectedNotes().size(), 1);
    EXPECT_EQ (host.held, &selection);

    list.removeNote (*notes[1], nullptr);
    EXPECT_TRUE (selection.getSelectedNotes().isEmpty());
    EXPECT_EQ (host.held, nullptr);

    selection.addSelectedSysex (sysex1, false);
    list.removeAllSysexes (nullptr);
    EXPECT_TRUE (selection.getSelectedSysexes().isEmpty());
}

TEST_F (SelectedMidiEventsTest, TimeRangeCountsNotesOnly)
{
    selection.addSelectedSysex (sysex1, false);
    // With only sysex events selected the range is empty and starts at 0, not at the event's
    // position.
    EXPECT_TRUE (selection.getSelectedTimeRange().isEmpty());
    EXPECT_EQ (selection.getSelectedTimeRange().getStart(), 0.0);

    selection.setSelectedNotes (host, { notes[3], notes[1] }, false);
    // Runs from the earliest start to the latest end whatever the order of selecting: beat 1 is
    // 0.5 s, and notes[3] ends at beat 4, which is 2.0 s.
    EXPECT_EQ (selection.getSelectedTimeRange(), juce::Range<double> (0.5, 2.0));
}

TEST_F (SelectedMidiEventsTest, SettersClampEveryNote)
{
    selection.setSelectedNotes (host, { notes[0], notes[1] }, false);

    struct Case { const char* name; std::function<void()> apply; std::function<int (MidiNote*)> read; int expected; };

    // The rows run in order on the same two notes, so the nudge starts from pitch 127, not from 60
    // and 61. Velocity and pitch stop at their limits, but the colour wraps: 300 - 256 = 44.
    const Case cases[] = {
        { "velocity 300", [&] { selection.setVelocityOfSelectedNotes (300); }, [] (MidiNote* n) { return n->getVelocity(); }, 127 },
        { "colour 300", [&] { selection.setColourOfSelectedNotes (300); }, [] (MidiNote* n) { return n->getColour(); }, 44 },
        { "pitch +200", [&] { selection.moveEvents (0.0, 0.0, 200); }, [] (MidiNote* n) { return n->getNoteNumber(); }, 127 },
        { "pitch -500 by nudge", [&] { selection.nudge (GridOfHalfSeconds(), 0, -500); }, [] (MidiNote* n) { return n->getNoteNumber(); }, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.apply();
        EXPECT_EQ (c.read (notes[0]), c.expected);
        EXPECT_EQ (c.read (notes[1]), c.expected);
    }

    selection.setLengthOfSelectedNotes (0.0);
    // A length of 0 becomes the shortest allowed one, and the start of the second note stays where
    // it was.
    EXPECT_DOUBLE_EQ (notes[0]->getLengthBeats(), MidiNote::minimumLength);
    EXPECT_DOUBLE_EQ (notes[1]->getStartBeat(), 1.0);
}

TEST_F (SelectedMidiEventsTest, MoveEventsIsOneUndoStepPerDrag)
{
    selection.setSelectedNotes (host, { notes[1] }, false);
    // Gives the move its own transaction, so that a single undo takes back both the start and the
    // length.
    clip.undoManager.beginNewTransaction();
    selection.moveEvents (0.25, 0.5, 0);

    // 0.25 s is half a beat; half a second more length is one beat.
    EXPECT_DOUBLE_EQ (notes[1]->getStartBeat(), 1.5);
    EXPECT_DOUBLE_EQ (notes[1]->getLengthBeats(), 2.0);
    EXPECT_EQ (clip.undoTimerRestarts, 1);

    clip.undoManager.undo();
    EXPECT_DOUBLE_EQ (notes[1]->getStartBeat(), 1.0);
    EXPECT_DOUBLE_EQ (notes[1]->getLengthBeats(), 1.0);

    selection.addSelectedSysex (sysex1, false);
    // Ten seconds back would be 20 beats before beat 1, so the event stops at 0.
    selection.moveEvents (-10.0, 0.0, 0);
    EXPECT_EQ (sysex1->getBeatPosition(), 0.0);
}

TEST_F (SelectedMidiEventsTest, NudgeStepsPastTheNearGridLine)
{
    // A note 0.005 s before the 1.0 s line moves to the line after it.
    auto* n = list.addNote (70, 100, 0, nullptr, clip.timeToBeatPosition (0.995), 1.0);
    selection.setSelectedNotes (host, { n }, false);

    // The near line at 1.0 would be a move of just 0.005 s. The note is treated as lying on that
    // line and goes one step on, to 1.5.
    selection.nudge (GridOfHalfSeconds(), 1, 0);
    EXPECT_NEAR (n->getPlaybackTime (clip), 1.5, 1.0e-9);

    // From exactly on a line, one step back is one whole grid unit: 1.5 - 0.5 = 1.0.
    selection.nudge (GridOfHalfSeconds(), -1, 0);
    EXPECT_NEAR (n->getPlaybackTime (clip), 1.0, 1.0e-9);
}

TEST_F (SelectedMidiEventsTest, ExportCanBeLimitedToTheSelection)
{
    list.removeAllSysexes (nullptr);   // the filter is for notes alone
    selection.setSelectedNotes (host, { notes[2] }, false);
    // The export finds its filter through the clip, so this must be set before exporting.
    clip.playbackSelection = &selection;

    juce::MidiMessageSequence seq;
    // Only the note at beat 2 passes, with its beats turned into seconds: on at 1.0 and off at
    // 1.5.
    list.exportToPlaybackMidiSequence (seq, clip, 0);
    EXPECT_EQ (fervaline_test::describeMessages (seq),
               juce::StringArray ({ "t=1.000 on ch1 62 100", "t=1.500 off ch1 62" }));

    // A selection no manager holds lets nothing through.
    host.deselectFromAllManagers (selection);
    juce::MidiMessageSequence none;
    list.exportToPlaybackMidiSequence (none, clip, 0);
    EXPECT_EQ (none.getNumEvents(), 0);
}

TEST_F (SelectedMidiEventsTest, DeletedListLeavesNoDanglingEvents)
{
    auto other = std::make_unique<MidiList>();
    auto* n = other->addNote (60, 100, 0, nullptr, 0.0, 1.0);
    // The selection spans two lists, so the deletion of one must take out its own note and leave
    // the other.
    selection.setSelectedNotes (host, { n, notes[0] }, false);

    // Destroys the note together with its list. From here on n must not be used, and the selection
    // may not keep it either.
    other.reset();
    EXPECT_EQ (selection.getSelectedNotes(), juce::Array<MidiNote*> ({ notes[0] }));
}
