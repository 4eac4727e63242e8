/*
 * Pins down how a MidiList is edited, filled from a juce::MidiMessageSequence and turned back into
 * one for playback. Most tests build a list with literal beats, make one call and compare the
 * result as text, so a failure shows the whole list or sequence at once. Import tests convert
 * seconds to beats or keep the times as they are, while export tests go through a MidiTestClip
 * that supplies tempo, position and the clip's settings. Several tests run a table of cases under
 * SCOPED_TRACE, which names the failing one. Undo is mostly switched off by passing nullptr.
 */
#include "fervaline_MidiTestClip.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace fervaline_engine;
using fervaline_test::describeMessages;

namespace
{
    // Writes beat and value in the order the list returns them, so comparisons also check the
    // sorting. The controller type is left out; tests that depend on it check it separately.
    juce::StringArray describeControllers (const MidiList& list)
    {
        juce::StringArray result;

        for (auto* e : list.getControllerEvents())
            result.add (juce::String (e->getBeatPosition(), 3) + ":" + juce::String (e->getControllerValue()));

        return result;
    }
}

TEST (MidiListEditing, ControllerRamps)
{
    struct Case
    {
        const char* name;
        int type, startValue, endValue;
        // The interval is both input and output: the ramp call may replace it with the spacing it
        // really used, and expectedInterval is that result.
        double startBeat, endBeat, interval, expectedInterval;
        std::vector<const char*> expected;
    };

    // Spacing is limited by how many distinct values the ramp passes through. Volume moves in
    // steps of 128, so 0 to 256 has two steps and 4 beats / 2 widens the interval from 0.25 to
    // 2.0. From 0 to 12800 there are 100 steps, enough for the 16 intervals asked for, each adding
    // 800. The pitch wheel counts single units, so 8192 to 8194 also has two steps. A ramp without
    // length still places both end values on the same beat.
    const Case cases[] = {
        { "volume 0..100 over 4 beats", 7, 0, 12800, 0.0, 4.0, 0.25, 0.25,
          { "0.000:0", "0.250:800", "0.500:1600", "0.750:2400", "1.000:3200", "1.250:4000", "1.500:4800", "1.750:5600",
            "2.000:6400", "2.250:7200", "2.500:8000", "2.750:8800", "3.000:9600", "3.250:10400", "3.500:11200",
            "3.750:12000", "4.000:12800" } },
        { "two steps", 7, 0, 256, 0.0, 4.0, 0.25, 2.0, { "0.000:0", "2.000:128", "4.000:256" } },
        { "no length", 7, 10, 20, 3.0, 3.0, 0.25, 0.25, { "3.000:10", "3.000:20" } },
        { "zero interval is one step", 7, 0, 12800, 0.0, 4.0, 0.0, 2.0, { "0.000:0", "2.000:6400", "4.000:12800" } },
        { "pitch wheel counts raw steps", MidiControllerEvent::pitchWheelType, 8192, 8194, 0.0, 1.0, 0.5, 0.5,
          { "0.000:8192", "0.500:8193", "1.000:8194" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiList list;
        // A copy is needed because the call changes its argument and the table is const.
        auto interval = c.interval;
        list.insertControllerRamp (c.type, c.startValue, c.endValue, c.startBeat, c.endBeat, interval, nullptr);

        juce::StringArray expected;
        for (auto* e : c.expected)
            expected.add (e);

        EXPECT_EQ (describeControllers (list), expected);
        EXPECT_DOUBLE_EQ (interval, c.expectedInterval);
    }
}

TEST (MidiListEditing, ControllerLookupsAndRemoval)
{
    MidiList list;
    list.addControllerEvent (7, 100, nullptr, 1.0);
    list.addControllerEvent (7, 200, nullptr, 2.0);
    list.addControllerEvent (10, 300, nullptr, 1.5);
    list.addControllerEvent (7, 400, nullptr, 3.0);

    // A lookup returns the latest event of the type at or before the beat. Nothing precedes 0.5,
    // so the result is null, and at 2.9 type 10 still finds the event at 1.5.
    EXPECT_EQ (list.getControllerEventAt (0.5, 7), nullptr);
    EXPECT_EQ (list.getControllerEventAt (2.0, 7)->getControllerValue(), 200);
    EXPECT_EQ (list.getControllerEventAt (2.9, 10)->getControllerValue(), 300);
    EXPECT_TRUE (list.containsControllerType (10));
    EXPECT_FALSE (list.containsControllerType (11));

    list.setControllerValueAt (7, 999, nullptr, 2.5);
    EXPECT_EQ (list.getControllerEventAt (2.5, 7)->getControllerValue(), 999);

    // The range includes its start and excludes its end: the event at 1.0 goes, the one at 3.0
    // stays. Type 10 at 1.5 lies inside but is another type.
    list.removeControllersBetween (7, nullptr, 1.0, 3.0);
    EXPECT_EQ (describeControllers (list), juce::StringArray ({ "1.500:300", "3.000:400" }));
}

// Notes that cross a border are shortened, while events wholly outside are removed. The end, 8.0,
// counts as outside for notes and controllers, and the start, 4.0, as inside.
TEST (MidiListEditing, TrimOutsideCutsAndRemoves)
{
    MidiList list;
    list.addNote (60, 100, 0, nullptr, 8.0, 1.0);
    // Ends at 4.00005, so 0.00005 beats would be left inside the range; such a sliver is dropped
    // rather than kept as a tiny note.
    list.addNote (61, 100, 0, nullptr, 3.0, 1.00005);
    // Runs from 3 to 5 and loses its first beat, so both its start and its length change.
    list.addNote (62, 100, 0, nullptr, 3.0, 2.0);
    list.addNote (63, 100, 0, nullptr, 7.0, 3.0);
    list.addControllerEvent (7, 1, nullptr, 8.0);
    list.addControllerEvent (7, 2, nullptr, 4.0);
    list.addSysExEvent (juce::MidiMessage(), 3.0, nullptr);

    list.trimOutside (4.0, 8.0, nullptr);

    auto& notes = list.getNotes();
    ASSERT_EQ (notes.size(), 2);
    EXPECT_EQ (notes[0]->getNoteNumber(), 62);
    EXPECT_DOUBLE_EQ (notes[0]->getStartBeat(), 4.0);
    EXPECT_DOUBLE_EQ (notes[0]->getEndBeat(), 5.0);
    EXPECT_EQ (notes[1]->getNoteNumber(), 63);
    EXPECT_DOUBLE_EQ (notes[1]->getEndBeat(), 8.0);
    EXPECT_EQ (describeControllers (list), juce::StringArray ({ "4.000:2" }));
    EXPECT_EQ (list.getNumSysexEvents(), 0);
}

TEST (MidiListEditing, RescaleAndMoveLimits)
{
    MidiList list;
    list.addNote (60, 100, 0, nullptr, 1.0, 0.5);
    list.addControllerEvent (7, 1, nullptr, 2.0);
    list.addSysExEvent (juce::MidiMessage(), 3.0, nullptr);

    // Factors this extreme, negative or zero must leave the list alone. The check runs after every
    // factor, so one that did get through would not be hidden by the next.
    for (auto factor : { 1.0, 0.001, 1000.0, -2.0, 0.0 })
    {
        SCOPED_TRACE (factor);
        list.rescale (factor, nullptr);
        EXPECT_EQ (list.getNotes()[0]->getStartBeat(), 1.0);
        EXPECT_EQ (list.getControllerEvents()[0]->getBeatPosition(), 2.0);
    }

    list.rescale (2.0, nullptr);
    EXPECT_EQ (list.getNotes()[0]->getStartBeat(), 2.0);
    EXPECT_EQ (list.getNotes()[0]->getLengthBeats(), 1.0);
    EXPECT_EQ (list.getControllerEvents()[0]->getBeatPosition(), 4.0);
    EXPECT_EQ (list.getSysexEvents()[0]->getBeatPosition(), 6.0);

    // Positions stop at 0 one by one, so distances are not kept: 2 - 5 and 4 - 5 both end at 0,
    // while 6 - 5 gives 1.
    list.moveAllBeatPositions (-5.0, nullptr);
    EXPECT_EQ (list.getNotes()[0]->getStartBeat(), 0.0);
    EXPECT_EQ (list.getControllerEvents()[0]->getBeatPosition(), 0.0);
    EXPECT_EQ (list.getSysexEvents()[0]->getBeatPosition(), 1.0);
}

TEST (MidiListEditing, FirstAndLastBeats)
{
    MidiList list;
    // With no events the first beat is larger than the last, so the two must not be taken as a
    // span without checking that the list has content.
    EXPECT_EQ (list.getFirstBeatNumber(), 172800.0);
    EXPECT_EQ (list.getLastBeatNumber(), 0.0);

    list.addNote (60, 100, 0, nullptr, 2.0, 10.0);
    list.addNote (60, 100, 0, nullptr, 4.0, 1.0);
    list.addControllerEvent (7, 1, nullptr, 1.0);
    EXPECT_EQ (list.getFirstBeatNumber(), 1.0);
    EXPECT_EQ (list.getLastBeatNumber(), 5.0);  // the end of the note that starts last
}

TEST (MidiListEditing, RemoveAllKeepsOtherKinds)
{
    MidiList list;
    // Put straight into the state, this child is of another type than the plain notes. It survives
    // all three removals, which is why one note is still counted after removeAllNotes() and one
    // child is left at the end.
    list.state.appendChild (juce::ValueTree (IDs::NOTE_EXP, { { IDs::p, 1 } }), nullptr);
    list.addNote (60, 100, 0, nullptr, 0.0, 1.0);
    list.addControllerEvent (7, 1, nullptr, 1.0);
    list.addSysExEvent (juce::MidiMessage(), 3.0, nullptr);

    list.removeAllNotes (nullptr);
    EXPECT_EQ (list.getNumNotes(), 1);
    EXPECT_EQ (list.getNumControllerEvents(), 1);
    list.removeAllControllers (nullptr);
    list.removeAllSysexes (nullptr);
    EXPECT_EQ (list.state.getNumChildren(), 1);
}

//==============================================================================
TEST (MidiListImport, OwnChannelAndNames)
{
    struct Case
    {
        const char* name;
        int listChannel;
        std::vector<juce::MidiMessage> messages;
        int expectedNotes, expectedControllers;
        juce::String expectedName;
    };

    // The cases fix the order in which a name is chosen: channel 10 gives "Drums" even with a
    // track name, a track name beats a program change, and a list with none of these falls back to
    // its channel number. Messages for other channels are skipped and do not affect the result.
    // The note-ons have no note-off and still count as notes.
    const Case cases[] = {
        { "other channel only", 2, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }, 0, 0, "channel 2" },
        { "program change names the list", 1,
          { juce::MidiMessage::programChange (1, 0), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }, 1, 1,
          juce::MidiMessage::getGMInstrumentName (0) },
        { "track name wins over program", 1,
          { juce::MidiMessage::textMetaEvent (3, "Lead"), juce::MidiMessage::programChange (1, 5) }, 0, 1, "Lead" },
        { "channel 10 is drums", 10,
          { juce::MidiMessage::textMetaEvent (3, "Kit"), juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100) }, 1, 0, "Drums" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MidiMessageSequence seq;

        // The messages all have time 0, and addEvent() keeps those with equal times in the order
        // they were added.
        for (auto& m : c.messages)
            seq.addEvent (m);

        MidiList list;
        list.setMidiChannel (c.listChannel);
        list.importMidiSequence (seq, nullptr, nullptr, 0.0);
        EXPECT_EQ (list.getNumNotes(), c.expectedNotes);
        EXPECT_EQ (list.getNumControllerEvents(), c.expectedControllers);
        EXPECT_EQ (list.getImportedName(), c.expectedName);
    }
}

TEST (MidiListImport, MessagesBecomeEvents)
{
    juce::MidiMessageSequence seq;
    seq.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 1.0);
    seq.addEvent (juce::MidiMessage::noteOff (1, 60), 3.0);
    seq.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 80), 2.0);  // never released
    seq.addEvent (juce::MidiMessage::aftertouchChange (1, 60, 10), 1.5);
    seq.addEvent (juce::MidiMessage::pitchWheel (1, 10000), 1.6);
    seq.addEvent (juce::MidiMessage::controllerEvent (1, 7, 99), 1.7);
    seq.addEvent (juce::MidiMessage::channelPressureChange (1, 33), 1.8);
    juce::uint8 sysex[] = { 0x43, 0x10, 0x02 };
    seq.addEvent (juce::MidiMessage::createSysExMessage (sysex, 3), 0.5);
    // Links the note-on at 1.0 to its note-off at 3.0, which addEvent() does not do by itself. The
    // second note has no partner and is expected with length 0.
    seq.updateMatchedPairs();

    // At 60 bpm a second is a beat; the list starts at 0.5 s.
    ConstantTempoConverter converter (60.0);
    MidiList list;
    // The last argument is subtracted from the event times: the note at 1.0 s lands on beat 0.5
    // and the sysex message at 0.5 s on beat 0.
    list.importMidiSequence (seq, &converter, nullptr, 0.5);

    auto& notes = list.getNotes();
    ASSERT_EQ (notes.size(), 2);
    EXPECT_DOUBLE_EQ (notes[0]->getStartBeat(), 0.5);
    EXPECT_DOUBLE_EQ (notes[0]->getLengthBeats(), 2.0);
    EXPECT_EQ (notes[0]->getVelocity(), 90);
    EXPECT_EQ (notes[1]->getLengthBeats(), 0.0);

    // 7-bit values are multiplied by 128, so aftertouch 10 becomes 1280, controller value 99
    // becomes 12672 and pressure 33 becomes 4224. The pitch wheel already has 14 bits and stays
    // 10000.
    EXPECT_EQ (describeControllers (list), juce::StringArray ({ "1.000:1280", "1.100:10000", "1.200:12672", "1.300:4224" }));
    EXPECT_EQ (list.getControllerEvents()[0]->getType(), MidiControllerEvent::aftertouchType);
    // Aftertouch belongs to a single key, so the event keeps the note number beside its value.
    EXPECT_EQ (list.getControllerEvents()[0]->getMetadata(), 60);
    EXPECT_EQ (list.getControllerEvents()[3]->getType(), MidiControllerEvent::channelPressureType);
    ASSERT_EQ (list.getNumSysexEvents(), 1);
    // createSysExMessage() puts f0 and f7 around the three bytes, and the state stores the
    // complete message.
    EXPECT_EQ (list.getSysexEvents()[0]->state[IDs::data].toString(), "f0431002f7");
    EXPECT_EQ (list.getImportedName(), "SysEx");
}

TEST (MidiListImport, DataBytesAreClampedToMidiRanges)
{
    // Raw messages as a damaged file can give them: data bytes with the top bit set.
    const juce::uint8 raw[][3] = { { 0x90, 0xf0, 0xff }, { 0xb0, 0x07, 0xff }, { 0xe0, 0xff, 0xff }, { 0xd0, 0xc8, 0 } };
    juce::MidiMessageSequence seq;

    for (auto& r : raw)
        seq.addEvent (juce::MidiMessage (r, r[0] == 0xd0 ? 2 : 3, 0.0));

    MidiList list;
    list.importMidiSequence (seq, nullptr, nullptr, 0.0);

    ASSERT_EQ (list.getNumNotes(), 1);
    // Reads the stored properties directly, so the check covers what is kept in the state and not
    // what a getter makes of it.
    EXPECT_EQ ((int) list.getNotes()[0]->state[IDs::p], 127);
    EXPECT_EQ ((int) list.getNotes()[0]->state[IDs::v], 127);

    for (auto* e : list.getControllerEvents())
    {
        SCOPED_TRACE (e->getType());
        EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (e->getControllerValue(), 16383));
    }
}

// Expression is matched to notes by channel and time, and aftertouch by pitch as well. What
// matches moves into the note's own automation, what does not is dropped, and the list itself ends
// up without controllers.
TEST (MidiListImport, KeepingChannelsTurnsExpressionIntoNoteAutomation)
{
    juce::MidiMessageSequence seq;
    seq.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 0.0);
    seq.addEvent (juce::MidiMessage::noteOff (2, 60), 4.0);
    seq.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100), 0.0);
    seq.addEvent (juce::MidiMessage::noteOff (3, 64), 2.0);
    seq.addEvent (juce::MidiMessage::pitchWheel (2, 12000), 1.0);
    seq.addEvent (juce::MidiMessage::pitchWheel (3, 4000), 3.0);  // after the channel-3 note: dropped
    seq.addEvent (juce::MidiMessage::aftertouchChange (3, 64, 20), 1.0);
    seq.addEvent (juce::MidiMessage::aftertouchChange (3, 65, 20), 1.0); // no such note: dropped
    seq.updateMatchedPairs();

    // Declared before the list that is given its address, so it is destroyed after the list.
    juce::UndoManager um;
    MidiList list (MidiList::createDefaultState(), &um);
    list.importMidiSequenceKeepingChannels (seq, nullptr, &um, 0.0);

    ASSERT_EQ (list.getNumNotes(), 2);
    EXPECT_EQ (list.getNumControllerEvents(), 0);

    // Both notes start at beat 0, so the pitch tells them apart and not their place in the list.
    auto* onTwo = list.getNotes()[0]->getNoteNumber() == 60 ? list.getNotes()[0] : list.getNotes()[1];
    auto* onThree = onTwo == list.getNotes()[0] ? list.getNotes()[1] : list.getNotes()[0];

    // Passing false asks for existing automation without creating it; with true, a null check
    // would prove nothing about the import.
    auto* a2 = onTwo->getNoteAutomation (false, nullptr);
    ASSERT_NE (a2, nullptr);
    ASSERT_EQ (a2->getNumControllerEvents(), 1);
    EXPECT_EQ (a2->getControllerEvents()[0]->getType(), MidiControllerEvent::pitchWheelType);
    EXPECT_EQ (a2->getControllerEvents()[0]->getControllerValue(), 12000);
    EXPECT_EQ (a2->getControllerEvents()[0]->getBeatPosition(), 1.0);

    auto* a3 = onThree->getNoteAutomation (false, nullptr);
    ASSERT_NE (a3, nullptr);
    ASSERT_EQ (a3->getNumControllerEvents(), 1);
    EXPECT_EQ (a3->getControllerEvents()[0]->getType(), MidiControllerEvent::aftertouchType);
    EXPECT_EQ (a3->getControllerEvents()[0]->getMetadata(), 64);
}

//==============================================================================
TEST (MidiListExport, SingleChannelNoteOffsAndWindow)
{
    struct Case
    {
        const char* name;
        double clipStart;
        std::vector<std::pair<double, double>> notes;   // start, length, all pitch 60
        std::vector<const char*> expected;
    };

    // 120 bpm: a beat is 0.5 s.
    const Case cases[] = {
        { "overlapping same pitch keeps one note-off", 0.0, { { 0.0, 2.0 }, { 1.0, 2.0 } },
          { "t=0.000 on ch1 60 100", "t=0.500 on ch1 60 100", "t=1.500 off ch1 60" } },
        { "note before the window is not played", 1.0, { { 0.0, 1.0 } }, {} },
        { "note crossing the clip start sounds from 0", 1.0, { { 1.6, 0.8 } },
          { "t=0.000 on ch1 60 100", "t=0.200 off ch1 60" } },
        { "zero-length note is silent", 0.0, { { 1.0, 0.0 } }, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fervaline_test::MidiTestClip clip;
        // With start and offset equal, moving the clip leaves its content in place in time and
        // just moves the window over it.
        clip.start = c.clipStart;
        clip.offset = c.clipStart;   // content starts at time 0

        MidiList list;
        for (auto& n : c.notes)
            list.addNote (60, 100, 0, nullptr, n.first, n.second);

        juce::MidiMessageSequence seq;
        list.exportToPlaybackMidiSequence (seq, clip, 0);

        juce::StringArray expected;
        for (auto* e : c.expected)
            expected.add (e);

        // Note-offs end 0.0001 s early; the text rounds it away.
        EXPECT_EQ (describeMessages (seq), expected);
    }
}

// Starting in the middle of the content must sound as if the earlier part had been played. The
// latest earlier value of a controller is sent at time 0, so 20 appears and 10 does not, and the
// program change from beat 0 is repeated. Earlier sysex messages are not repeated: the one at beat
// 1 is missing, and the f0f7 comes from beat 4, where the clip starts.
TEST (MidiListExport, ControllersAreChasedAfterTheNotesAtTimeZero)
{
    fervaline_test::MidiTestClip clip;
    clip.start = 2.0;
    clip.offset = 2.0;   // the clip starts at beat 4 of its content

    MidiList list;
    list.setMidiChannel (2);
    list.addNote (60, 100, 0, nullptr, 4.0, 1.0);
    list.addControllerEvent (MidiControllerEvent::programChangeType, 3 * 128, nullptr, 0.0);
    list.addControllerEvent (7, 10 * 128, nullptr, 1.0);
    list.addControllerEvent (7, 20 * 128, nullptr, 2.0);
    list.addControllerEvent (7, 30 * 128, nullptr, 4.5);
    list.addSysExEvent (juce::MidiMessage(), 4.0, nullptr);
    list.addSysExEvent (juce::MidiMessage(), 1.0, nullptr);

    juce::MidiMessageSequence seq;
    list.exportToPlaybackMidiSequence (seq, clip, 0);

    EXPECT_EQ (describeMessages (seq), juce::StringArray ({ "t=0.000 on ch2 60 100", "t=0.000 pc ch2 3",
                                                            "t=0.000 cc ch2 7 20", "t=0.000 sysex f0f7",
                                                            "t=0.250 cc ch2 7 30", "t=0.500 off ch2 60" }));
}

TEST (MidiListExport, NoteAutomationPlaysOnTheNotesChannel)
{
    fervaline_test::MidiTestClip clip;
    MidiList list;
    list.setMidiChannel (4);
    auto* n = list.addNote (60, 100, 0, nullptr, 1.0, 2.0);
    auto* automation = n->getNoteAutomation (true, nullptr);
    automation->addControllerEvent (MidiControllerEvent::aftertouchType, 50 * 128, 0, nullptr, 1.0);
    automation->addControllerEvent (1, 128, nullptr, 2.0);   // at the note's length: not played

    juce::MidiMessageSequence seq;
    list.exportToPlaybackMidiSequence (seq, clip, 0);
    EXPECT_EQ (describeMessages (seq), juce::StringArray ({ "t=0.500 on ch4 60 100", "t=1.000 at ch4 60 50",
                                                            "t=1.500 off ch4 60" }));
}

TEST (MidiListExport, OverlapFlagFollowsTheChannelCount)
{
    fervaline_test::MidiTestClip clip;
    MidiList list;
    list.addNote (60, 100, 0, nullptr, 0.0, 2.0);
    list.addNote (62, 100, 0, nullptr, 1.0, 2.0);

    juce::MidiMessageSequence seq;
    // The last argument limits the number of channels. With one, the two overlapping notes have to
    // share it and the clip is told so.
    list.exportToPlaybackMidiSequence (seq, clip, 1);
    EXPECT_TRUE (clip.overlapping);

    juce::MidiMessageSequence seq2;
    // The same clip is used again, so this also shows that the export clears the flag when it
    // finds enough channels and does not just set it.
    list.exportToPlaybackMidiSequence (seq2, clip, 2);
    EXPECT_FALSE (clip.overlapping);
    EXPECT_EQ (describeMessages (seq2), juce::StringArray ({ "t=0.000 on ch2 60 100", "t=0.500 on ch1 62 100",
                                                             "t=1.000 off ch2 60", "t=1.500 off ch1 62" }));
}

// Fixes the order of the steps. Beat 0.9 is first moved to beat 1, at 0.5 s, and the groove then
// adds 0.1 s. The second note is cut at the clip's end, 2.0 s, before the shift, which is why its
// note-off comes at 2.1 s.
TEST (MidiListExport, QuantisationAndGrooveMoveTheNotes)
{
    fervaline_test::MidiTestClip clip;
    clip.quantisation = { true, 1.0, 1.0 };
    clip.grooveShift = 0.1;
    clip.end = 2.0;

    MidiList list;
    list.addNote (60, 100, 0, nullptr, 0.9, 1.0);   // quantised to beat 1 (0.5 s)
    list.addNote (62, 100, 0, nullptr, 3.0, 4.0);   // cut at the clip's end

    juce::MidiMessageSequence seq;
    list.exportToPlaybackMidiSequence (seq, clip, 0);
    EXPECT_EQ (describeMessages (seq), juce::StringArray ({ "t=0.600 on ch1 60 100", "t=1.100 off ch1 60",
                                                            "t=1.600 on ch1 62 100", "t=2.100 off ch1 62" }));
}

TEST (MidiList, SortedCopyCanBeAskedForFromTwoThreads)
{
    MidiList list;

    for (int i = 0; i < 2000; ++i)
        list.addNote (60, 100, 0, nullptr, (i * 7919) % 2000, 1.0);

    std::atomic<bool> sortedOnThread { false };
    // Both threads ask for the sorted notes with no earlier call having prepared them. The thread
    // stores its result in an atomic, and the main thread checks it after join().
    std::thread other ([&] { auto& n = list.getNotes(); sortedOnThread = n.size() == 2000 && n.getFirst()->getStartBeat() == 0.0; });
    auto& notes = list.getNotes();
    other.join();

    EXPECT_TRUE (sortedOnThread);
    EXPECT_TRUE (std::is_sorted (notes.begin(), notes.end(),
                                 [] (auto* a, auto* b) { return a->getStartBeat() < b->getStartBeat(); }));
}
