/*
 * Checks how overlapping notes are spread over MIDI channels, by the plain assigner and by the one
 * for MPE. A test adds notes to a list and hands them to an assigner one by one in order of their
 * start; the assigner writes events to the shared sequence and returns false when no channel is
 * free. The sequence is then read back as channel numbers or as text lines with times in seconds.
 */
#include "fervaline_MidiTestClip.h"

#include <fervaline_engine/midi/fervaline_NoteChannelAssigner.h>
#include <fervaline_engine/midi/fervaline_MPEChannelAssigner.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using fervaline_test::describeMessages;

namespace
{
    // 120 bpm: beat b starts at b / 2 seconds.
    struct AssignerFixture  : public ::testing::Test
    {
        // Lists the channel of each note-on in sequence order, so a refused or silent note leaves
        // no entry.
        std::vector<int> channelsOf (const juce::MidiMessageSequence& seq)
        {
            std::vector<int> channels;

            for (auto* h : seq)
                if (h->message.isNoteOn())
                    channels.push_back (h->message.getChannel());

            return channels;
        }

        fervaline_test::MidiTestClip clip;
        MidiList list;
        juce::MidiMessageSequence seq;
    };

    using NoteChannelAssignerTest = AssignerFixture;
    using MPEChannelAssignerTest = AssignerFixture;
}

TEST_F (NoteChannelAssignerTest, OneChannelRefusesOverlaps)
{
    NoteChannelAssigner assigner (seq, clip, 1);
    EXPECT_TRUE (assigner.assignChannel (*list.addNote (60, 100, 0, nullptr, 0.0, 1.0)));
    EXPECT_TRUE (assigner.assignChannel (*list.addNote (61, 100, 0, nullptr, 2.0, 1.0)));
    // This note starts at beat 2.5, inside the second one (beats 2 to 3), and the only channel is
    // taken. It is refused and adds no note-on.
    EXPECT_FALSE (assigner.assignChannel (*list.addNote (62, 100, 0, nullptr, 2.5, 1.0)));
    EXPECT_EQ (channelsOf (seq), std::vector<int> ({ 1, 1 }));
}

TEST_F (NoteChannelAssignerTest, RoundRobinStartsAtTheSecondChannel)
{
    NoteChannelAssigner assigner (seq, clip, 3);
    EXPECT_TRUE (assigner.assignChannel (*list.addNote (60, 100, 0, nullptr, 0.0, 1.0)));   // ends first
    EXPECT_TRUE (assigner.assignChannel (*list.addNote (61, 100, 0, nullptr, 0.1, 10.0)));
    EXPECT_TRUE (assigner.assignChannel (*list.addNote (62, 100, 0, nullptr, 0.2, 10.0)));
    EXPECT_TRUE (assigner.assignChannel (*list.addNote (63, 100, 0, nullptr, 2.0, 1.0)));
    // The search begins after the channel used last: 2, 3, then round to 1. The fourth note starts
    // at 1 s and gets channel 2 again, whose note ended at 0.5 s.
    EXPECT_EQ (channelsOf (seq), std::vector<int> ({ 2, 3, 1, 2 }));
}

TEST_F (NoteChannelAssignerTest, FourthNoteTakesTheChannelThatFreed)
{
    NoteChannelAssigner assigner (seq, clip, 3);
    assigner.assignChannel (*list.addNote (60, 100, 0, nullptr, 0.0, 10.0));  // ch 2
    assigner.assignChannel (*list.addNote (61, 100, 0, nullptr, 0.1, 10.0));  // ch 3
    assigner.assignChannel (*list.addNote (62, 100, 0, nullptr, 0.2, 1.0));   // ch 1, ends first
    EXPECT_TRUE (assigner.assignChannel (*list.addNote (63, 100, 0, nullptr, 2.0, 1.0)));
    // Channel 2 would be next in turn, but it and channel 3 sound until beat 10, so the search
    // goes on to channel 1, free since beat 1.2.
    EXPECT_EQ (channelsOf (seq), std::vector<int> ({ 2, 3, 1, 1 }));
}

TEST_F (NoteChannelAssignerTest, NoteEndingAtTheNextStartKeepsItsChannel)
{
    NoteChannelAssigner assigner (seq, clip, 1);
    clip.end = 100.0;
    auto* first = list.addNote (60, 100, 0, nullptr, 0.0, 1.0);
    EXPECT_TRUE (assigner.assignChannel (*first));

    // The next note starts exactly when the first one's note-off is due.
    auto endTime = first->getPlaybackTimes (clip).end;
    // The start is derived from the computed playback end, so the two times meet. A channel counts
    // as free only after its note-off time, not at it.
    auto* second = list.addNote (61, 100, 0, nullptr, clip.timeToBeatPosition (endTime), 1.0);
    EXPECT_FALSE (assigner.assignChannel (*second));
}

TEST_F (NoteChannelAssignerTest, PitchWheelIsCentredAroundBentNotes)
{
    NoteChannelAssigner assigner (seq, clip, 1);
    auto* bent = list.addNote (60, 100, 0, nullptr, 0.0, 1.0);
    bent->getNoteAutomation (true, nullptr)->addControllerEvent (MidiControllerEvent::pitchWheelType, 12000, nullptr, 0.5);

    assigner.assignChannel (*bent);
    assigner.assignChannel (*list.addNote (61, 100, 0, nullptr, 2.0, 1.0));
    assigner.assignChannel (*list.addNote (62, 100, 0, nullptr, 4.0, 1.0));

    // The second note is preceded by a centring message because the first left the wheel at 12000.
    // The third gets none, as the wheel is back at 8192 by then.
    EXPECT_EQ (describeMessages (seq), juce::StringArray ({
        "t=0.000 pw ch1 8192", "t=0.000 on ch1 60 100", "t=0.250 pw ch1 12000", "t=0.500 off ch1 60",
        "t=1.000 pw ch1 8192", "t=1.000 on ch1 61 100", "t=1.500 off ch1 61",
        "t=2.000 on ch1 62 100", "t=2.500 off ch1 62" }));
}

TEST_F (NoteChannelAssignerTest, NoteThatCannotSoundIsAcceptedSilently)
{
    clip.start = 10.0;
    clip.offset = 10.0;
    NoteChannelAssigner assigner (seq, clip, 1);
    // True here doesn't mean that something was written: the note lies outside the part the clip
    // plays, so there is nothing to place, and false is kept for a lack of channels.
    EXPECT_TRUE (assigner.assignChannel (*list.addNote (60, 100, 0, nullptr, 0.0, 1.0)));
    EXPECT_EQ (seq.getNumEvents(), 0);
}

//==============================================================================
TEST_F (MPEChannelAssignerTest, UsesMemberChannelsTwoToSixteen)
{
    MPEChannelAssigner assigner (seq, clip, 16);

    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE (assigner.assignChannel (*list.addNote (60 + i, 100, 0, nullptr, 0.0, 4.0)));

    // With 16 channels, 15 simultaneous notes fit, since channel 1 is left out as the MPE master
    // channel; the sixteenth note finds nothing free.
    EXPECT_FALSE (assigner.assignChannel (*list.addNote (90, 100, 0, nullptr, 0.0, 4.0)));

    auto channels = channelsOf (seq);
    ASSERT_EQ (channels.size(), 15u);
    EXPECT_EQ (channels.front(), 2);
    EXPECT_EQ (channels.back(), 16);
}

TEST_F (MPEChannelAssignerTest, VelocitiesAndExpressionPoints)
{
    MPEChannelAssigner assigner (seq, clip, 4);

    auto* quiet = list.addNote (60, 100, 0, nullptr, 0.0, 1.0);
    // A note-on with velocity 0 would mean a note-off in MIDI, so the expected message carries
    // velocity 1.
    quiet->state.setProperty (IDs::noteOnVelocity, 0.0f, nullptr);
    quiet->state.setProperty (IDs::noteOffVelocity, 0.5f, nullptr);
    quiet->state.appendChild (juce::ValueTree (IDs::EXP, { { IDs::b, 0.5 }, { IDs::pitchbend, -12.0 } }), nullptr);
    quiet->state.appendChild (juce::ValueTree (IDs::EXP, { { IDs::b, 0.75 }, { IDs::pressure, 0.5 }, { IDs::timbre, 1.0 } }), nullptr);

    auto* loud = list.addNote (72, 127, 0, nullptr, 0.0, 1.0);
    loud->state.appendChild (juce::ValueTree (IDs::EXP, { { IDs::b, 0.0 }, { IDs::pitchbend, 100.0 } }), nullptr);

    EXPECT_TRUE (list.hasNoteExpression());
    EXPECT_TRUE (assigner.assignChannel (*quiet));
    EXPECT_TRUE (assigner.assignChannel (*loud));

    // Expression points become messages at their own beat: 0.5 gives 0.25 s and 0.75 gives 0.375
    // s. Pressure 0.5 becomes 64, and timbre 1.0 becomes controller 74 at 127. The bend of 100
    // semitones stops at 16383.
    EXPECT_EQ (describeMessages (seq), juce::StringArray ({
        "t=0.000 on ch2 60 1", "t=0.000 on ch3 72 127", "t=0.000 pw ch3 16383",
        "t=0.250 pw ch2 6144", "t=0.375 cp ch2 64", "t=0.375 cc ch2 74 127",
        "t=0.500 off ch2 60", "t=0.500 off ch3 72" }));

    // The note-off velocity of the first note is 0.5 * 127 rounded.
    for (auto* h : seq)
        if (h->message.isNoteOff() && h->message.getChannel() == 2)
            EXPECT_EQ (h->message.getVelocity(), 64);
}

// The range of -48 to +48 semitones maps linearly onto 0 to 16383 and is rounded: 24 gives 72 / 96
// * 16383 = 12287.25, so 12287, and 0 gives 8191.5, so 8192. Values outside the range are held at
// its ends.
TEST (MPEChannelAssigner, PitchWheelPositions)
{
    struct Case { double semitones; int expected; };

    const Case cases[] = { { 48.0, 16383 }, { 0.0, 8192 }, { -48.0, 0 }, { -12.0, 6144 }, { 24.0, 12287 },
                           { 200.0, 16383 }, { -200.0, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.semitones);
        EXPECT_EQ (MPEChannelAssigner::getPitchWheelPosition (c.semitones), c.expected);
    }
}

TEST (MidiListExport, ExpressionListsUseTheMPEAssigner)
{
    fervaline_test::MidiTestClip clip;
    MidiList list;
    auto* n = list.addNote (60, 100, 0, nullptr, 0.0, 1.0);
    // A single expression point is enough to switch the export of the list; the controller 74
    // message below is its trace.
    n->state.appendChild (juce::ValueTree (IDs::EXP, { { IDs::b, 0.0 }, { IDs::timbre, 0.0 } }), nullptr);

    juce::MidiMessageSequence seq;
    list.exportToPlaybackMidiSequence (seq, clip, 16);
    EXPECT_EQ (describeMessages (seq), juce::StringArray ({ "t=0.000 on ch2 60 100", "t=0.000 cc ch2 74 0",
                                                            "t=0.500 off ch2 60" }));
}
