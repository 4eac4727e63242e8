/*
 * Tests that a MidiList and its note, controller and sysex objects mirror the ValueTree that holds
 * their data. A test either binds a list to a tree parsed from XML, or starts from a default list
 * and edits it through setters or directly through its state. Results are then checked on the
 * object side, in the tree, or both, with out-of-range values clamped on the way. Event arrays are
 * put in start order when they are fetched, so a test fetches them again after a start has
 * changed. Where undo matters, beginNewTransaction marks off what one undo call takes back.
 */
#include "fervaline_MidiTestClip.h"

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    // Uses EXPECT because the ASSERT macros need a function that returns void. Malformed XML is
    // therefore reported with its text, and the test goes on with an invalid tree.
    juce::ValueTree makeSequence (const juce::String& xml)
    {
        auto v = juce::ValueTree::fromXml (xml);
        EXPECT_TRUE (v.isValid()) << xml;
        return v;
    }

    // Builds a bare NOTE tree that can be added to a state directly, without passing through
    // addNote.
    juce::ValueTree noteState (double b, double l, int p = 60, int v = 100)
    {
        return juce::ValueTree (IDs::NOTE, { { IDs::p, p }, { IDs::b, b }, { IDs::l, l }, { IDs::v, v }, { IDs::c, 0 } });
    }
}

// The channel is held to 1..16: 0, -4 and a missing attribute become 1, and 20 becomes 16.
TEST (MidiList, ChannelIsClampedAndWrittenBack)
{
    struct Case { const char* xml; int expected; };

    const Case cases[] = {
        { "<MIDISEQUENCE ver=\"1\" channelNumber=\"0\"/>", 1 },
        { "<MIDISEQUENCE ver=\"1\"/>", 1 },
        { "<MIDISEQUENCE ver=\"1\" channelNumber=\"-4\"/>", 1 },
        { "<MIDISEQUENCE ver=\"1\" channelNumber=\"20\"/>", 16 },
        { "<MIDISEQUENCE ver=\"1\" channelNumber=\"16\"/>", 16 },
        { "<MIDISEQUENCE ver=\"1\" channelNumber=\"1\"/>", 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        auto v = makeSequence (c.xml);
        MidiList list (v, nullptr);
        EXPECT_EQ (list.getMidiChannel(), c.expected);
        // ValueTree copies share one underlying node, so v sees what the list wrote to its state.
        // No setter was called, which means the correction happens while the list is being built.
        EXPECT_EQ ((int) v[IDs::channelNumber], c.expected);
    }
}

TEST (MidiList, BindingToCurrentTreeLeavesNoUndoStep)
{
    juce::UndoManager um;
    auto v = MidiList::createDefaultState();
    // Separates later edits from earlier ones, so the check below concerns the binding alone.
    um.beginNewTransaction();
    {
        MidiList list (v, &um);
    }
    // A default state already holds the values that binding would write. If the constructor wrote
    // regardless, opening a list would add a step for the user to undo.
    EXPECT_FALSE (um.canUndo());

    // An old tree without "ver" gets it through the undo manager.
    juce::ValueTree old (IDs::MIDISEQUENCE, { { IDs::channelNumber, 2 } });
    um.beginNewTransaction();
    {
        MidiList list (old, &um);
    }
    EXPECT_EQ ((int) old[IDs::ver], 1);
    EXPECT_TRUE (um.canUndo());
}

// NOTE and NOTE_EXP both become notes, while OTHER is passed over, so three children give two
// notes. Pitch 300 reads as 127, length -2 as 0, velocity -5 as 0 and colour 200 as 127.
TEST (MidiList, NotePropertiesAreClampedOnReading)
{
    auto v = makeSequence ("<MIDISEQUENCE ver=\"1\"><NOTE p=\"300\" b=\"1\" l=\"-2\" v=\"-5\" c=\"200\"/>"
                           "<NOTE_EXP p=\"-1\" b=\"2\" l=\"1\" v=\"127\" c=\"3\" m=\"1\"/><OTHER/></MIDISEQUENCE>");
    MidiList list (v, nullptr);
    // ASSERT ends the test here on a wrong count, before the elements are indexed.
    ASSERT_EQ (list.getNotes().size(), 2);

    auto* n = list.getNotes()[0];
    EXPECT_EQ (n->getNoteNumber(), 127);
    EXPECT_EQ (n->getLengthBeats(), 0.0);
    EXPECT_EQ (n->getVelocity(), 0);
    EXPECT_EQ (n->getColour(), 127);

    auto* e = list.getNotes()[1];
    EXPECT_EQ (e->getNoteNumber(), 0);
    EXPECT_TRUE (e->isMute());
}

// A NaN start compares false with any number, so no sort order could be relied on while one was in
// the array. Reading it as 0 keeps the ordering and the time arithmetic well defined.
TEST (MidiList, PositionsThatAreNotNumbersReadAsZero)
{
    auto v = makeSequence ("<MIDISEQUENCE ver=\"1\"><NOTE p=\"60\" b=\"2\" l=\"1\"/><NOTE p=\"61\" b=\"nan\" l=\"inf\"/>"
                           "<NOTE p=\"62\" b=\"-inf\" l=\"1\"/><CONTROL b=\"inf\" type=\"7\" val=\"1\"/>"
                           "<SYSEX time=\"nan\" data=\"f0f7\"/></MIDISEQUENCE>");
    MidiList list (v, nullptr);

    auto& notes = list.getNotes();
    ASSERT_EQ (notes.size(), 3);
    // Notes 61 and 62 both read as beat 0 and sort ahead of note 60, which keeps its beat 2 and
    // comes last.
    EXPECT_EQ (notes.getLast()->getNoteNumber(), 60);

    for (auto* n : notes)
    {
        EXPECT_TRUE (std::isfinite (n->getStartBeat()));
        EXPECT_TRUE (std::isfinite (n->getLengthBeats()));
    }

    // Controllers take their position from b and sysex events from time; both fall back to 0 in
    // the same way.
    EXPECT_EQ (list.getControllerEvents()[0]->getBeatPosition(), 0.0);
    EXPECT_EQ (list.getSysexEvents()[0]->getBeatPosition(), 0.0);
}

TEST (MidiList, ObjectsFollowTheTreeAndSortLazily)
{
    MidiList list;
    list.state.appendChild (noteState (4.0, 1.0, 64), nullptr);
    list.state.appendChild (noteState (1.0, 1.0, 62), nullptr);

    // A child inserted in the middle lands between its tree neighbours in the object array.
    list.state.addChild (noteState (2.0, 1.0, 63), 1, nullptr);

    // The tree order is now 64, 63, 62 with starts 4, 2, 1. The fetched array is ordered by start
    // instead, which gives 62, 63, 64.
    auto& sorted = list.getNotes();
    ASSERT_EQ (sorted.size(), 3);
    EXPECT_EQ (sorted[0]->getNoteNumber(), 62);
    EXPECT_EQ (sorted[1]->getNoteNumber(), 63);
    EXPECT_EQ (sorted[2]->getNoteNumber(), 64);

    // Length and velocity changes keep the order; a start change re-sorts.
    sorted[0]->state.setProperty (IDs::l, 10.0, nullptr);
    sorted[0]->state.setProperty (IDs::v, 1, nullptr);
    EXPECT_EQ (list.getNotes()[0]->getLengthBeats(), 10.0);
    EXPECT_EQ (list.getNotes()[0]->getVelocity(), 1);

    // Moving the start from 1 to 9 passes the notes at 2 and 4, so the same note goes from index 0
    // to index 2.
    list.getNotes()[0]->state.setProperty (IDs::b, 9.0, nullptr);
    EXPECT_EQ (list.getNotes()[2]->getNoteNumber(), 62);
    EXPECT_EQ (list.getNotes()[2]->getStartBeat(), 9.0);

    // The index is a position in the tree, not in the sorted array. Child 0 is still note 64,
    // which was appended first, so 63 and 62 remain.
    list.state.removeChild (0, nullptr);
    EXPECT_EQ (list.getNumNotes(), 2);
    EXPECT_EQ (list.getNotes()[0]->getNoteNumber(), 63);
}

TEST (MidiList, UndoAndRedoRebuildTheObjects)
{
    juce::UndoManager um;
    MidiList list (MidiList::createDefaultState(), &um);

    // First transaction: five notes, 60 to 64, at beats 0 to 4.
    um.beginNewTransaction();
    for (int i = 0; i < 5; ++i)
        list.addNote (60 + i, 100, 0, &um, i, 0.5);

    // Second transaction: a pitch change and a removal together, so a single undo has to bring
    // back both pitch 62 and the fifth note.
    um.beginNewTransaction();
    list.getNotes()[2]->setNoteNumber (10, &um);
    list.removeNote (*list.getNotes()[4], &um);

    EXPECT_EQ (list.getNumNotes(), 4);
    um.undo();
    EXPECT_EQ (list.getNumNotes(), 5);
    EXPECT_EQ (list.getNotes()[2]->getNoteNumber(), 62);
    um.undo();
    EXPECT_EQ (list.getNumNotes(), 0);
    // One redo per transaction: the first restores the five notes, the second repeats the pitch
    // change and the removal.
    um.redo();
    um.redo();
    EXPECT_EQ (list.getNumNotes(), 4);
    EXPECT_EQ (list.getNotes()[2]->getNoteNumber(), 10);
}

TEST (MidiList, SysexDataAndTimeAreRead)
{
    auto v = makeSequence ("<MIDISEQUENCE ver=\"1\"><SYSEX time=\"2.5\" data=\"f0431002f7\"/><SYSEX time=\"1\" data=\"\"/></MIDISEQUENCE>");
    MidiList list (v, nullptr);
    auto& sysex = list.getSysexEvents();
    ASSERT_EQ (sysex.size(), 2);

    // The event at beat 1 sorts first although it comes second in the XML. Its message consists of
    // just the framing bytes f0 and f7.
    EXPECT_EQ (sysex[0]->getMessage().getRawDataSize(), 2);
    EXPECT_EQ (sysex[0]->getMessage().getRawData()[0], 0xf0);
    EXPECT_EQ (sysex[0]->getMessage().getRawData()[1], 0xf7);

    auto& m = sysex[1]->getMessage();
    ASSERT_EQ (m.getRawDataSize(), 5);
    // Group size 0 makes toHexString leave out spaces, which matches the form stored in the data
    // property.
    EXPECT_EQ (juce::String::toHexString (m.getRawData(), 5, 0), "f0431002f7");
    EXPECT_EQ (m.getTimeStamp(), 2.5);

    // A round trip through setMessage keeps the bytes; a negative beat is written as 0.
    juce::uint8 bytes[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 };
    // createSysExMessage adds f0 and f7 itself, so just the four bytes between them are passed.
    // The stored text still has all six.
    sysex[1]->setMessage (juce::MidiMessage::createSysExMessage (bytes + 1, 4), nullptr);
    sysex[1]->setBeatPosition (-2.0, nullptr);
    // These two checks read through the array fetched earlier, which has not been sorted again
    // yet. The next getSysexEvents call sorts it, and the event, now at beat 0, moves ahead of the
    // one at beat 1.
    EXPECT_EQ (sysex[1]->state[IDs::data].toString(), "f07e7f0901f7");
    EXPECT_EQ ((double) sysex[1]->state[IDs::time], 0.0);
    EXPECT_EQ (list.getSysexEvents()[0]->getMessage().getRawDataSize(), 6);
    EXPECT_EQ (list.getSysexEvents()[0]->getBeatPosition(), 0.0);
}

TEST (MidiList, CopyFromReplacesContentWithoutUndo)
{
    juce::UndoManager um;
    MidiList source;
    source.setMidiChannel (5);
    source.addNote (60, 100, 0, nullptr, 1.0, 1.0);
    source.addControllerEvent (7, 128, nullptr, 2.0);

    MidiList dest (MidiList::createDefaultState(), &um);
    dest.addNote (1, 1, 0, nullptr, 0.0, 1.0);
    dest.setImportedName ("old");

    um.beginNewTransaction();
    // Copying a list onto itself must change nothing. Clearing the content before reading the
    // source would lose the note here.
    dest.copyFrom (dest, &um);
    EXPECT_EQ (dest.getNumNotes(), 1);

    dest.copyFrom (source, &um);
    EXPECT_FALSE (um.canUndo());
    EXPECT_EQ (dest.getMidiChannel(), 5);
    EXPECT_EQ (dest.getNumNotes(), 1);
    EXPECT_EQ (dest.getNotes()[0]->getNoteNumber(), 60);
    EXPECT_EQ (dest.getNumControllerEvents(), 1);
    EXPECT_TRUE (dest.getImportedName().isEmpty());
    // ValueTree's == compares identity, not content, so this proves that the child was copied. A
    // shared child could not sit under both lists, since a tree node has one parent.
    EXPECT_FALSE (dest.state.getChild (0) == source.state.getChild (0));
}

TEST (MidiList, RemovedNoteTakesItsAutomationWithIt)
{
    juce::UndoManager um;
    MidiList list (MidiList::createDefaultState(), &um);
    auto* note = list.addNote (60, 100, 0, &um, 0.0, 4.0);
    // With true the automation list is created when the note has none; with false the call just
    // looks for it and may return null.
    auto* automation = note->getNoteAutomation (true, &um);
    ASSERT_NE (automation, nullptr);
    automation->addControllerEvent (MidiControllerEvent::pitchWheelType, 9000, &um, 1.0);

    // Automation that still holds an event stays; the channel of the list reaches it.
    note->removeNoteAutomationIfEmpty (&um);
    EXPECT_NE (note->getNoteAutomation (false, nullptr), nullptr);
    list.setMidiChannel (3);
    EXPECT_EQ (note->getNoteAutomation (false, nullptr)->getMidiChannel(), 3);

    // Neither note nor automation is used after this call, as both belonged to what it removes.
    list.removeNote (*note, &um);
    EXPECT_EQ (list.getNumNotes(), 0);
}

TEST (MidiList, NoteAutomationFollowsUndoOfItsCreation)
{
    juce::UndoManager um;
    MidiList list (MidiList::createDefaultState(), &um);
    auto* note = list.addNote (60, 100, 0, &um, 0.0, 4.0);

    // Adding the note stays in the earlier transaction. The undo below then takes back the
    // automation and its event but leaves the note, so the note pointer can still be used.
    um.beginNewTransaction();
    note->getNoteAutomation (true, &um)->addControllerEvent (1, 128, &um, 0.5);
    EXPECT_FALSE (note->isNoteAutomationEmpty());

    um.undo();
    EXPECT_EQ (note->getNoteAutomation (false, nullptr), nullptr);

    um.redo();
    // The undo took the automation away, so the list has to be fetched again after the redo.
    auto* automation = note->getNoteAutomation (false, nullptr);
    ASSERT_NE (automation, nullptr);
    EXPECT_EQ (automation->getNumControllerEvents(), 1);

    // Edits of the rebuilt automation reach the note's own tree.
    automation->addControllerEvent (1, 256, nullptr, 1.0);
    // The event restored by redo and the one just added make two children.
    EXPECT_EQ (note->state.getChildWithName (IDs::NA).getChildWithName (IDs::MIDISEQUENCE).getNumChildren(), 2);

    automation->removeAllControllers (nullptr);
    note->removeNoteAutomationIfEmpty (&um);
    EXPECT_FALSE (note->state.getChildWithName (IDs::NA).isValid());
    EXPECT_TRUE (note->isNoteAutomationEmpty());
}

//==============================================================================
TEST (MidiNote, SettersClampAndSkipEqualValues)
{
    juce::UndoManager um;
    MidiList list (MidiList::createDefaultState(), &um);
    auto* n = list.addNote (60, 100, 0, nullptr, 4.0, 2.0);

    // Writing values equal to the current ones must not touch the tree, or the undo history would
    // gain an empty-looking step.
    um.beginNewTransaction();
    n->setStartAndLength (4.0, 2.0, &um);
    n->setVelocity (100, &um);
    n->setNoteNumber (60, &um);
    EXPECT_FALSE (um.canUndo());

    // Start -1 is raised to 0. Length 0 is raised to a minimum of 1/960 beat, unlike a length read
    // from the tree, which may be 0.
    n->setStartAndLength (-1.0, 0.0, &um);
    EXPECT_EQ ((double) n->state[IDs::b], 0.0);
    EXPECT_DOUBLE_EQ ((double) n->state[IDs::l], 0.0010416666666666667);

    n->setVelocity (200, &um);
    n->setNoteNumber (-3, &um);
    EXPECT_EQ ((int) n->state[IDs::v], 127);
    EXPECT_EQ ((int) n->state[IDs::p], 0);
    EXPECT_TRUE (um.canUndo());
}

TEST (MidiNote, QuantisedStartFollowsTheClipGrid)
{
    fervaline_test::MidiTestClip clip;
    MidiList list;
    auto* n = list.addNote (60, 100, 0, nullptr, 1.1, 0.0);

    // A default quantisation leaves the start alone, and so does a null clip.
    EXPECT_DOUBLE_EQ (n->getQuantisedStartBeat (&clip), 1.1);
    EXPECT_DOUBLE_EQ (n->getQuantisedStartBeat (nullptr), 1.1);

    clip.quantisation = { true, 0.25, 1.0 };
    // On a 0.25 beat grid the lines around 1.1 are 1.0 and 1.25; the nearer one is 1.0.
    EXPECT_DOUBLE_EQ (n->getQuantisedStartBeat (&clip), 1.0);

    // Half of the 0.1 beat distance to the grid line is applied: 1.1 - 0.05 = 1.05.
    clip.quantisation.proportion = 0.5;
    EXPECT_DOUBLE_EQ (n->getQuantisedStartBeat (&clip), 1.05);

    // A zero-length note has an empty time range.
    auto range = n->getEditTimeRange (clip);
    EXPECT_EQ (range.getStart(), range.getEnd());

    // Content that starts 1 s (2 beats) before the clip start shifts the Edit times.
    clip.quantisation = {};
    clip.start = 10.0;
    clip.offset = 1.0;
    // At 120 bpm a beat lasts 0.5 s. Content begins at 10 - 1 = 9 s, so beat 1.1 plays at 9.55 s.
    EXPECT_DOUBLE_EQ (n->getPlaybackTime (clip), 9.0 + 1.1 * 0.5);
}

//==============================================================================
TEST (MidiControllerEvent, LevelDescriptions)
{
    struct Case { int type, value, metadata; juce::String expected; };

    // Seven-bit values are stored times 128: 12800 reads as 100 and 256 as 2. Pitch wheel uses the
    // full 0..16383 range with 8192 as its centre. Banks and programs are shown counted from 1, so
    // metadata 2 with program 130 gives bank 3, program 131, and no name follows because 130 lies
    // beyond the 128 General MIDI programs.
    const Case cases[] = {
        { MidiControllerEvent::pitchWheelType, 16383, 0, "Pitch Wheel: +100%" },
        { MidiControllerEvent::pitchWheelType, 0, 0, "Pitch Wheel: -100%" },
        { MidiControllerEvent::pitchWheelType, 8192, 0, "Pitch Wheel: 0%" },
        { 7, 12800, 0, juce::String (juce::MidiMessage::getControllerName (7)) + " - 100" },
        { 3, 128, 0, "Controller Number 3 - 1" },
        { MidiControllerEvent::programChangeType, 0, 0, "Bank 1: 1 - " + juce::String (juce::MidiMessage::getGMInstrumentName (0)) },
        { MidiControllerEvent::programChangeType, 128 * 130, 2, "Bank 3: 131 - " },
        { MidiControllerEvent::channelPressureType, 64 * 128, 0, "Channel Pressure - 64" },
        { MidiControllerEvent::aftertouchType, 5 * 128, 60, "Aftertouch - 5" },
        { 5000, 256, 0, "2" },
    };

    MidiList list;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        auto* e = list.addControllerEvent (c.type, c.value, c.metadata, nullptr, 0.0);
        EXPECT_EQ (e->getLevelDescription (nullptr), c.expected);
    }

    EXPECT_EQ (MidiControllerEvent::getControllerTypeName (3), "");
    EXPECT_EQ (MidiControllerEvent::getControllerTypeName (4098), "(Unnamed)");
    EXPECT_EQ (MidiControllerEvent::getControllerTypeName (4101), "Pitch Wheel");
}

TEST (MidiControllerEvent, ProgramChangeSendsBankSelectWhenTheClipAsks)
{
    fervaline_test::MidiTestClip clip;
    MidiList list;
    // The metadata carries the bank: 0x0105 has high byte 1 and low byte 5. The value 5 * 128 is
    // program 5.
    auto* e = list.addControllerEvent (MidiControllerEvent::programChangeType, 5 * 128, 0x0105, nullptr, 0.0);

    juce::MidiMessageSequence withBank, withoutBank;
    clip.sendBankChange = true;
    e->addPlaybackMessages (withBank, clip, 3, 0.0);
    clip.sendBankChange = false;
    e->addPlaybackMessages (withoutBank, clip, 3, 0.0);

    // Bank select has to reach the synth before the program change it applies to. The three
    // messages share one time, so their order in the sequence is what counts: controller 0 with
    // the high byte, controller 32 with the low byte, then the program.
    EXPECT_EQ (fervaline_test::describeMessages (withBank),
               juce::StringArray ({ "t=0.000 cc ch3 0 1", "t=0.000 cc ch3 32 5", "t=0.000 pc ch3 5" }));
    EXPECT_EQ (fervaline_test::describeMessages (withoutBank), juce::StringArray ({ "t=0.000 pc ch3 5" }));
}
